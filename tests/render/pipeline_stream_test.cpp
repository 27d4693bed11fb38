// Scenes drawn side by side with real ffmpeg and fed, in order, to one
// encoder: the frames are those of drawing one scene at a time, whatever
// the number of scenes drawing at once and however little may wait.
#include <gtest/gtest.h>

#include <cmath>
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

// A pass that streams the scenes into a raw file in `work` with `workers`
// drawing at once and at most `buffer_frames` waiting.
StreamPassInput raw_pass(std::vector<StreamScene> plans, const EncoderSetup& enc, const fs::path& work, size_t workers,
                         uint64_t buffer_frames) {
    fs::create_directories(work);
    StreamPassInput in;
    in.scenes = std::move(plans);
    in.work = work;
    in.workers = workers;
    in.buffer_bytes = buffer_frames * raw_frame_bytes(enc);
    in.encoder = [out = work / "frames.yuv"](const EncoderSetup& e, std::optional<size_t>) {
        auto args = raw_input_args(e);
        args.insert(args.begin(), "-y");
        args.insert(args.end(), {"-i", "pipe:0", "-f", "rawvideo", out.string()});
        return args;
    };
    in.step = step_progress(0, 1, "scenes", "Rendering scenes", 2.6);
    return in;
}

// Streams the scenes through raw_pass; answers the frames of each scene and
// the file's bytes.
std::pair<std::vector<uint64_t>, std::string> stream_to_raw(testing::TestApp& app, std::vector<StreamScene> plans,
                                                            const EncoderSetup& enc, const fs::path& work,
                                                            size_t workers, uint64_t buffer_frames) {
    RenderState state;
    StreamPassInput in = raw_pass(std::move(plans), enc, work, workers, buffer_frames);
    EncoderSetup e = enc;
    auto frames = stream_scenes(app.host, state, e, in);
    EXPECT_TRUE(frames) << frames.error();
    // The blends' raw frames are gone once used.
    for (const auto& f : fs::directory_iterator(work)) EXPECT_EQ(f.path().filename(), "frames.yuv");
    EXPECT_FALSE(state.running());
    return {frames ? *frames : std::vector<uint64_t>{}, testing::read_file(work / "frames.yuv")};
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
        auto [frames, bytes] =
            stream_to_raw(app, stream_scene_plans(app.host, scenes, common), common.enc,
                          app.dir / fmt::format("work_{}_{}", r.workers, r.buffer_frames), r.workers, r.buffer_frames);
        counts.push_back(frames);
        outputs.push_back(std::move(bytes));
    }
    // Each scene ends on the frame nearest its end on the sound's time line.
    EXPECT_EQ(counts[0], (std::vector<uint64_t>{21, 15, 13, 18, 11}));
    EXPECT_EQ(outputs[0].size(), 78 * raw_frame_bytes(common.enc));
    for (size_t i = 1; i < outputs.size(); ++i) {
        EXPECT_EQ(counts[i], counts[0]) << i;
        EXPECT_TRUE(outputs[i] == outputs[0]) << "run " << i << " differs";
    }
}

// A picture under a camera move, and a dissolve, are drawn by this program
// rather than by graphs: the frames are those of the graphs, blended starts
// and the frames run on for the next scene's blend included.
TEST(RenderStream, CameraMovesDrawnHereGiveTheFramesOfTheGraph) {
    testing::TestApp app;
    // A BMP, which the program's own decoders leave to an ffmpeg child: the
    // picture drawn from is then the graph's own to the byte, so the frames
    // can be compared byte for byte.
    const fs::path pic = app.dir / "pic.bmp";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x300", "-frames:v", "1", pic.string()});
    std::vector<RenderScene> scenes{
        picture_scene(pic, 1000),
        picture_scene(pic, 900, TransitionSpec{"dissolve", 300, std::nullopt}),
        picture_scene(pic, 700, TransitionSpec{"whip", 200, std::nullopt}),
    };
    scenes[0].ken_burns = KenBurnsSpec{1, 1.4, 0.2, 0.3, 0.8, 0.6, {}};
    scenes[1].ken_burns =
        KenBurnsSpec{1, 1, 0.5, 0.5, 0.5, 0.5, {{0, 1.2, 0, 1}, {400, 3, 0.7, 0.2}, {800, 1.5, 1, 0}}};
    scenes[2].ken_burns = KenBurnsSpec{2.5, 1.1, 0.5, 0.5, 1, 0, {}};
    SceneGraphInput common;
    common.enc = {gpu::VideoEncoder::Cpu, 322, 182, 30, "veryfast"};  // odd chroma sizes
    auto drawn_here = stream_scene_plans(app.host, scenes, common);
    auto by_graph = drawn_here;
    for (auto& s : by_graph) {
        ASSERT_TRUE(s.plan.still) << s.origin;
        s.plan.still.reset();
        s.plan.blend_fade.reset();
    }
    EXPECT_TRUE(drawn_here[1].plan.blend_fade);
    EXPECT_FALSE(drawn_here[2].plan.blend_fade);  // a whip is blended by its graph
    auto here = stream_to_raw(app, drawn_here, common.enc, app.dir / "here", 2, 4);
    auto graph = stream_to_raw(app, by_graph, common.enc, app.dir / "graph", 2, 4);
    EXPECT_EQ(here.first, graph.first);
    ASSERT_EQ(here.second.size(), graph.second.size());
    // The graph's fade works on full-size chroma (resampled there and back),
    // so the faded frames' colour differs by a little; everything else is
    // the same to the byte.
    const uint64_t W = common.enc.width, H = common.enc.height, luma = W * H, chroma = (W / 2) * (H / 2);
    const uint64_t frame = raw_frame_bytes(common.enc);
    const uint64_t fade_from = here.first[0], fade_to = fade_from + 9;  // 300 ms into scene 2
    for (uint64_t f = 0; f * frame < here.second.size(); ++f) {
        const std::string_view a = std::string_view(here.second).substr(f * frame, frame);
        const std::string_view b = std::string_view(graph.second).substr(f * frame, frame);
        EXPECT_TRUE(a.substr(0, luma) == b.substr(0, luma)) << "frame " << f;
        if (f < fade_from || f >= fade_to) {
            EXPECT_TRUE(a == b) << "frame " << f;
            continue;
        }
        for (uint64_t plane = 0; plane < 2; ++plane) {
            double squares = 0;
            for (uint64_t i = luma + plane * chroma; i < luma + (plane + 1) * chroma; ++i) {
                const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
                squares += d * d;
            }
            const double psnr = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(chroma) / squares);
            EXPECT_GE(psnr, 45.0) << "frame " << f << " plane " << plane;
        }
    }
}

// A picture under a camera move that neither this program's decoder nor
// the ffmpeg decode after it can read fails its scene, named by its origin,
// and the render with it.
TEST(RenderStream, APictureThatCannotBeReadFailsItsScene) {
    testing::TestApp app;
    const fs::path pic = app.dir / "cut.png";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x200", "-frames:v", "1", pic.string()});
    const std::string whole = testing::read_file(pic);
    testing::write_file(pic, whole.substr(0, whole.size() / 3));
    std::vector<RenderScene> scenes{picture_scene(pic, 500)};
    scenes[0].ken_burns = KenBurnsSpec{};
    scenes[0].origin = "Scene 1";
    SceneGraphInput common;
    common.enc = {gpu::VideoEncoder::Cpu, 160, 90, 30, "veryfast"};
    auto plans = stream_scene_plans(app.host, scenes, common);
    ASSERT_TRUE(plans[0].plan.still);
    RenderState state;
    EncoderSetup e = common.enc;
    auto frames = stream_scenes(app.host, state, e, raw_pass(std::move(plans), common.enc, app.dir / "work", 1, 4));
    ASSERT_FALSE(frames);
    // The ffmpeg decode was tried after this program's, and its failure is
    // the one told.
    EXPECT_TRUE(frames.error().starts_with("Scene 1: ffmpeg failed")) << frames.error();
    EXPECT_FALSE(state.running());
}

}  // namespace
}  // namespace lumarro::render
