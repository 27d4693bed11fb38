/*
 * Tracks the progress of the picture encoding so that another thread can wait until it is nearly
 * done. The reporting methods change the state under the mutex and then wake the waiters, which
 * test it again.
 */
#include "render/picture_clock.hpp"

#include <chrono>

namespace lumarro::render {

void PictureClock::begin(uint64_t total_frames) {
    {
        std::lock_guard g(m_);
        total_ = total_frames;
        written_ = 0;
        started_ = true;
    }
    cv_.notify_all();
}

void PictureClock::wrote(uint64_t frames) {
    {
        std::lock_guard g(m_);
        written_ = frames;
    }
    cv_.notify_all();
}

void PictureClock::decoding(bool on) {
    {
        std::lock_guard g(m_);
        // A count, not a flag, so decodes may overlap; each `true` needs its matching `false`, or
        // the end is not seen before finish().
        decodes_ += on ? 1 : -1;
    }
    cv_.notify_all();
}

void PictureClock::finish() {
    {
        std::lock_guard g(m_);
        finished_ = true;
    }
    cv_.notify_all();
}

uint64_t PictureClock::frames_left() const {
    std::lock_guard g(m_);
    return frames_left_locked();
}

// The caller must hold the mutex. More frames written than planned count as none left, since the
// unsigned difference would wrap.
uint64_t PictureClock::frames_left_locked() const {
    if (finished_) return 0;
    return (total_ > written_ ? total_ - written_ : 0) + kHeldFrames;
}

bool PictureClock::near_end(uint64_t frames) const {
    std::lock_guard g(m_);
    return near_end_locked(frames);
}

bool PictureClock::near_end_locked(uint64_t frames) const {
    // Until the encoder starts, the frames it will take are not known.
    return finished_ || (started_ && decodes_ == 0 && frames_left_locked() <= frames);
}

// Also returns on a cancel, so returning does not prove that the end is near.
void PictureClock::wait_for_end(uint64_t frames, const std::atomic<bool>& cancel) {
    std::unique_lock lk(m_);
    // The cancel flag is not tied to this clock: looked at every 50 ms.
    while (!near_end_locked(frames) && !cancel.load()) cv_.wait_for(lk, std::chrono::milliseconds(50));
}

}  // namespace lumarro::render
