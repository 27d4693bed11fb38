// A still scene rendered with real ffmpeg: its picture is opened once and
// repeated inside the graph, and its frames match the ones made by reading the
// picture again for every frame. Camera moves: the bilinear sampling shows the
// same frames as the earlier cubic one, and a move steps smoothly from frame
// to frame (no whole-pixel judder, no frame standing still inside a move).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "render/filters.hpp"
#include "render/scene_graph.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& tool, const std::vector<std::string>& args) {
    auto program = platform::find_program(tool);
    if (!program) {
        ADD_FAILURE() << tool << " not found";
        return {};
    }
    auto out = platform::run_process(*program, args);
    if (!out || !out->status.success()) {
        ADD_FAILURE() << tool << " failed: " << (out ? out->err : out.error());
        return {};
    }
    return out->out;
}

// The PSNR of every frame pair of two videos ("inf" read as a large number).
std::vector<double> frame_psnr(const fs::path& a, const fs::path& b, const fs::path& log) {
    run("ffmpeg", {"-v", "error", "-i", a.string(), "-i", b.string(), "-lavfi",
                   "[0:v][1:v]psnr=stats_file=" + escape_filter_path(log.string()), "-f", "null", "-"});
    std::vector<double> values;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("psnr_avg:");
        if (at == std::string::npos) continue;
        std::string v = line.substr(at + 9, line.find(' ', at) - at - 9);
        values.push_back(v == "inf" ? 1000.0 : std::stod(v));
    }
    return values;
}

TEST(RenderStill, PictureOpenedOnceKeepsItsFramesAndTheirPixels) {
    testing::TempDir dir;
    const fs::path pic = dir / "pic.png";
    // Wider than the frame, so the fill crops it.
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=480x200", "-frames:v", "1", pic.string()});

    struct Case {
        const char* name;
        std::optional<KenBurnsSpec> move;
    };
    const Case cases[] = {{"plain", std::nullopt}, {"camera move", KenBurnsSpec{1, 1.4, 0.2, 0.3, 0.8, 0.6, {}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScene sc;
        sc.visual_path = pic.string();
        sc.visual_kind = "image";
        sc.duration_ms = 1000;
        sc.ken_burns = c.move;
        SceneGraphInput in;
        in.scene = &sc;
        in.enc = {gpu::VideoEncoder::Cpu, 320, 180, 30, "veryfast"};
        in.output_path = (dir / "new.mp4").string();
        const SegmentPlan plan = scene_segment_plan(in);
        const auto cmd = segment_command(plan, in.enc);

        // The picture is one plain input: no "-loop", no input length.
        EXPECT_EQ(plan.inputs, (std::vector<std::string>{"-y", "-i", pic.string()}));
        EXPECT_EQ(std::count(cmd.begin(), cmd.end(), pic.string()), 1);
        EXPECT_EQ(std::find(cmd.begin(), cmd.end(), "-loop"), cmd.end());
        const std::string repeat = still_frames(30, "1.000");
        ASSERT_NE(plan.chain.find(repeat), std::string::npos) << plan.chain;
        run("ffmpeg", cmd);

        // The same scene with the picture read again for every frame.
        SegmentPlan old = plan;
        old.inputs = {"-y", "-loop", "1", "-t", "1.000", "-i", pic.string()};
        old.chain = "fps=30," + plan.chain;
        old.chain.erase(old.chain.find("," + repeat), repeat.size() + 1);
        old.output_path = (dir / "old.mp4").string();
        run("ffmpeg", segment_command(old, in.enc));

        std::string count = run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", in.output_path});
        EXPECT_EQ(count, "30\n");
        auto psnr = frame_psnr(in.output_path, old.output_path, dir / "psnr.log");
        ASSERT_EQ(psnr.size(), 30u);
        EXPECT_GE(*std::min_element(psnr.begin(), psnr.end()), 40.0);
    }
}

// The frames of one still scene of `ms` with a camera move, filtered as a
// render would and stored losslessly in `out` (so that only the filtering is
// compared, not the encoder's losses).
void render_move(const fs::path& pic, const KenBurnsSpec& move, bool cubic, uint64_t ms, uint32_t width,
                 const fs::path& out) {
    RenderScene sc;
    sc.visual_path = pic.string();
    sc.visual_kind = "image";
    sc.duration_ms = ms;
    sc.ken_burns = move;
    SceneGraphInput in;
    in.scene = &sc;
    in.enc = {gpu::VideoEncoder::Cpu, width, width * 9 / 16, 30, "veryfast"};
    in.output_path = out.string();
    in.cubic_camera = cubic;
    const SegmentPlan plan = scene_segment_plan(in);
    ASSERT_FALSE(plan.use_graph);
    std::vector<std::string> args = plan.inputs;
    args.insert(args.end(), {"-v", "error", "-vf", plan.chain, "-c:v", "ffv1", out.string()});
    run("ffmpeg", args);
}

TEST(RenderStill, CameraMovesShowTheFramesOfTheCubicWarp) {
    testing::TempDir dir;
    const fs::path pic = dir / "pic.png";
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360", "-frames:v", "1", pic.string()});
    struct Case {
        const char* name;
        KenBurnsSpec move;
    };
    const Case cases[] = {
        {"zoom in while panning", KenBurnsSpec{1, 1.4, 0.2, 0.3, 0.8, 0.6, {}}},
        {"zoom out to a corner", KenBurnsSpec{2.5, 1.1, 0.5, 0.5, 1, 0, {}}},
        {"eased keys", KenBurnsSpec{1, 1, 0.5, 0.5, 0.5, 0.5, {{0, 1.2, 0, 1}, {400, 3, 0.7, 0.2}, {900, 1.5, 1, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render_move(pic, c.move, true, 1000, 320, dir / "cubic.mkv");
        render_move(pic, c.move, false, 1000, 320, dir / "bilinear.mkv");
        auto psnr = frame_psnr(dir / "bilinear.mkv", dir / "cubic.mkv", dir / "psnr.log");
        ASSERT_EQ(psnr.size(), 30u);
        EXPECT_GE(*std::min_element(psnr.begin(), psnr.end()), 40.0);
    }
}

// The centre of the bright marker in each grey frame of a 160x90 video.
std::vector<std::pair<double, double>> marker_centres(const fs::path& video) {
    const std::string frames =
        run("ffmpeg", {"-v", "error", "-i", video.string(), "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    const size_t W = 160, H = 90;
    std::vector<std::pair<double, double>> centres;
    for (size_t at = 0; at + W * H <= frames.size(); at += W * H) {
        double sum = 0, sx = 0, sy = 0;
        for (size_t y = 0; y < H; ++y)
            for (size_t x = 0; x < W; ++x) {
                double v = std::max(0.0, double(static_cast<unsigned char>(frames[at + y * W + x])) - 20.0);
                sum += v;
                sx += v * double(x);
                sy += v * double(y);
            }
        centres.emplace_back(sum > 0 ? sx / sum : NAN, sum > 0 ? sy / sum : NAN);
    }
    return centres;
}

TEST(RenderStill, CameraMovesStepSmoothlyFromFrameToFrame) {
    testing::TempDir dir;
    const fs::path pic = dir / "marker.png";
    // A soft white spot on black (a blurred square, 10 pixels wide once filled
    // to 160x90), whose centre can be found to a small fraction of a pixel.
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                   "color=black:s=640x360,drawbox=x=300:y=160:w=40:h=40:color=white:t=fill,gblur=sigma=10", "-frames:v",
                   "1", pic.string()});
    struct Case {
        const char* name;
        KenBurnsSpec move;
        double mean_step;  // expected mean marker step in pixels a frame (x)
        bool eased;
    };
    // A slow pan moves the marker a quarter of a pixel a frame: a whole-pixel
    // crop would leave it standing for three frames, then jump one pixel.
    const Case cases[] = {
        {"slow linear pan", KenBurnsSpec{1.5, 1.5, 0.4, 0.5, 0.6, 0.5, {}}, -1.5 * 160 / 3 * 0.2 / 59, false},
        {"eased pan between keys", KenBurnsSpec{1, 1, 0.5, 0.5, 0.5, 0.5, {{0, 1.5, 0.3, 0.5}, {2000, 1.5, 0.7, 0.5}}},
         -1.5 * 160 / 3 * 0.4 / 59, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render_move(pic, c.move, false, 2000, 160, dir / "move.mkv");
        auto centres = marker_centres(dir / "move.mkv");
        ASSERT_EQ(centres.size(), 60u);
        std::vector<double> steps;
        for (size_t n = 0; n + 1 < centres.size(); ++n) {
            steps.push_back(centres[n + 1].first - centres[n].first);
            EXPECT_NEAR(centres[n].second, centres[0].second, 0.05) << "frame " << n;
        }
        double mean = 0;
        for (double d : steps) mean += d / double(steps.size());
        EXPECT_NEAR(mean, c.mean_step, 0.1 * std::abs(c.mean_step));
        double fastest = 0;
        for (double d : steps) fastest = std::max(fastest, std::abs(d));
        for (size_t n = 0; n < steps.size(); ++n) {
            // Every frame inside the move moves the same way (an eased move
            // only starts and ends at rest), and the step changes gradually.
            bool inside = !c.eased || (n >= 6 && n + 6 < steps.size());
            if (inside) {
                EXPECT_LT(steps[n], 0.25 * c.mean_step) << "frame " << n;
            }
            if (!c.eased) {
                EXPECT_NEAR(steps[n], mean, 0.1 * std::abs(mean)) << "frame " << n;
            }
            if (n > 0) {
                EXPECT_LT(std::abs(steps[n] - steps[n - 1]), 0.12 * fastest) << "frame " << n;
            }
        }
    }
}

}  // namespace
}  // namespace lumarro::render
