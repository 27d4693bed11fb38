#pragma once
// The application window: GTK 3 with one WebKitGTK web view that shows the
// embedded interface from lumarro://localhost/. It hands the page's commands
// to the dispatch function, serves granted files, sends events to the page and
// runs the event loop on the main thread.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/asset_scope.hpp"
#include "platform/command_call.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/host.hpp"
#include "platform/known_folders.hpp"

namespace lumarro::platform {

struct WindowOptions {
    // Started by WebKit's WebDriver: automation is allowed and the test
    // routes are served.
    bool automation = false;
};

class WindowHost : public Host {
public:
    WindowHost(AppFolders folders, const AssetTable& ui, WindowOptions options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void emit(std::string_view event, const json::Out& payload) override;
    Status grant_dir(const std::filesystem::path& dir, bool recursive) override;
    Status grant_file(const std::filesystem::path& file) override;
    Result<std::filesystem::path> app_data_dir() override { return folders_.data; }
    Result<std::filesystem::path> app_log_dir() override { return folders_.logs; }
    Result<std::filesystem::path> resource_dir() override { return folders_.resources; }
    void exit(int code) override;

    AssetScope& scope() { return scope_; }

    // Opens the display and the window, runs `setup` once the event loop is
    // ready, loads the page and runs the loop until the application ends.
    // Answers the exit code, or the reason the window could not be opened.
    Result<int> run(Dispatch dispatch, const std::function<Status()>& setup);

    struct Impl;

private:
    AppFolders folders_;
    const AssetTable& ui_;
    WindowOptions options_;
    AssetScope scope_;
    std::unique_ptr<Impl> impl_;
};

// Runs a function on the thread of the window's event loop: at once when
// called on it while it runs the loop, otherwise queued for the loop.
void on_main_thread(std::function<void()> fn);

// The script that delivers one event to the page.
std::string event_script(std::string_view event, const json::Out& payload);

}  // namespace lumarro::platform
