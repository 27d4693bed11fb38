// Scenes drawn side by side with real ffmpeg and fed, in order, to one
// encoder: the frames are those of drawing one scene at a time, whatever
// the number of scenes drawing at once and however little may wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "render/job.hpp"
#include "render/scene_stream.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

void ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    auto program = platform::find_program("ffmpeg");
    ASSERT_TRUE(program);
    auto out = platform::run_process(*program, args);
    ASSERT_TRUE(out && out->status.success()) << (out ? out->err : out.error());
}

RenderScene picture_scene(const fs::path& pic, uint64_t ms, std::optional<TransitionSpec> t = std::nullopt) {
    RenderScene s;
    s.visual_path = pic.string();
    s.visual_kind = "image";
    s.duration_ms = ms;
    s.transition = std::move(t);
    return s;
}

TEST(RenderStream, ScenesDrawnSideBySideGiveTheFramesOfOneAtATime) {
    testing::TestApp app;
    const fs::path pic = app.dir / "pic.png";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x200", "-frames:v", "1", pic.string()});
    std::vector<RenderScene> scenes{
        picture_scene(pic, 700), picture_scene(pic, 500, TransitionSpec{"dissolve", 300, std::nullopt}),
        picture_scene(pic, 434), picture_scene(pic, 600, TransitionSpec{"whip", 200, std::nullopt}),
        picture_scene(pic, 366),
    };
    scenes[0].ken_burns = KenBurnsSpec{};
    scenes[0].ken_burns->end_zoom = 1.4;
    scenes[2].visual_path.reset();  // a plain colour scene
    SceneGraphInput common;
    common.enc = {gpu::VideoEncoder::Cpu, 160, 90, 30, "veryfast"};

    struct Run {
        size_t workers;
        uint64_t buffer_frames;
    };
    std::vector<std::string> outputs;
    std::vector<std::vector<uint64_t>> counts;
    for (const Run r : {Run{1, 1000}, Run{3, 1}, Run{4, 3}}) {
        RenderState state;
        const fs::path work = app.dir / fmt::format("work_{}_{}", r.workers, r.buffer_frames);
        fs::create_directories(work);
        const fs::path out = work / "frames.yuv";
        StreamPassInput in;
        in.scenes = stream_scene_plans(app.host, scenes, common);
        in.work = work;
        in.workers = r.workers;
        in.buffer_bytes = r.buffer_frames * raw_frame_bytes(common.enc);
        in.encoder = [&](const EncoderSetup& e, std::optional<size_t>) {
            auto args = raw_input_args(e);
            args.insert(args.begin(), "-y");
            args.insert(args.end(), {"-i", "pipe:0", "-f", "rawvideo", out.string()});
            return args;
        };
        in.step = step_progress(0, 1, "scenes", "Rendering scenes", 2.6);
        EncoderSetup enc = common.enc;
        auto frames = stream_scenes(app.host, state, enc, in);
        ASSERT_TRUE(frames) << frames.error();
        counts.push_back(*frames);
        outputs.push_back(testing::read_file(out));
        // The blends' raw frames are gone once used.
        for (const auto& f : fs::directory_iterator(work)) EXPECT_EQ(f.path().filename(), "frames.yuv");
        EXPECT_FALSE(state.running());
    }
    // Each scene ends on the frame nearest its end on the sound's time line.
    EXPECT_EQ(counts[0], (std::vector<uint64_t>{21, 15, 13, 18, 11}));
    EXPECT_EQ(outputs[0].size(), 78 * raw_frame_bytes(common.enc));
    for (size_t i = 1; i < outputs.size(); ++i) {
        EXPECT_EQ(counts[i], counts[0]) << i;
        EXPECT_TRUE(outputs[i] == outputs[0]) << "run " << i << " differs";
    }
}

}  // namespace
}  // namespace lumarro::render
