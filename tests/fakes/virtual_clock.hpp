#pragma once
// A virtual clock for tests: time moves only when a test (or a fake) moves it
// or when code sleeps on it, so waits of minutes pass at once. Installs itself
// as the process clock for its lifetime.

#include <chrono>
#include <mutex>
#include <vector>

#include "core/clock.hpp"

namespace lumarro::fakes {

class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;

    time_point now() const override;
    // Moves the time on by d at once and records the wait.
    void sleep_for(duration d) override;

    void advance(duration d);
    // The waits asked of sleep_for, in order.
    std::vector<duration> sleeps() const;

private:
    mutable std::mutex m_;
    time_point now_;
    std::vector<duration> sleeps_;
    ScopedClock installed_;
};

}  // namespace lumarro::fakes
