// When the sound may start beside the picture: only once the encoder has
// started, has no more than the lead of frames left (those it holds
// counted) and no picture is being decoded; at once when the picture is
// finished; and a waiting sound is let go by a cancel. A sound mix held
// back from its end stays stopped until the picture is done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.hpp"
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

// The scheduling states of the processes of group `group`, one letter each
// ('T' while stopped).
std::string group_states(pid_t group) {
    std::string states;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(it->path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long parent = 0, pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group) states += state;
    }
    return states;
}

// A held process stays stopped (it would otherwise end within half a
// second) until the picture finishes or the render is cancelled, then runs
// to its end; a picture already done never stops it.
TEST(PictureClock, AHeldProcessWaitsForThePicture) {
    struct Case {
        const char* name;
        bool done_before;
        std::function<void(PictureClock&, std::atomic<bool>&)> release;
    };
    const Case cases[] = {
        {"picture finished", false, [](PictureClock& c, std::atomic<bool>&) { c.finish(); }},
        {"cancelled", false, [](PictureClock&, std::atomic<bool>& cancel) { cancel = true; }},
        {"picture already finished", true, [](PictureClock& c, std::atomic<bool>&) { c.finish(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell waits for a child of its own, which must stop with it.
        auto proc = platform::Process::start(*platform::find_program("sh"), {"-c", "sleep 0.5; true"});
        ASSERT_TRUE(proc) << proc.error();
        const pid_t pid = (*proc)->pid();
        for (int i = 0; i < 200 && group_states(pid).size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PictureClock clock;
        clock.begin(1800);
        std::atomic<bool> cancel{false}, held{false};
        if (c.done_before) c.release(clock, cancel);
        std::thread mix([&] {
            clock.hold_until_finished(pid, cancel);
            held = true;
        });
        const auto all_stopped = [&] {
            auto states = group_states(pid);
            return states.size() == 2 && states.find_first_not_of('T') == std::string::npos;
        };
        if (!c.done_before) {
            for (int i = 0; i < 200 && !all_stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(all_stopped()) << group_states(pid);
            // Stopped for longer than it would run.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            EXPECT_TRUE(all_stopped()) << group_states(pid);
            EXPECT_FALSE(held.load());
            c.release(clock, cancel);
        }
        mix.join();
        EXPECT_TRUE(held.load());
        EXPECT_EQ(group_states(pid).find('T'), std::string::npos);
        EXPECT_TRUE((*proc)->wait().success());
    }
}

}  // namespace
}  // namespace lumarro::render
