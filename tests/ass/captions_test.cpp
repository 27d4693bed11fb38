#include "ass/captions.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "ass/golden.hpp"
#include "ass/highlight.hpp"
#include "ass/text.hpp"

namespace lumarro::ass {
namespace {

using testing::caption_request;
using testing::scene;
using testing::word;

std::vector<std::string> dialogues(const std::string& script) {
    std::vector<std::string> out;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Dialogue:", 0) == 0) out.push_back(line);
    return out;
}

std::string style_line(const std::string& script) {
    auto at = script.find("Style: Default,");
    return script.substr(at, script.find('\n', at) - at);
}

TEST(AssCaptions, Colours) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#ff8800", "&H000088FF"},  {"#FF880080", "&H800088FF"}, {"#abc", "&H00FFFFFF"},   {"#ff00", "&H00FFFFFF"},
        {" #ff0000", "&H00FFFFFF"}, {" Purple ", "&H00FF5C7C"},  {"violet", "&H00FF5C7C"}, {"RED", "&H000000FF"},
        {"yellow", "&H0000FFFF"},   {"black", "&H00000000"},     {"teal", "&H00FFFFFF"},   {"#12,4,6", "&H00FFFFFF"},
        {"#1234\n6", "&H00FFFFFF"}, {"#éé1234", "&H00FFFFFF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ass_colour(in), out) << in;
}

TEST(AssCaptions, Timestamps) {
    EXPECT_EQ(ass_timestamp(3723.456), "1:02:03.46");
    EXPECT_EQ(ass_timestamp(-5), "0:00:00.00");
    EXPECT_EQ(ass_timestamp(std::nan("")), "0:00:00.00");
    EXPECT_EQ(ass_timestamp(0.005), "0:00:00.01");
    EXPECT_EQ(ass_timestamp(360000), "100:00:00.00");
}

TEST(AssCaptions, PlayResolution) {
    const std::vector<std::tuple<uint32_t, uint32_t, uint64_t, uint64_t>> cases = {
        {1920, 1080, 1920, 1080}, {1080, 1920, 1080, 1920}, {1080, 1080, 1080, 1080}, {1280, 720, 1920, 1080},
        {720, 1280, 1080, 1920},  {0, 0, 1, 1080},          {640, 0, 640, 1080},
    };
    for (const auto& [w, h, x, y] : cases) {
        auto r = play_res(w, h);
        EXPECT_EQ(r.x, x) << w << "x" << h;
        EXPECT_EQ(r.y, y) << w << "x" << h;
    }
}

TEST(AssCaptions, StyleLineFontPositionAndColours) {
    auto req = caption_request(1920, 1080);
    req.caption.font = "  ";
    req.caption.position = "TOP";
    EXPECT_EQ(style_line(build_ass_captions(req, nullptr)),
              "Style: Default,Arial,60,&H00FFFFFF,&H000000FF,&H00000000,&H64000000,1,0,0,0,100,100,0,0,1,3,1,8,40,40,"
              "60,1");
    req.caption.font = " My Font ";
    req.caption.position = " top";
    req.caption.animation = "karaoke";
    EXPECT_EQ(style_line(build_ass_captions(req, nullptr)),
              "Style: Default, My Font ,60,&H0000CCFF,&H00FFFFFF,&H00000000,&H64000000,1,0,0,0,100,100,0,0,1,3,1,2,40,"
              "40,90,1");
    req.caption.position = "Center";
    // A comma or a line break in the family would shift or end the style line.
    req.caption.font = "Evil, Font\n[Events]";
    EXPECT_EQ(style_line(build_ass_captions(req, nullptr)),
              "Style: Default,Evil  Font [Events],60,&H0000CCFF,&H00FFFFFF,&H00000000,&H64000000,1,0,0,0,100,100,0,0,1,"
              "3,1,5,40,40,0,1");
}

TEST(AssCaptions, GroupingByPunctuationAndCount) {
    auto req = caption_request(1920, 1080);
    req.caption.words_per_caption = 0;
    req.scenes = {scene(10000, {word("Hello,", 0, 300), word("world. ", 300, 600), word("Next", 700, 900),
                                word("wait\u2026", 1000, 1100), word("“so.”", 1200, 1300), word("   ", 1300, 1400),
                                word("end!", 1400, 1500)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], "Dialogue: 0,0:00:00.00,0:00:00.60,Default,,0,0,0,,Hello, world.");
    EXPECT_EQ(d[1], "Dialogue: 0,0:00:00.70,0:00:01.50,Default,,0,0,0,,Next wait\u2026 “so.” end!");

    req.caption.words_per_caption = 3;
    std::vector<render::WordTiming> seven;
    for (int i = 0; i < 7; ++i) seven.push_back(word("w" + std::to_string(i), i * 100, i * 100 + 90));
    req.scenes = {scene(1000, seven), scene(4000, {word("second", 500, 900)})};
    d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[2], "Dialogue: 0,0:00:00.60,0:00:00.70,Default,,0,0,0,,w6");
    EXPECT_EQ(d[3], "Dialogue: 0,0:00:01.50,0:00:01.90,Default,,0,0,0,,second");
}

TEST(AssCaptions, TimingFittingAndDropping) {
    auto req = caption_request(1920, 1080);
    req.caption.words_per_caption = 1;
    // A one-word caption of 50 ms lasts 100 ms, or up to the next caption.
    req.scenes = {scene(10000, {word("a", 2000, 2050), word("b", 3000, 3100)})};
    EXPECT_EQ(dialogues(build_ass_captions(req, nullptr))[0], "Dialogue: 0,0:00:02.00,0:00:02.10,Default,,0,0,0,,a");
    req.scenes = {scene(10000, {word("a", 2000, 2050), word("b", 2080, 3100)})};
    EXPECT_EQ(dialogues(build_ass_captions(req, nullptr))[0], "Dialogue: 0,0:00:02.00,0:00:02.08,Default,,0,0,0,,a");
    // A caption starting together with a later one is dropped.
    req.scenes = {scene(10000, {word("a", 2000, 2050), word("b", 2000, 3100)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], "Dialogue: 0,0:00:02.00,0:00:03.10,Default,,0,0,0,,b");
    // Words running past their scene are scaled into it.
    auto fitted = fit_words_to_scene({word("a", 1000, 3000), word("b", 3000, 4000)}, 2000);
    EXPECT_EQ(fitted[0].start_ms, 500u);
    EXPECT_EQ(fitted[0].end_ms, 1500u);
    EXPECT_EQ(fitted[1].end_ms, 2000u);
    EXPECT_EQ(fit_words_to_scene({word("a", 1000, 3000)}, 0)[0].end_ms, 3000u);
}

TEST(AssCaptions, WordsAreEscapedAndKeptOnOneLine) {
    auto req = caption_request(1920, 1080);
    req.scenes = {scene(5000, {word(" {\\b1}x ", 0, 100), word("two\r\nlines", 100, 200),
                               word("Dialogue: 0,0:00:00.00,9:00:00.00,Default,,0,0,0,,own\n[Events]", 200, 300)})};
    std::string script = build_ass_captions(req, nullptr);
    auto d = dialogues(script);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0],
              "Dialogue: 0,0:00:00.00,0:00:00.30,Default,,0,0,0,,\\{\\\u2060b1\\}x two lines Dialogue: "
              "0,0:00:00.00,9:00:00.00,Default,,0,0,0,,own [Events]");
    // Exactly one events section, one line per event.
    EXPECT_EQ(script.find("\n[Events]\n"), script.rfind("\n[Events]"));
}

// The text libass shows for a Dialogue text without override blocks: "\N"
// breaks the line, "\n" is a space, "\h" a hard space, "\{" and "\}" are
// braces; any other backslash is shown as it is. The word joiner is invisible.
std::string shown_by_libass(const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            char n = t[i + 1];
            if (n == 'N' || n == 'n' || n == 'h' || n == '{' || n == '}') {
                out += n == 'N' ? "<break>" : n == 'n' ? " " : n == 'h' ? "<hard space>" : std::string(1, n);
                ++i;
                continue;
            }
        }
        if (t.compare(i, 3, "\u2060") == 0) {
            i += 2;
            continue;
        }
        out += t[i];
    }
    return out;
}

TEST(AssCaptions, BackslashesInWordsAreShownAsWritten) {
    for (std::string w : {"C:\\Notes", "a\\b", "x\\h", "\\\\N", "\\{b1}", "\\\\", "end\\"})
        EXPECT_EQ(shown_by_libass(escape_ass_text(w)), w) << w;
    auto req = caption_request(1920, 1080);
    req.scenes = {scene(5000, {word("C:\\Notes", 0, 100)})};
    EXPECT_EQ(shown_by_libass(dialogues(build_ass_captions(req, nullptr))[0]),
              "Dialogue: 0,0:00:00.00,0:00:00.10,Default,,0,0,0,,C:\\Notes");
}

// libass wraps a left-to-right caption only at spaces: a word wider than the
// line (Chinese or Japanese written without spaces, a very long word) would
// run off both sides of the frame, so such a word is broken into lines.
TEST(AssCaptions, WordsWiderThanTheLineAreBroken) {
    auto req = caption_request(1920, 1080);  // lines of 1840 units
    req.caption.size = 64;
    const std::string han = "这是一个很长的中文句子没有空格看看字幕会不会自动换行还是会超出画面的边界";  // 36
    req.scenes = {scene(5000, {word("Hi", 0, 100), word(han, 100, 2000)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 1u);
    std::string text = d[0].substr(d[0].find("Default,,0,0,0,,") + 16);
    ASSERT_TRUE(text.starts_with("Hi ")) << text;
    // 28 characters of 64 units fit a line; the rest goes on the next.
    EXPECT_EQ(text, "Hi " + han.substr(0, 28 * 3) + "\\N" + han.substr(28 * 3)) << text;

    // With the word highlighted the break stays inside the tags.
    req.caption.highlight_current_word = true;
    d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NE(d[1].find(han.substr(0, 28 * 3) + "\\N" + han.substr(28 * 3) + "{"), std::string::npos) << d[1];

    // Words that fit are left as they are.
    req.caption.highlight_current_word = false;
    req.scenes = {scene(5000, {word("Hi", 0, 100), word(han.substr(0, 20 * 3), 100, 2000)})};
    EXPECT_EQ(dialogues(build_ass_captions(req, nullptr))[0].find("\\N"), std::string::npos);

    // In a right-to-left caption the long word has lines of its own, its
    // first piece first.
    std::string long_he;
    for (int i = 0; i < 12; ++i) long_he += "אבגדה";  // 60 letters of 0.7 em: 41 fit
    req.caption.animation = "karaoke";
    req.scenes = {scene(5000, {word("שלום", 0, 100), word(long_he, 100, 2000), word("עולם", 2000, 2500)})};
    d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 1u);
    text = d[0].substr(d[0].find("Default,,0,0,0,,") + 16);
    const std::string first = long_he.substr(0, 41 * 2), rest = long_he.substr(41 * 2);
    EXPECT_TRUE(
        text.starts_with("{\\q2}{\\kt0\\kf10}שלום\\N{\\kt10\\kf190}" + first + "\\N" + rest + "\\N{\\kt200\\kf50}עולם"))
        << text;
}

TEST(AssCaptions, RightToLeftDetection) {
    EXPECT_TRUE(text::text_is_rtl("שלום עולם"));
    EXPECT_TRUE(text::text_is_rtl("مرحبا بالعالم ok"));
    EXPECT_FALSE(text::text_is_rtl("hello שלום"));
    EXPECT_FALSE(text::text_is_rtl(""));
    EXPECT_FALSE(text::text_is_rtl("123 ..."));
    EXPECT_TRUE(caption_is_rtl(" RTL ", "hello"));
    EXPECT_FALSE(caption_is_rtl("ltr", "שלום"));
    EXPECT_TRUE(caption_is_rtl("sideways", "שלום"));
}

TEST(AssCaptions, RightToLeftLayoutByEstimate) {
    // Size 60 without a font: 33 units a character and a gap, lines of at most 1000.
    WidthSource est{nullptr, 60};
    std::vector<std::string> plain;
    for (int i = 0; i < 4; ++i) plain.push_back(std::string(10 * 2, '\0'));
    plain = {"אבגדהוזחטי", "אבגדהוזחטי", "אבגדהוזחטי", "אבג"};  // 330 each, then 99
    // 330 + 33 + 330 = 693; + 33 + 330 = 1056 > 1000 opens a second line.
    EXPECT_EQ(layout_caption_text(plain, plain, true, est, 1000), "{\\q2}אבגדהוזחטי אבגדהוזחטי\\Nאבגדהוזחטי אבג");
    // Tagged words are runs of their own and change places; untagged runs stay in order.
    std::vector<std::string> tokens = {"[a]", "b", "c", "[d]"};
    std::vector<std::string> words = {"a", "b", "c", "d"};
    EXPECT_EQ(layout_caption_text(tokens, words, true, est, 1000), "{\\q2}[d] b c [a]");
    EXPECT_EQ(layout_caption_text(tokens, words, false, est, 1000), "[a] b c [d]");
}

TEST(AssCaptions, RightToLeftLayoutWithFontWidths) {
    auto m = load_caption_metrics(testing::dejavu_bold(), 60);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->units_per_em, 2048);
    ASSERT_TRUE(m->advances.count(U'א'));
    EXPECT_EQ(m->default_advance, m->advances.at(U'0'));
    EXPECT_FALSE(load_caption_metrics("/nonexistent.ttf", 60));

    // Narrow letters fit more words on a line than the estimate allows.
    WidthSource font{&*m, 60};
    WidthSource est{nullptr, 60};
    std::vector<std::string> words(6, "ייייי");
    EXPECT_EQ(layout_caption_text(words, words, true, font, 700).find("\\N"), std::string::npos);
    EXPECT_NE(layout_caption_text(words, words, true, est, 700).find("\\N"), std::string::npos);
}

TEST(AssCaptions, HighlightPiecesOfTheEvents) {
    StyleValues s;
    s.res = {1080, 1920};
    s.alignment = 2;
    s.margin_v = 90;
    EXPECT_EQ(slide_tag(s, 400), "{\\an2\\move(540,1888,540,1830,0,150)}");
    EXPECT_EQ(slide_tag(s, 20), "{\\an2\\move(540,1888,540,1830,0,30)}");
    s.res = {1920, 1080};
    s.alignment = 8;
    s.margin_v = 60;
    EXPECT_EQ(slide_tag(s, 100), "{\\an8\\move(960,92,960,60,0,100)}");
    s.alignment = 5;
    s.margin_v = 0;
    s.res = {1081, 1080};  // 540.5 rounds to the even neighbour
    EXPECT_EQ(slide_tag(s, 100), "{\\an5\\move(540,572,540,540,0,100)}");
    const std::vector<std::pair<int64_t, int64_t>> peaks = {{300, 80}, {100, 40}, {20, 15}, {10, 10}, {1, 1}};
    for (const auto& [d, p] : peaks) EXPECT_EQ(pop_peak_ms(d), p) << d;
}

TEST(AssCaptions, PerWordEventTimes) {
    auto req = caption_request(1920, 1080);
    req.caption.animation = "pop";
    req.caption.words_per_caption = 0;
    // Two words with the same start give the first an event of 0.01 s; the
    // last word's event runs to the caption's end.
    req.scenes = {
        scene(10000, {word("a", 1000, 1100), word("b", 1300, 1400), word("b2", 1300, 1500), word("c.", 1600, 2000)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].substr(0, 34), "Dialogue: 0,0:00:01.00,0:00:01.30,");
    EXPECT_EQ(d[1].substr(0, 34), "Dialogue: 0,0:00:01.30,0:00:01.31,");
    EXPECT_EQ(d[2].substr(0, 34), "Dialogue: 0,0:00:01.30,0:00:01.60,");
    EXPECT_EQ(d[3].substr(0, 34), "Dialogue: 0,0:00:01.60,0:00:02.00,");
    EXPECT_NE(d[1].find("\\t(0,10,\\fscx125\\fscy125)\\t(10,10,"), std::string::npos) << d[1];

    // "none" highlights only captions of more than one word.
    req.caption.animation = "none";
    req.caption.highlight_current_word = true;
    req.caption.words_per_caption = 3;
    req.scenes = {scene(10000, {word("a", 0, 100), word("b", 100, 200), word("c", 200, 300), word("d", 400, 500)})};
    d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], "Dialogue: 0,0:00:00.00,0:00:00.10,Default,,0,0,0,,{\\1c&H0000CCFF}a{\\1c&H00FFFFFF} b c");
    EXPECT_EQ(d[3], "Dialogue: 0,0:00:00.40,0:00:00.50,Default,,0,0,0,,d");
}

TEST(AssCaptions, KaraokeDurations) {
    auto req = caption_request(1920, 1080);
    req.caption.animation = "karaoke";
    req.caption.words_per_caption = 4;
    req.scenes = {scene(10000, {word("a", 0, 250), word("b", 250, 254), word("c", 300, 200), word("d", 400, 415)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], "Dialogue: 0,0:00:00.00,0:00:00.42,Default,,0,0,0,,{\\kf25}a {\\kf1}b {\\kf1}c {\\kf1}d");
}

// Whole scripts for the cases that matter, compared byte for byte.
TEST(AssCaptions, GoldenScripts) {
    {
        // Landscape, bottom, plain captions over two scenes; the second
        // scene's words run past it and are fitted.
        auto req = caption_request(1280, 720);
        req.scenes = {scene(4000, {word("The", 100, 400), word("quick", 400, 800), word("brown", 800, 1200),
                                   word("fox", 1300, 1700)}),
                      scene(2000, {word("jumps", 500, 1500), word("over.", 1500, 4000)})};
        testing::expect_golden(build_ass_captions(req, nullptr), "ass/plain_landscape.ass");
    }
    {
        // Portrait, top, boxed highlight with the pop, outline 0.
        auto req = caption_request(720, 1280);
        req.caption.position = "top";
        req.caption.outline_size = 0;
        req.caption.highlight_current_word = true;
        req.caption.highlight_style = "background";
        req.caption.animation = "pop";
        req.scenes = {scene(5000, {word("One", 0, 300), word("two", 300, 700), word("three", 900, 1500)})};
        testing::expect_golden(build_ass_captions(req, nullptr), "ass/pop_background_portrait.ass");
    }
    {
        // Ghost and slide-up with colour highlight, centred.
        auto req = caption_request(1920, 1080);
        req.caption.position = "center";
        req.caption.animation = "ghost";
        req.scenes = {scene(3000, {word("fade", 0, 400), word("in", 400, 600), word("slowly", 600, 1200)})};
        std::string ghost = build_ass_captions(req, nullptr);
        req.caption.animation = "slide_up";
        req.caption.highlight_current_word = true;
        testing::expect_golden(ghost + build_ass_captions(req, nullptr), "ass/ghost_and_slide.ass");
    }
    {
        // Right to left: karaoke words reversed with their own starts, and a
        // highlighted caption laid out by runs, measured with the font.
        auto req = caption_request(1080, 1920);
        req.caption.animation = "karaoke";
        req.caption.words_per_caption = 5;
        req.scenes = {scene(6000, {word("שלום", 0, 500), word("לכל", 500, 900), word("העולם", 900, 1600),
                                   word("הגדול", 1600, 2000), word("והיפה", 2000, 2600)})};
        auto m = load_caption_metrics(testing::dejavu_bold(), 60);
        ASSERT_TRUE(m);
        std::string karaoke = build_ass_captions(req, &*m);
        req.caption.animation = "none";
        req.caption.highlight_current_word = true;
        testing::expect_golden(karaoke + build_ass_captions(req, &*m), "ass/rtl_karaoke_and_highlight.ass");
    }
}

TEST(AssCaptions, LeftToRightKaraokeHasNoExplicitStarts) {
    auto req = caption_request(1920, 1080);
    req.caption.animation = "karaoke";
    req.scenes = {scene(3000, {word("one", 0, 500), word("two", 500, 900)})};
    auto d = dialogues(build_ass_captions(req, nullptr));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], "Dialogue: 0,0:00:00.00,0:00:00.90,Default,,0,0,0,,{\\kf50}one {\\kf40}two");
}

TEST(AssCaptions, WritesTheFile) {
    testing::TempDir dir;
    auto req = caption_request(1920, 1080);
    req.scenes = {scene(3000, {word("hi", 0, 500)})};
    auto path = write_ass_captions(dir / "captions.ass", req, testing::dejavu_bold());
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, (dir / "captions.ass").string());
    EXPECT_EQ(testing::read_file(*path), build_ass_captions(req, nullptr));
    auto bad = write_ass_captions(dir / "missing" / "captions.ass", req, std::nullopt);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "failed to write ass: No such file or directory");
}

}  // namespace
}  // namespace lumarro::ass
