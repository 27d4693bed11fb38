#pragma once
// What the command core needs of the window it runs in: events to the page,
// grants of folders and files to the asset protocol, the application's
// folders, and ending the application. The window host implements it; tests
// and the command-line tool use the headless host, which records what it was
// asked.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro {

class Host {
public:
    virtual ~Host() = default;

    // Sends a named event with its JSON payload to the page.
    virtual void emit(std::string_view event, const json::Out& payload) = 0;

    // Allows the page to read a folder through the asset protocol: with all
    // its subfolders, or only the files directly inside it.
    virtual Status grant_dir(const std::filesystem::path& dir, bool recursive) = 0;
    // Allows the page to read one file.
    virtual Status grant_file(const std::filesystem::path& file) = 0;

    // The framework's folders: application data, logs, installed resources.
    virtual Result<std::filesystem::path> app_data_dir() = 0;
    virtual Result<std::filesystem::path> app_log_dir() = 0;
    virtual Result<std::filesystem::path> resource_dir() = 0;

    // Asks the application to end with this exit code.
    virtual void exit(int code) = 0;
};

}  // namespace lumarro
