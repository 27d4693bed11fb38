// avatar_voice answered by the command-line tool on a spoken recording.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/call.hpp"
#include "support/spoken_sentences.hpp"

namespace lumarro {
namespace {

// Speaks one sentence into a WAV file, runs avatar_voice on a two-second stretch of it through the
// command-line tool, and checks the shape of the JSON answer. The same arguments are then sent
// with a path where nothing was written, which must end in status 1 and one plain sentence.
TEST(AvatarCommandTool, AnswersTheThreeSeriesForARecording) {
    testing::TempDir home, work;
    auto spoken = testing::speak_sentences(work / "speech", "kal", "heldout", 1);
    ASSERT_EQ(spoken.size(), 1u);
    testing::write_wav16(work / "take.wav", spoken[0].samples);

    json::Out args = {{"path", (work / "take.wav").string()}, {"sourceInMs", 500}, {"durationMs", 2000}, {"fps", 30}};
    auto run = testing::run_tool(home, "avatar_voice " + testing::shell_quote(args.dump()));
    ASSERT_EQ(run.status, 0) << run.out;
    auto answer = nlohmann::ordered_json::parse(run.out.substr(run.out.find('{')));
    std::vector<std::string> keys;
    for (auto& [k, v] : answer.items()) keys.push_back(k);
    // The ordered parser keeps the keys as printed, so their order is checked too.
    EXPECT_EQ(keys, (std::vector<std::string>{"rms", "bright", "visemes"}));
    // 2000 ms at 30 fps makes 60 steps, and each series holds one value more.
    EXPECT_EQ(answer["rms"].size(), 61u);
    EXPECT_EQ(answer["bright"].size(), 61u);
    std::string visemes = answer["visemes"];
    ASSERT_EQ(visemes.size(), 61u);
    EXPECT_EQ(visemes.find_first_not_of("DBIGHAXEKJCF"), std::string::npos);
    // A string of 61 X would pass the letter check above, so more than 30 other letters are
    // required.
    EXPECT_GT(std::count_if(visemes.begin(), visemes.end(), [](char c) { return c != 'X'; }), 30) << visemes;

    args["path"] = (work / "gone.wav").string();
    auto missing = testing::run_tool(home, "avatar_voice " + testing::shell_quote(args.dump()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "the voice file is missing: " + (work / "gone.wav").string());
}

}  // namespace
}  // namespace lumarro
