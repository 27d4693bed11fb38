// Imports, previews, frames, script files and the support report answered by
// the command-line tool on real files.
#include <gtest/gtest.h>
#include <vips/vips8>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/vips.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

// Runs the command-line tool as a separate process for each command, all with the same private
// home, so a file imported by one run is there for the next. A picture, a short clip and a script
// are made in a second folder outside the library. The picture and clip are imported, then a
// thumbnail and a video frame are asked for by the paths the imports returned. The script text,
// the support report and the stock sources come last.
testing::ProcessRun tool(const testing::TempDir& home, const std::string& name, const nlohmann::json& args) {
    return testing::run_tool(home, name + " " + testing::shell_quote(args.dump()));
}

// Unwraps an answer that is a single JSON string. A failed run is recorded and gives an empty
// string, because an error sentence would not parse as JSON.
std::string text_of(const testing::ProcessRun& run) {
    EXPECT_EQ(run.status, 0) << run.out;
    return run.status == 0 ? nlohmann::json::parse(run.out).get<std::string>() : std::string();
}

TEST(LibraryCommandTool, ImportsPreviewsFramesScriptsAndReport) {
    testing::TempDir home, src;
    testing::make_picture(src / "Shot One.JPG", 1200, 600, {200, 100, 50}, ".jpg");
    // One second of video at 10 frames per second, long enough for the frame taken at 500 ms.
    ASSERT_EQ(0,
              std::system(
                  ("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p " +
                   testing::shell_quote((src / "clip.mp4").string()))
                      .c_str()));
    // The first three bytes are a UTF-8 byte order mark, which script_read must leave out of its
    // answer.
    testing::write_file(src / "story.md", "\xEF\xBB\xBF# Title\n");

    auto visual = tool(home, "visual_import",
                       {{"projectId", "p1"}, {"sceneId", "scene 1"}, {"srcPath", (src / "Shot One.JPG").string()}});
    ASSERT_EQ(visual.status, 0) << visual.out;
    auto asset = nlohmann::json::parse(visual.out);
    fs::path copy = asset["path"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), home / "data" / "com.lumarro.app" / "projects" / "p1" / "visuals");
    // The blank in the scene id becomes an underscore in the file name.
    EXPECT_TRUE(copy.filename().string().starts_with("scene_1_"));

    fs::path thumb = text_of(tool(home, "visual_thumb", {{"path", copy.string()}}));
    // The tool started vips in its own process; this one has to start it before opening the
    // thumbnail.
    ASSERT_TRUE(platform::ensure_vips());
    auto img = vips::VImage::new_from_file(thumb.c_str());
    // The 1200 by 600 picture is scaled to 256 wide, and 600 * 256 / 1200 gives a height of 128.
    EXPECT_EQ(img.width(), 256);
    EXPECT_EQ(img.height(), 128);

    auto media = tool(home, "media_import", {{"projectId", "p1"}, {"srcPath", (src / "clip.mp4").string()}});
    ASSERT_EQ(media.status, 0) << media.out;
    fs::path clip = nlohmann::json::parse(media.out)["path"].get<std::string>();
    fs::path frame = text_of(tool(home, "video_frame", {{"path", clip.string()}, {"atMs", 500}}));
    // The name ends with the requested time in milliseconds.
    EXPECT_TRUE(frame.filename().string().ends_with("-500.jpg"));
    EXPECT_TRUE(fs::is_regular_file(frame));

    // This is the original the import copied: the copy got its thumbnail, but a path outside the
    // library is refused.
    auto outside = tool(home, "visual_thumb", {{"path", (src / "Shot One.JPG").string()}});
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.out, "only visuals in the library can be thumbnailed");

    EXPECT_EQ(text_of(tool(home, "script_read", {{"path", (src / "story.md").string()}})), "# Title\n");
    auto report = text_of(tool(home, "support_info", nlohmann::json::object()));
    EXPECT_TRUE(report.starts_with("App           Lumarro 4.5.0\n")) << report;
    // The library lies below the private home, which the report shows as "~".
    EXPECT_NE(report.find("Library       ~/data/com.lumarro.app/projects\n"), std::string::npos) << report;
    // Both imports went into p1, so they count as one project.
    EXPECT_NE(report.find("Projects      1\n"), std::string::npos) << report;

    auto sources = tool(home, "stock_sources", {{"kind", "video"}});
    ASSERT_EQ(sources.status, 0) << sources.out;
    EXPECT_EQ(nlohmann::json::parse(sources.out).size(), 3u);
}

}  // namespace
}  // namespace lumarro
