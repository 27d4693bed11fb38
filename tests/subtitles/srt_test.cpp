#include "subtitles/srt.hpp"

#include <gtest/gtest.h>

#include "ass/golden.hpp"

namespace lumarro::subtitles {
namespace {

using testing::scene;
using testing::word;

// Words of `ms` each, back to back from `start`.
std::vector<render::WordTiming> run_of(const std::vector<std::string>& texts, uint64_t start, uint64_t ms = 300) {
    std::vector<render::WordTiming> out;
    for (const auto& t : texts) {
        out.push_back(word(t, start, start + ms));
        start += ms;
    }
    return out;
}

TEST(Subtitles, Timestamps) {
    EXPECT_EQ(srt_timestamp(0), "00:00:00,000");
    EXPECT_EQ(srt_timestamp(3723456), "01:02:03,456");
    EXPECT_EQ(srt_timestamp(360000000 + 61001), "100:01:01,001");
}

TEST(Subtitles, NoWordsNoText) {
    EXPECT_EQ(build_srt({}), "");
    EXPECT_EQ(build_srt({scene(1000, {word("  ", 0, 10)})}), "");
}

TEST(Subtitles, CueEndsByMinimumDurationAndGap) {
    // Three words ending in a full stop, more words two seconds later.
    auto words = run_of({"One", "two", "three."}, 0, 500);
    for (auto& w : run_of({"Later", "words", "here."}, 3500, 400)) words.push_back(w);
    EXPECT_EQ(build_srt({scene(10000, words)}),
              "1\r\n00:00:00,000 --> 00:00:01,500\r\nOne two three.\r\n\r\n"
              "2\r\n00:00:03,500 --> 00:00:04,700\r\nLater words here.\r\n\r\n");

    // A 200 ms cue lasts a second, but stops 40 ms before the next one.
    auto with_next = [](uint64_t next_start) {
        return build_srt({scene(10000, {word("Short.", 1000, 1200), word("Next.", next_start, next_start + 500)})});
    };
    EXPECT_NE(with_next(5000).find("00:00:01,000 --> 00:00:02,000"), std::string::npos);
    EXPECT_NE(with_next(1300).find("00:00:01,000 --> 00:00:01,260"), std::string::npos);
    EXPECT_NE(with_next(1020).find("00:00:01,000 --> 00:00:01,001"), std::string::npos);
}

TEST(Subtitles, LineBreaking) {
    // 42 characters stay on one line; 43 are broken.
    auto one = build_srt({scene(10000, run_of({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddd."}, 0))});
    EXPECT_NE(one.find("\r\naaaaaaaaaa bbbbbbbbbb cccccccccc dddddddd.\r\n"), std::string::npos) << one;
    auto two = build_srt({scene(10000, run_of({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "ddddddddd."}, 0))});
    EXPECT_NE(two.find("\r\naaaaaaaaaa bbbbbbbbbb\r\ncccccccccc ddddddddd.\r\n"), std::string::npos) << two;

    // Eleven words break after six, 27 and 27 characters.
    auto eleven = build_srt(
        {scene(10000, run_of({"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven"},
                             0, 200))});
    EXPECT_NE(eleven.find("\r\none two three four five six\r\nseven eight nine ten eleven\r\n"), std::string::npos)
        << eleven;
    // After a clause mark the lines may differ by up to 12 more characters.
    auto clause = build_srt(
        {scene(10000, run_of({"one", "two", "three", "four", "five,", "six", "seven", "eight", "nine", "ten", "eleven"},
                             0, 200))});
    EXPECT_NE(clause.find("\r\none two three four five,\r\nsix seven eight nine ten eleven\r\n"), std::string::npos)
        << clause;
}

TEST(Subtitles, CuttingRules) {
    // A comma closes a cue only from 30 characters on.
    auto comma = build_srt(
        {scene(10000, run_of({"Short,", "then", "a", "much", "longer", "clause,", "and", "more", "words", "after."}, 0,
                             200))});
    EXPECT_NE(comma.find("\r\nShort, then a much longer clause,\r\n"), std::string::npos) << comma;
    // A full stop before a closing quote ends a cue, and so does an ellipsis.
    auto quoted = build_srt({scene(
        10000, run_of({"He", "said", "\u201Cstop.\u201D", "Then", "waited\u2026", "So", "it", "goes"}, 0, 200))});
    EXPECT_NE(quoted.find("\r\nHe said \u201Cstop.\u201D\r\n"), std::string::npos) << quoted;
    EXPECT_NE(quoted.find("\r\nThen waited\u2026\r\n"), std::string::npos) << quoted;
    // Without pauses or marks, a cue grows to 80 characters or 6 seconds.
    std::vector<std::string> many(20, "word");  // 4 characters and a space each
    auto longest = build_srt({scene(100000, run_of(many, 0, 100))});
    EXPECT_NE(longest.find("1\r\n00:00:00,000 --> 00:00:01,560\r\n"), std::string::npos) << longest;  // 16 words
    auto slow = build_srt({scene(100000, run_of({"a", "b", "c", "d", "e", "f", "g", "h"}, 0, 1000))});
    EXPECT_NE(slow.find("\r\na b c d e f\r\n"), std::string::npos) << slow;
}

TEST(Subtitles, LoneWords) {
    // A word left alone after a pause joins the cue before it.
    auto joined = build_srt({scene(10000, {word("Wait", 0, 300), word("for", 300, 600), word("it", 1400, 1700)})});
    EXPECT_EQ(joined, "1\r\n00:00:00,000 --> 00:00:01,700\r\nWait for it\r\n\r\n");
    // Not after a sentence end.
    auto kept = build_srt({scene(10000, {word("Done.", 0, 300), word("Next", 1400, 1700)})});
    EXPECT_NE(kept.find("2\r\n"), std::string::npos);
    // Too long to join: the cue before gives its last word instead.
    std::vector<render::WordTiming> words;
    for (int i = 0; i < 8; ++i) words.push_back(word("abcdefghi", i * 100, i * 100 + 90));
    words.push_back(word("lonely", 5000, 5300));
    auto moved = build_srt({scene(10000, words)});
    EXPECT_NE(moved.find("\r\nabcdefghi abcdefghi abcdefghi\r\nabcdefghi abcdefghi abcdefghi abcdefghi\r\n"),
              std::string::npos)
        << moved;
    EXPECT_NE(moved.find("\r\nabcdefghi lonely\r\n"), std::string::npos) << moved;
}

TEST(Subtitles, WordsWithLineBreaksStayInTheirCue) {
    auto srt = build_srt({scene(10000, {word("two\r\n\r\n3\r\n00:00:00,000 --> 09:00:00,000\nlines", 0, 500)})});
    EXPECT_EQ(srt, "1\r\n00:00:00,000 --> 00:00:01,000\r\ntwo 3 00:00:00,000 --> 09:00:00,000 lines\r\n\r\n");
    EXPECT_EQ(count_cues(srt), 1u);
}

// A timeline over several scenes: scene offsets, fitting, a right-to-left
// cue, a long broken cue and hours beyond 99.
TEST(Subtitles, GoldenFile) {
    std::vector<render::RenderScene> scenes;
    scenes.push_back(scene(3000, run_of({"Welcome", "to", "the", "show."}, 200, 400)));
    scenes.push_back(scene(2000, {}));
    scenes.push_back(scene(2000, {word("Fitted", 0, 2000), word("words.", 2000, 4000)}));
    scenes.push_back(
        scene(6000, run_of({"שלום", "לכל", "העולם", "הגדול", "והיפה", "שנמצא", "כאן", "היום", "איתנו."}, 0, 500)));
    scenes.push_back(scene(360000000, {}));
    scenes.push_back(scene(
        10000, run_of({"A", "rather", "long", "sentence", "that", "needs", "two", "lines", "to", "read."}, 0, 250)));
    std::string srt = build_srt(scenes);
    testing::expect_golden(srt, "subtitles/timeline.srt");
    EXPECT_EQ(count_cues(srt), 4u);
}

TEST(Subtitles, CommandWritesTheFileAndCountsCues) {
    testing::TestApp app;
    auto path = app.dir / "out.srt";
    std::string scenes =
        R"([{"visualKind":"image","durationMs":5000,"words":[{"word":"Hi.","startMs":0,"endMs":400},["Bye.",2000,2400]]}])";
    auto a = testing::call(app.dispatcher, "render_subtitles",
                           fmt::format(R"({{"scenes":{},"path":"{}"}})", scenes, path.string()));
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, "2");
    EXPECT_EQ(testing::read_file(path),
              "1\r\n00:00:00,000 --> 00:00:01,000\r\nHi.\r\n\r\n2\r\n00:00:02,000 --> 00:00:03,000\r\nBye.\r\n\r\n");

    // No words: nothing written, answer 0.
    auto none = app.dir / "none.srt";
    a = testing::call(app.dispatcher, "render_subtitles",
                      fmt::format(R"({{"scenes":[{{"visualKind":"x","durationMs":1}}],"path":"{}"}})", none.string()));
    EXPECT_EQ(a.text, "0");
    EXPECT_FALSE(std::filesystem::exists(none));

    a = testing::call(app.dispatcher, "render_subtitles",
                      fmt::format(R"({{"scenes":{},"path":"{}"}})", scenes, (app.dir / "no" / "x.srt").string()));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "could not write the subtitles: No such file or directory");

    a = testing::call(app.dispatcher, "render_subtitles", R"({"scenes":null,"path":"x"})");
    EXPECT_EQ(a.text, "invalid args `scenes` for command `render_subtitles`: invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace lumarro::subtitles
