// A still scene rendered with real ffmpeg: its picture is opened once and
// repeated inside the graph, and its frames match the ones made by reading the
// picture again for every frame.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace lumarro::render
