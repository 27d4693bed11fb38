#pragma once
// Test helpers: run one command through a dispatcher and wait for its answer,
// and a temporary folder that removes itself.

#include <chrono>
#include <filesystem>
#include <string>

#include "app/dispatcher.hpp"
#include "platform/headless_host.hpp"

namespace lumarro::testing {

struct Answer {
    bool ok = false;
    std::string text;         // JSON of the value, or the error sentence
    json::Out value() const;  // the parsed value (ok answers)
};

// Calls a command with JSON arguments (text) and waits for its answer: up to
// `timeout` on a quiet machine, a hang guard that follows the machine while it
// waits (support/slowdown.hpp). Five minutes by default: several times the
// slowest command a test calls (a render beside the rest of a full run).
Answer call(Dispatcher& d, std::string_view name, std::string_view args = "{}",
            std::chrono::milliseconds timeout = std::chrono::minutes(5));
// Calls a command with a raw body.
Answer call_raw(Dispatcher& d, std::string_view name, RawBody body,
                std::chrono::milliseconds timeout = std::chrono::minutes(5));

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A headless host whose folders all lie in one temporary folder.
struct TestApp {
    TempDir dir;
    platform::HeadlessHost host;
    RenderState render;
    Dispatcher dispatcher;
    TestApp();
};

// Single-quotes a text for the shell.
std::string shell_quote(const std::string& s);

// Runs a shell command line; answers the exit status and standard output and
// error together.
struct ProcessRun {
    int status = -1;
    std::string out;
};
ProcessRun run_shell(const std::string& command_line);

// Runs the command-line tool with private home, data and state folders below
// `home` (optionally in another working folder); `args` is the rest of the
// command line, already quoted. A final line break is dropped from the output.
ProcessRun run_tool(const TempDir& home, const std::string& args, const std::filesystem::path& cwd = {});

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, std::string_view content);

}  // namespace lumarro::testing
