// The media-library commands answered by the command-line tool on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

// Runs the tool in `cwd` with private data, state and home folders.
testing::ProcessRun run_tool(const testing::TempDir& home, const fs::path& cwd, const std::string& name,
                             const json::Out& args) {
    // The working folder matters: list_fonts is given no path and finds the fonts folder below it.
    return testing::run_tool(home, name + " " + testing::shell_quote(args.dump()), cwd);
}

// The steps share one work folder, so files written for one command are still there for the next.
TEST(MediaCommandTool, AnswersOnRealFiles) {
    testing::TempDir home, work;
    fs::create_directories(work / "fonts");
    // The copy gets an upper-case extension, so the listing must accept .TTF as well as .ttf.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", work / "fonts" / "DejaVuSans.TTF");

    auto fonts = run_tool(home, work.path(), "list_fonts", json::Out::object());
    ASSERT_EQ(fonts.status, 0) << fonts.out;
    auto list = nlohmann::json::parse(fonts.out);
    // Exactly one font: those installed on the machine must not appear in the list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["family"], "DejaVu Sans");
    EXPECT_EQ(list[0]["rtl"], true);

    testing::write_file(work / "media" / "01.jpg", "x");
    // The file starts with a UTF-8 byte order mark, which sync_read_cues must take off: the text
    // expected below starts at the cue number.
    testing::write_file(work / "media" / "cues.srt",
                        "\xEF\xBB\xBF"
                        "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    auto media = run_tool(home, work.path(), "sync_folder_media", {{"dir", (work / "media").string()}});
    ASSERT_EQ(media.status, 0) << media.out;
    // The picture and the cue file both count, though the .jpg holds only one letter.
    EXPECT_EQ(nlohmann::json::parse(media.out).size(), 2u);

    auto cues = run_tool(home, work.path(), "sync_read_cues", {{"path", (work / "media" / "cues.srt").string()}});
    ASSERT_EQ(cues.status, 0) << cues.out;
    EXPECT_EQ(nlohmann::json::parse(cues.out), "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    auto refused = run_tool(home, work.path(), "sync_read_cues", {{"path", (work / "media" / "01.jpg").string()}});
    EXPECT_EQ(refused.status, 1);
    // A refusal is a plain sentence, not JSON, so it is compared without parsing.
    EXPECT_EQ(refused.out, "a .jpg file can't hold timings \u2014 use txt, csv, tsv, srt, vtt");

    auto sheet = run_tool(home, work.path(), "sync_write_sheet",
                          {{"dir", work.path().string()}, {"folder", "Take: 1"}, {"files", {{"a.txt", "A"}}}});
    ASSERT_EQ(sheet.status, 0) << sheet.out;
    // A colon in the folder name becomes an underscore and the blank stays, so "Take: 1" is
    // written as "Take_ 1".
    EXPECT_EQ(nlohmann::json::parse(sheet.out), (work / "Take_ 1").string());
    EXPECT_EQ(testing::read_file(work / "Take_ 1" / "a.txt"), "A");

    // No run with this tag was started; cancelling it is still a success that answers null.
    auto cancel = run_tool(home, work.path(), "visuals_cancel", {{"tag", "run-1"}});
    EXPECT_EQ(cancel.status, 0);
    EXPECT_EQ(cancel.out, "null");
}

}  // namespace
}  // namespace lumarro
