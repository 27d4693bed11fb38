#pragma once
// The registry of cancelled job tags. The interface gives each picture
// generation or stock request a tag ("run-<ms>-<n>/<media id>") and cancels a
// whole run, or one request, with `visuals_cancel`. A job counts as cancelled
// when its tag, or any leading part of it that ends just before a "/", has
// been cancelled. Tags are only ever added, so a cancelled tag stays
// cancelled until the application exits.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

namespace lumarro {

class CancelRegistry {
public:
    // Adds a tag and wakes every waiting job. The empty tag is ignored.
    void cancel(std::string_view tag);

    // True when the tag or one of its leading parts ending before a "/" is cancelled.
    bool is_cancelled(std::string_view tag) const;

    // Blocks until the tag counts as cancelled (true) or stop is requested
    // (false). Jobs run it beside their own work and drop it when the work
    // finishes first. No polling: it wakes only when a tag is cancelled.
    bool wait_cancelled(std::string_view tag, std::stop_token stop) const;

    // How many distinct tags have been cancelled.
    size_t size() const;

private:
    mutable std::mutex m_;
    std::set<std::string, std::less<>> tags_;
    // Each cancel bumps the generation and wakes the waiters; a waiter reads
    // the generation before it tests its tag, so no cancel is missed between
    // the test and the wait.
    mutable std::mutex notice_m_;
    mutable std::condition_variable_any notice_;
    uint64_t generation_ = 0;
};

// The process-wide registry.
CancelRegistry& cancel_registry();

bool is_cancelled(std::string_view tag);
bool wait_cancelled(std::string_view tag, std::stop_token stop);

}  // namespace lumarro
