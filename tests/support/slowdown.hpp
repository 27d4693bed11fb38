#pragma once
// The time limits of the tests are hang guards, never measures of speed. Each
// names a generous wait for a quiet machine; `hang_guard` stretches it by the
// factor in LUMARRO_TEST_SLOWDOWN (a number of at least 1; 1 when unset or
// unreadable), which scripts/test raises when the machine is busy, so that a
// slow machine gives a slow pass rather than a failure.

#include <chrono>
#include <functional>

namespace lumarro::testing {

// The factor of LUMARRO_TEST_SLOWDOWN, read once: at least 1.
double slowdown();

// A wait of `quiet` on a quiet machine, stretched by the slowdown factor.
std::chrono::milliseconds hang_guard(std::chrono::milliseconds quiet);

// Checks `done` every `poll` until it holds (true) or the hang guard of
// `quiet` has passed (false).
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds quiet,
                std::chrono::milliseconds poll = std::chrono::milliseconds(10));

}  // namespace lumarro::testing
