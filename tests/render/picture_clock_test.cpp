// When the sound may start beside the picture: only once the encoder has
// started, has no more than the lead of frames left (those it holds
// counted) and no picture is being decoded; at once when the picture is
// finished; and a waiting sound is let go by a cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "render/picture_clock.hpp"

namespace lumarro::render {
namespace {

constexpr uint64_t kHeld = PictureClock::kHeldFrames;

TEST(PictureClock, TheSoundStartsInThePicturesLastFramesWhenNothingDecodes) {
    struct Case {
        const char* name;
        std::function<void(PictureClock&)> steps;
        uint64_t lead;
        bool near_end;
        uint64_t frames_left;
    };
    const Case cases[] = {
        {"encoder not started yet", [](PictureClock&) {}, 1000000, false, kHeld},
        {"started, far from the end", [](PictureClock& c) { c.begin(1800); }, 200, false, 1800 + kHeld},
        {"the held frames count",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1600);
         },
         200, false, 200 + kHeld},
        {"within the lead",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1700);
         },
         200, true, 100 + kHeld},
        {"exactly the lead",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1800 - 200 + kHeld);
         },
         200, true, 200},
        {"within the lead while a picture decodes",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1790);
             c.decoding(true);
         },
         200, false, 10 + kHeld},
        {"the decode ended",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1790);
             c.decoding(true);
             c.decoding(false);
         },
         200, true, 10 + kHeld},
        {"more frames written than planned",
         [](PictureClock& c) {
             c.begin(10);
             c.wrote(12);
         },
         kHeld, true, kHeld},
        {"a pass that starts over",
         [](PictureClock& c) {
             c.begin(1800);
             c.wrote(1790);
             c.begin(1800);
         },
         200, false, 1800 + kHeld},
        {"finished before it started", [](PictureClock& c) { c.finish(); }, 0, true, 0},
        {"finished while decoding",
         [](PictureClock& c) {
             c.begin(1800);
             c.decoding(true);
             c.finish();
         },
         0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureClock clock;
        c.steps(clock);
        EXPECT_EQ(clock.near_end(c.lead), c.near_end);
        EXPECT_EQ(clock.frames_left(), c.frames_left);
        if (c.near_end) {
            std::atomic<bool> cancel{false};
            clock.wait_for_end(c.lead, cancel);  // returns at once
        }
    }
}

// A waiting sound goes on when the picture reaches its last frames, when it
// finishes (or fails), and when the render is cancelled; each waiter here
// would otherwise wait for ever.
TEST(PictureClock, AWaitingSoundIsLetGo) {
    struct Case {
        const char* name;
        std::function<void(PictureClock&, std::atomic<bool>&)> release;
    };
    const Case cases[] = {
        {"last frames written", [](PictureClock& c, std::atomic<bool>&) { c.wrote(1790); }},
        {"a decode ends near the end",
         [](PictureClock& c, std::atomic<bool>&) {
             c.decoding(true);
             c.wrote(1790);
             c.decoding(false);
         }},
        {"picture finished", [](PictureClock& c, std::atomic<bool>&) { c.finish(); }},
        {"cancelled", [](PictureClock&, std::atomic<bool>& cancel) { cancel = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureClock clock;
        clock.begin(1800);
        std::atomic<bool> cancel{false}, waited{false};
        std::thread sound([&] {
            clock.wait_for_end(200, cancel);
            waited = true;
        });
        EXPECT_FALSE(waited.load());
        c.release(clock, cancel);
        sound.join();
        EXPECT_TRUE(waited.load());
    }
}

}  // namespace
}  // namespace lumarro::render
