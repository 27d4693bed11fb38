#pragma once
// How much of the picture the encoder still has to encode, for the sound
// made beside it. A full-HD x264 encoder holds some 550 MB from its first
// seconds to its end; the sound's mix, with its loudness filter, holds
// another 75 MB; a picture decode holds 70 MB. So the sound's mix waits for
// the picture's last frames (as many as the encoder encodes while the mix
// and its loudness measure run) and for no picture to be decoding, then
// runs beside the end of the picture: it is done just before the encoder,
// and the helpers of the render hold memory one at a time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lumarro::render {

class PictureClock {
public:
    // The encoder takes the first frame of a picture of `total_frames`
    // (again, when a pass starts over).
    void begin(uint64_t total_frames);
    // `frames` frames written to the encoder so far.
    void wrote(uint64_t frames);
    // A picture decode starts (true) or ends (false).
    void decoding(bool on);
    // The picture is done, failed or was cancelled: nothing waits for it any more.
    void finish();

    // The frames the encoder still has to encode: those not yet written and
    // those it holds.
    uint64_t frames_left() const;

    // Whether the encoder has started and has at most `frames` frames left
    // while no picture is decoding, or the picture is finished.
    bool near_end(uint64_t frames) const;
    // Waits until near_end(frames) holds or `cancel` is set.
    void wait_for_end(uint64_t frames, const std::atomic<bool>& cancel);

    // Frames an x264 encoder of full-HD frames holds after the last one
    // written (its look-ahead and frame threads) and encodes once the
    // writes end.
    static constexpr uint64_t kHeldFrames = 75;

private:
    uint64_t frames_left_locked() const;
    bool near_end_locked(uint64_t frames) const;

    mutable std::mutex m_;
    std::condition_variable cv_;
    uint64_t total_ = 0;
    uint64_t written_ = 0;
    int decodes_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace lumarro::render
