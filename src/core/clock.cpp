/*
 * Keeps one process-wide clock pointer, the system clock by default, which ScopedClock swaps and
 * later restores.
 */
#include "core/clock.hpp"

#include <atomic>
#include <thread>

namespace lumarro {

namespace {
SystemClock g_system_clock;
std::atomic<Clock*> g_clock{&g_system_clock};
}  // namespace

Clock::time_point SystemClock::now() const { return std::chrono::steady_clock::now(); }

void SystemClock::sleep_for(duration d) {
    // Zero and negative waits return at once.
    if (d > duration::zero()) std::this_thread::sleep_for(d);
}

Clock& clock() { return *g_clock.load(std::memory_order_acquire); }

// Remembers the clock it replaces, so nested scopes must end in reverse order.
ScopedClock::ScopedClock(Clock& replacement) : previous_(g_clock.exchange(&replacement)) {}

ScopedClock::~ScopedClock() { g_clock.store(previous_); }

}  // namespace lumarro
