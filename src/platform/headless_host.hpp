#pragma once
// A host without a window: the command-line tool and the tests use it. It
// records the events and grants it is asked for, and its run loop waits until
// exit() is called or the process is asked to stop.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/known_folders.hpp"

namespace lumarro::platform {

class HeadlessHost : public Host {
public:
    struct Event {
        std::string name;
        json::Out payload;
    };
    struct Grant {
        std::filesystem::path path;
        enum Kind { Recursive, OneLevel, File } kind;
    };

    explicit HeadlessHost(AppFolders folders) : folders_(std::move(folders)) {}

    void emit(std::string_view event, const json::Out& payload) override;
    Status grant_dir(const std::filesystem::path& dir, bool recursive) override;
    Status grant_file(const std::filesystem::path& file) override;
    Result<std::filesystem::path> app_data_dir() override { return folders_.data; }
    Result<std::filesystem::path> app_log_dir() override { return folders_.logs; }
    Result<std::filesystem::path> resource_dir() override { return folders_.resources; }
    void exit(int code) override;

    // Called for every event as it is emitted (the command-line tool prints them).
    void on_event(std::function<void(const Event&)> listener);

    std::vector<Event> events() const;
    std::vector<Grant> grants() const;

    // Waits until exit() is called; answers its code.
    int wait_for_exit();

private:
    AppFolders folders_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Event> events_;
    std::vector<Grant> grants_;
    std::function<void(const Event&)> listener_;
    bool exited_ = false;
    int code_ = 0;
};

}  // namespace lumarro::platform
