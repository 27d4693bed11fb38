// The sounds and music the build makes beside the programs, as the
// command-line tool finds them: the sound-effect library folder with its 114
// sounds, and the five music tracks at their loudness and length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/build_paths.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

// Runs a command and reads the number after the last place where the marker stands, or at the
// start of the output when the marker is empty. Without a marker it answers 0, which the callers'
// ranges reject as well.
double measured(const std::string& command, const std::string& after) {
    auto run = testing::run_shell(command);
    EXPECT_EQ(run.status, 0) << run.out;
    auto at = after.empty() ? 0 : run.out.rfind(after);
    EXPECT_NE(at, std::string::npos) << run.out;
    // strtod skips the blanks before the number and stops at the unit after it.
    return at == std::string::npos ? 0 : std::strtod(run.out.c_str() + at + after.size(), nullptr);
}

TEST(SoundLibraryTool, TheBuildsSoundsAndMusicAreFoundBesideTheProgram) {
    testing::TempDir home;
    fs::path beside = testing::cmd_path().parent_path() / "resources";

    auto dir = testing::run_tool(home, "sfx_library_dir");
    ASSERT_EQ(dir.status, 0) << dir.out;
    fs::path sfx = nlohmann::json::parse(dir.out).get<std::string>();
    // Compares the folders themselves, as the two paths may be spelled differently.
    EXPECT_TRUE(fs::equivalent(sfx, beside / "sfx"));
    int sounds = 0;
    for (const auto& e : fs::directory_iterator(sfx)) sounds += e.path().extension() == ".wav";
    EXPECT_EQ(sounds, 114);

    auto music = testing::run_tool(home, "list_music");
    ASSERT_EQ(music.status, 0) << music.out;
    auto tracks = nlohmann::json::parse(music.out);
    // The count must hold before the loop, which decodes each track in full.
    ASSERT_EQ(tracks.size(), 5u) << music.out;
    std::vector<std::string> ids;
    for (const auto& t : tracks) {
        ids.push_back(t["id"]);
        std::string path = testing::shell_quote(t["path"].get<std::string>());
        double seconds = measured("ffprobe -v error -show_entries format=duration -of csv=p=0 " + path, "");
        EXPECT_GE(seconds, 90) << path;
        EXPECT_LE(seconds, 120) << path;
        // ffmpeg writes its log to the error stream, hence the redirect. The last "I:" belongs to
        // the closing summary, the loudness of the whole track.
        double lufs = measured("ffmpeg -nostats -i " + path + " -af ebur128=framelog=verbose -f null - 2>&1", "I:");
        // Accepts -20 to -16 LUFS.
        EXPECT_NEAR(lufs, -18.0, 2.0) << path;
    }
    // The order is part of the answer, and it is not alphabetical.
    EXPECT_EQ(ids, (std::vector<std::string>{"calm", "relaxation", "motivational", "suspense", "horror"}));
}

}  // namespace
}  // namespace lumarro
