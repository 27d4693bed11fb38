#pragma once
// The time limits of the tests are hang guards, never measures of speed. Each
// names a generous wait for a quiet machine, stretched by a factor that
// follows the machine, so that a slow or busy machine gives a slow pass rather
// than a failure. The factor of a guard is read when the guard starts: the
// larger of LUMARRO_TEST_SLOWDOWN (the factor when the run started, at least
// 1; 1 when unset or unreadable) and the machine's factor then, by the rule of
// scripts/slowdown.sh: 1 plus the load per core (the larger of the 1- and
// 5-minute load averages over every online core), divided by the share of
// processor time that the machine's host leaves it (1 less the share it
// stole over the last fraction of a second), taken as 1 below 1.25.
// LUMARRO_TEST_LOADAVG and LUMARRO_TEST_PROCSTAT name other files to read
// than /proc/loadavg and /proc/stat.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

namespace lumarro::testing {

// The factor now: at least 1, and never below LUMARRO_TEST_SLOWDOWN's.
double slowdown();

// The machine's factor from its readings: the larger of the 1- and 5-minute
// load averages over `cores` cores, and the share of processor time stolen.
double machine_slowdown(double load1, double load5, int cores, double stolen_share);

// A wait of `quiet` on a quiet machine, stretched by the factor now.
std::chrono::milliseconds hang_guard(std::chrono::milliseconds quiet);

// A hang guard that goes on following the machine while it runs: its limit is
// `quiet` stretched by the factor when it starts, and moves later (never
// earlier) whenever the factor, read again at most once a second and when
// the limit is reached, has grown.
class HangGuard {
public:
    explicit HangGuard(std::chrono::milliseconds quiet);
    // Whether the guard's time has passed (reads the factor again first).
    bool passed();
    // The time left, at most `slice`: how long a wait may sleep before asking again.
    std::chrono::milliseconds left(std::chrono::milliseconds slice = std::chrono::seconds(1));
    // The limit so far, stretched.
    std::chrono::milliseconds limit() const { return limit_; }

private:
    void follow();
    std::chrono::milliseconds quiet_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point read_;
    std::chrono::milliseconds limit_;
};

// Checks `done` every `poll` until it holds (true) or the hang guard of
// `quiet` has passed (false).
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds quiet,
                std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// Waits on `cv` (its mutex held by `lock`) until `done` holds (true) or the
// hang guard of `quiet` has passed (false).
bool wait_patiently(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds quiet,
                    const std::function<bool()>& done);

// Waits until `future` is ready (true) or `guard` has passed (false).
template <class T>
bool ready_within(const std::future<T>& future, HangGuard& guard) {
    for (;;) {
        if (future.wait_for(guard.left()) == std::future_status::ready) return true;
        if (guard.passed()) return false;
    }
}

}  // namespace lumarro::testing
