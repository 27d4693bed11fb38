#include "fakes/virtual_clock.hpp"

namespace lumarro::fakes {

// Starts well away from the epoch so that deadlines computed from it never
// look like "long ago".
VirtualClock::VirtualClock() : now_(time_point(std::chrono::hours(24 * 365))), installed_(*this) {}

VirtualClock::~VirtualClock() = default;

Clock::time_point VirtualClock::now() const {
    std::lock_guard lock(m_);
    return now_;
}

void VirtualClock::sleep_for(duration d) {
    std::lock_guard lock(m_);
    sleeps_.push_back(d);
    if (d > duration::zero()) now_ += d;
}

void VirtualClock::advance(duration d) {
    std::lock_guard lock(m_);
    now_ += d;
}

std::vector<Clock::duration> VirtualClock::sleeps() const {
    std::lock_guard lock(m_);
    return sleeps_;
}

}  // namespace lumarro::fakes
