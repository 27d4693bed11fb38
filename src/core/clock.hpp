#pragma once
// The clock and sleeper that time-outs, back-offs and budgets read. Production
// code uses the steady system clock; tests install a virtual clock so waits of
// seconds or minutes pass at once and deadlines can be crossed on demand.

#include <chrono>
#include <memory>

namespace lumarro {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Waits this long (a virtual clock just moves its time on).
    virtual void sleep_for(duration d) = 0;
};

// The steady system clock with a real sleep.
class SystemClock final : public Clock {
public:
    time_point now() const override;
    void sleep_for(duration d) override;
};

// The clock in force for the whole process.
Clock& clock();

// Installs another clock for its own lifetime (tests); the clock must outlive it.
class ScopedClock {
public:
    explicit ScopedClock(Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace lumarro
