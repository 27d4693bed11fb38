// The render job's own rules: progress ranges, transition handles, segment
// frame counts, caption size, x264 preset and the fatal-problem message.
#include <gtest/gtest.h>

#include "render/job.hpp"

namespace lumarro::render {
namespace {

TEST(RenderJobRules, ProgressRanges) {
    auto all = progress_plan(true, true);
    EXPECT_NEAR(all.scenes.first, 0.01, 1e-9);
    EXPECT_NEAR(all.scenes.second, 0.575714, 1e-6);
    EXPECT_NEAR(all.join.second, 0.592686, 1e-6);
    EXPECT_NEAR(all.picture.second, 0.932114, 1e-6);
    EXPECT_NEAR(all.sfx.second, 0.943429, 1e-6);
    EXPECT_EQ(all.audio.second, 1.0);
    auto plain = progress_plan(false, false);
    EXPECT_NEAR(plain.scenes.second, 0.886106, 1e-6);
    EXPECT_NEAR(plain.join.second, 0.912389, 1e-6);
    EXPECT_EQ(plain.picture.first, plain.picture.second);
    EXPECT_EQ(plain.audio.first, plain.join.second);
}

RenderScene scene(uint64_t ms, std::optional<TransitionSpec> t = std::nullopt) {
    RenderScene s;
    s.visual_kind = "image";
    s.duration_ms = ms;
    s.transition = std::move(t);
    return s;
}

TEST(RenderJobRules, HandlePlan) {
    struct Case {
        const char* kind;
        uint64_t transition_ms;
        bool needed;
        double seconds;
    } cases[] = {
        {"dissolve", 1000, true, 0.5},                              // limited to half of the 1 s scene
        {"dissolve", 100, false, 0.1},                              // below 0.12 s
        {"ink", 1000, false, 1.0},                                  // a clip transition longer than the limit
        {"ink", 150, false, 0.15},                                  // below 0.2 s
        {"ink", 400, true, 0.4},       {"fade", 1000, false, 0.0},  // an entrance effect needs no handle
    };
    for (const auto& c : cases) {
        auto plan = handle_plan({scene(5000, TransitionSpec{c.kind, 0, std::nullopt}),
                                 scene(1000, TransitionSpec{c.kind, c.transition_ms, std::nullopt})});
        EXPECT_FALSE(plan[0].needed) << c.kind;  // never on the first scene
        EXPECT_EQ(plan[1].needed, c.needed) << c.kind << " " << c.transition_ms;
        EXPECT_NEAR(plan[1].seconds, c.seconds, 1e-9) << c.kind << " " << c.transition_ms;
    }
}

TEST(RenderJobRules, FrameCountsCaptionSizeAndPreset) {
    EXPECT_EQ(segment_frame_count(5000, 30, 149), 149u);
    EXPECT_EQ(segment_frame_count(5000, 30, 140), 150u);
    EXPECT_EQ(segment_frame_count(5000, 30, 0), 150u);
    EXPECT_EQ(segment_frame_count(0, 30, 0), 9u);  // a 0.3 s clip
    EXPECT_EQ(segment_frame_count(1000, 1, 0), 1u);
    EXPECT_DOUBLE_EQ(caption_px(64, 1080, 1920), 64);
    EXPECT_DOUBLE_EQ(caption_px(64, 1920, 1080), 64);
    EXPECT_NEAR(caption_px(64, 720, 1280), 42.6667, 1e-4);
    EXPECT_EQ(x264_preset(720), "veryfast");
    EXPECT_EQ(x264_preset(721), "fast");
}

// Every scene segment would otherwise be rounded up to whole frames on its
// own, and the picture would fall behind the narration by up to a frame per
// scene. The limits keep each scene's end on the sound's time line.
TEST(RenderJobRules, SceneFramesFollowTheSoundTimeline) {
    struct Case {
        uint64_t scene_ms;
        uint32_t fps;
        int scenes;
        uint64_t total_frames;
    } cases[] = {
        {1250, 30, 40, 1500},  // 37.5 frames a scene; 50 s of video
        {1234, 30, 60, 2221},  // 74.04 s
        {1001, 24, 50, 1201},  // 50.05 s
        {4000, 25, 3, 300},
    };
    for (const auto& c : cases) {
        uint64_t done_ms = 0, frames = 0;
        for (int i = 0; i < c.scenes; ++i) {
            auto n = scene_frame_limit(done_ms, c.scene_ms, c.fps, frames);
            ASSERT_TRUE(n.has_value());
            frames += *n;
            done_ms += c.scene_ms;
            // The end of each scene lies within half a frame of its time.
            EXPECT_NEAR(double(frames), double(done_ms) * c.fps / 1000.0, 0.5) << c.scene_ms << " scene " << i;
        }
        EXPECT_EQ(frames, c.total_frames) << c.scene_ms << " at " << c.fps;
    }
    // A scene under 0.3 s keeps its minimum length; the next one gives the
    // extra frames back, but never writes less than one frame.
    EXPECT_FALSE(scene_frame_limit(0, 100, 30, 0).has_value());
    EXPECT_FALSE(scene_frame_limit(0, 0, 30, 0).has_value());
    EXPECT_EQ(scene_frame_limit(100, 2000, 30, 9), 54u);
    EXPECT_EQ(scene_frame_limit(0, 300, 30, 40), 1u);
}

// Folding many sound clips runs one ffmpeg step per group, in up to three
// categories and several passes; the progress they report only moves forward
// and stays inside the pre-mix range.
TEST(RenderJobRules, FoldProgressOnlyMovesForward) {
    const std::pair<double, double> range{0.9, 0.94};
    struct Run {
        size_t category;
        uint64_t pass;
        size_t groups;
    };
    const Run runs[] = {{0, 0, 4}, {0, 1, 1}, {1, 0, 2}, {2, 0, 3}};
    double last = range.first;
    for (const auto& r : runs) {
        for (size_t g = 0; g < r.groups; ++g) {
            auto [from, to] = fold_step_range(range, r.category, 3, r.pass, g, r.groups);
            EXPECT_GE(from, last - 1e-12) << r.category << " " << r.pass << " " << g;
            EXPECT_GE(to, from);
            EXPECT_LE(to, range.second + 1e-12);
            last = to;
        }
    }
    EXPECT_NEAR(last, range.second, 1e-12);
    // One category with two groups: each group takes half of the range.
    auto first = fold_step_range(range, 0, 1, 0, 0, 2);
    EXPECT_NEAR(first.first, 0.9, 1e-12);
    EXPECT_NEAR(first.second, 0.92, 1e-12);
}

TEST(RenderJobRules, FatalProblemMessage) {
    EXPECT_EQ(fatal_problems_message({{"Opening", "file not found", "/a.png"}}),
              "Nothing was rendered: 1 file this video needs can't be used.\nOpening — file not found (/a.png)");
    std::vector<FatalProblem> six(6, FatalProblem{"Music", "file is empty", "/m.mp3"});
    std::string text = fatal_problems_message(six);
    EXPECT_TRUE(text.starts_with("Nothing was rendered: 6 files this video needs can't be used.\n"));
    EXPECT_TRUE(text.ends_with("\n…and 1 more."));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

}  // namespace
}  // namespace lumarro::render
