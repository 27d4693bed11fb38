// The single-answer writers: for each, the attempts table (scripted outcomes
// of attempts 1-3 and what the command answers), one golden user message
// built from the request, and the answer reading that matters most.

#include <gtest/gtest.h>

#include "ass/golden.hpp"
#include "direction/heading_writer.hpp"
#include "direction/hook_writer.hpp"
#include "direction/rules_prompt.hpp"
#include "direction/screen_text.hpp"
#include "direction/shot_revision.hpp"
#include "direction/whiteboard.hpp"
#include "scripted_chat.hpp"

namespace lumarro::direction {
namespace {

using testing::expect_golden;
using testing::refusal;
using testing::reply;
using testing::ScriptedChat;

// One outcome of an attempt.
enum class Outcome { Good, Unusable, Cut, Failed, Spent, Refused };

struct AttemptRow {
    std::vector<Outcome> script;
    std::string answer;  // "good", "none" or the error text
    size_t calls;
};

// The same policy for every single-answer writer.
const std::vector<AttemptRow> kAttemptTable = {
    {{Outcome::Good}, "good", 1},
    {{Outcome::Spent}, "no credit", 1},
    {{Outcome::Refused}, "refused", 1},
    {{Outcome::Failed, Outcome::Failed, Outcome::Good}, "good", 3},
    {{Outcome::Failed, Outcome::Failed, Outcome::Failed}, "busy 3", 3},
    {{Outcome::Unusable, Outcome::Cut, Outcome::Unusable}, "none", 3},
    {{Outcome::Cut, Outcome::Good}, "good", 2},
    {{Outcome::Unusable, Outcome::Failed, Outcome::Failed}, "busy 3", 3},
    {{Outcome::Failed, Outcome::Spent}, "no credit", 2},
};

// Runs the table against one writer: `good` and `unusable` are answer texts,
// `good_result` and `none_result` what the writer then answers.
template <class Run>
void check_attempts(const std::string& good, const std::string& unusable, const std::string& good_result,
                    const std::string& none_result, float first, float later, Run run) {
    // The rows fix the policy: three attempts at most, stopping early at a usable answer, a spent
    // key or a refusal. When the attempts run out, a row ending in failures reports the last one's
    // text, even after an unusable answer; the row of unusable and cut answers gives the writer's
    // own empty result.
    for (const auto& row : kAttemptTable) {
        SCOPED_TRACE(row.calls);
        size_t n = 0;
        auto chat = std::make_shared<ScriptedChat>([&](const testing::ChatCall&) {
            Outcome o = row.script.at(n++);
            switch (o) {
                case Outcome::Good:
                    return reply(good);
                case Outcome::Unusable:
                    return reply(unusable);
                case Outcome::Cut:
                    // The lambda has no declared return type, so its returns must agree on one;
                    // hence the result type spelled out here. The text is the good answer, and the
                    // cut mark alone makes it unusable.
                    return providers::LlmResult<providers::ChatReply>(providers::ChatReply{good, {}, true});
                case Outcome::Failed:
                    // n has already moved on, so the third attempt fails with "busy 3", which
                    // shows that the last failure is the one reported.
                    return refusal("busy " + std::to_string(n));
                case Outcome::Spent:
                    return refusal("no credit", true);
                case Outcome::Refused:
                    return refusal("refused", false, false, true);
            }
            return reply(good);
        });
        Result<json::Out> result = run(*chat);
        const std::string expected = row.answer == "good"   ? good_result
                                     : row.answer == "none" ? none_result
                                                            : row.answer;
        // A writer may answer "none" with a value such as [] or with an error text, so expected is
        // held against whichever came back.
        if (result)
            EXPECT_EQ(result->dump(), expected);
        else
            EXPECT_EQ(result.error(), expected);
        auto calls = chat->calls();
        ASSERT_EQ(calls.size(), row.calls);
        EXPECT_EQ(calls[0].temperature, first);
        if (calls.size() > 1) {
            EXPECT_EQ(calls[1].temperature, later);
        }
    }
}

std::string user_of(const std::vector<providers::ChatMessage>& messages) {
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, "system");
    EXPECT_EQ(messages[1].role, "user");
    return messages[1].content;
}

// ---- screen text -----------------------------------------------------------

ScreenTextRequest screen_request() {
    return {"ollama", "m", "translate", " Hindi ", "captions", {"Hello there", "Caf\u00e9 \"quoted\" line"}};
}

TEST(ScreenText, AttemptsGoldenAndBudget) {
    const auto request = screen_request();
    expect_golden(user_of(screen_text_messages(request)), "direction/screen_text_user.txt");
    // The answer sits in a fenced block with text after it and is still read. Its first line is
    // trimmed and the number becomes null, which keeps the list as long as the request's two
    // lines. One line for two is unusable, and when the attempts run out this writer returns an
    // error, not an empty list.
    check_attempts(R"(```json
{"lines": ["  namaste ", 3]} trailing)",
                   R"({"lines": ["one"]})", R"(["namaste",null])",
                   "The language model did not return the lines it was asked to convert.", 0.2f, 0.1f,
                   [&](providers::ChatClient& chat) { return convert_screen_text(request, chat); });

    // 8 a line, 2 a character and 200 on top, held between 400 and 8000. Three lines with 40
    // characters come to 24 + 80 + 200 = 304, raised to 400; ten of 50 come to 80 + 1000 + 200 =
    // 1280.
    EXPECT_EQ(screen_text_budget({"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbb", "cccccccccc"}), 400u);
    EXPECT_EQ(screen_text_budget(std::vector<std::string>(10, std::string(50, 'x'))), 1280u);
    EXPECT_EQ(screen_text_budget(std::vector<std::string>(1000, std::string(50, 'x'))), 8000u);
    // Characters, not bytes: ten three-byte characters count ten.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\u20ac";
    // 200 characters in 600 bytes: counting bytes would give 1408 and not 608.
    EXPECT_EQ(screen_text_budget({wide}), 8 + 400 + 200u);

    auto roman = request;
    roman.mode = "roman";
    roman.kind = "caption";
    auto text = user_of(screen_text_messages(roman));
    EXPECT_TRUE(
        text.starts_with("These are short headings, labels, list items and notes drawn on screen, one per "
                         "line.\n\nWrite each line in English (Latin) letters"));
    auto blank_target = request;
    // The mode is compared exactly: Roman with a capital falls through to translation, and a blank
    // target then means English.
    blank_target.mode = "Roman";
    blank_target.target = "  ";
    EXPECT_NE(
        user_of(screen_text_messages(blank_target)).find("Translate each line into English, written in English's"),
        std::string::npos);
    ScriptedChat never([](const testing::ChatCall&) { return reply("{}"); });
    auto empty = request;
    empty.items.clear();
    EXPECT_EQ(convert_screen_text(empty, never)->dump(), "[]");
    EXPECT_EQ(never.count(), 0u);
}

// ---- whiteboard brief and plan ---------------------------------------------

TEST(WhiteboardBrief, AttemptsGoldenAndComposition) {
    const WhiteboardBriefRequest request{"ollama", "m", "\n\n  The canal opened in 1869.\nTrade grew.  \n"};
    expect_golden(user_of(whiteboard_brief_messages(request)), "direction/whiteboard_brief_user.txt");
    const std::string good = R"({"idea": "  Trade follows water. ", "figures": ["1869", "", 7, " 12 ships "],
                                 "world": 5, "terms": ["canal = dug waterway"]})";
    // Blank and non-text figures are dropped, and a world that is not text leaves its line empty.
    // The idea is what the brief cannot do without: with a blank one the answer is unusable even
    // though it has a world, and the result is an empty string.
    check_attempts(good, R"({"idea": "   ", "world": "x"})",
                   json::Out("World of the video: \nWhat words mean here: canal = dug waterway\nThe one idea: Trade "
                             "follows water.\nVisual thread: \nFigures to write: 1869; 12 ships")
                       .dump(),
                   R"("")", 0.4f, 0.4f, [&](providers::ChatClient& chat) -> Result<json::Out> {
                       auto brief = LUM_TRY(whiteboard_brief(request, chat));
                       return json::Out(brief);
                   });
}

TEST(WhiteboardPlan, AttemptsGoldenAndElements) {
    WhiteboardPlanRequest request;
    request.provider = "ollama";
    request.model = "m";
    request.boards = {{"The canal opened in 1869 and trade grew fast.", {}},
                      {"\u041c\u043e\u0441\u043a\u0432\u0430", {}}};
    request.brief = "B";
    request.drawn = {"ship", "map"};
    request.icons = {"ship", "anchor"};
    request.after = " next ";
    expect_golden(user_of(whiteboard_plan_messages(request)), "direction/whiteboard_plan_user.txt");

    // What survives on board 1 is words 0, 5, 6 and 7. Word must be a whole number from 0, so 3.0,
    // -1 and "3" are dropped, as is a picture without a prompt. The kind is trimmed and
    // lower-cased. A share given as text is left out, but its element stays. Elements that are not
    // a list leave board 2 empty, and the third board is cut off because two were asked for.
    const std::string good = R"({"boards": [{"elements": [
        {"word": 0, "kind": " Picture ", "prompt": " a ship in a canal "},
        {"word": 3.0, "kind": "text", "text": "1869"},
        {"word": -1, "kind": "text", "text": "x"},
        {"word": "3", "kind": "text", "text": "x"},
        {"word": 4, "kind": "picture"},
        {"word": 5, "kind": "text", "text": "1869", "icon": "anchor", "share": true},
        {"word": 6, "kind": "shape", "shape": "arrow", "share": "true"},
        {"word": 7, "kind": "chart", "chart": {"kind": "bar", "points": [{"label": "a", "value": 1}, {"label": "b", "value": 2}]}}
    ]}, {"elements": "none"}, {"elements": [{"word": 0, "kind": "icon", "icon": "ship"}]}]})";
    // The full plan is kept aside for the checks below, and the table sees an empty text in its
    // place. A plan with both boards empty goes through as it is, being what unusable answers end
    // in.
    Result<json::Out> first;
    check_attempts(good, R"({"boards": [{"elements": [{"word": 1, "kind": "blob", "text": "x"}]}]})", R"("")",
                   "[[],[]]", 0.5f, 0.3f, [&](providers::ChatClient& chat) -> Result<json::Out> {
                       auto r = whiteboard_plan(request, chat);
                       if (r && r->dump() != "[[],[]]") {
                           first = r;
                           return json::Out("");
                       }
                       return r;
                   });
    ASSERT_TRUE(first);
    const json::Out& plan = *first;
    ASSERT_EQ(plan.size(), 2u);
    ASSERT_EQ(plan[0].size(), 4u);
    EXPECT_EQ(plan[0][0].dump(), R"({"word":0,"kind":"picture","prompt":"a ship in a canal"})");
    EXPECT_EQ(plan[0][1].dump(), R"({"word":5,"kind":"text","text":"1869","icon":"anchor","share":true})");
    EXPECT_EQ(plan[0][2].dump(), R"({"word":6,"kind":"shape","shape":"arrow"})");
    EXPECT_EQ(plan[0][3]["kind"], "chart");
    EXPECT_TRUE(plan[0][3].contains("chart"));
    EXPECT_EQ(plan[1].dump(), "[]");

    // Pictures and things per board length; the answer budget.
    struct Case {
        size_t words, pictures, things;
    };
    // The rows fit one thing per five words, rounded down but at least one: 12 words give 2 and 30
    // give 6. Pictures level off at four, so 100 words get no more than 30.
    for (const Case& c : std::vector<Case>{{0, 1, 1}, {4, 1, 1}, {12, 2, 2}, {30, 4, 6}, {100, 4, 20}}) {
        std::string narration;
        for (size_t i = 0; i < c.words; ++i) narration += "w ";
        EXPECT_TRUE(board_text(3, {narration, {}})
                        .starts_with("Board 3 (" + std::to_string(c.words) + " words, " + std::to_string(c.pictures) +
                                     " pictures, about " + std::to_string(c.things) + " things in all):\n"));
    }
    std::vector<uint32_t> budgets;
    // 420 a board plus 512, up to 16000: 36 boards give 15632, 37 would give 16052.
    for (size_t boards : {3, 36, 37}) {
        WhiteboardPlanRequest r{"ollama", "m", std::vector<WhiteboardBoardInput>(boards, {"a b", {}}), "", {}, {},
                                "",       ""};
        ScriptedChat chat([](const testing::ChatCall&) {
            return reply(R"({"boards":[{"elements":[{"word":0,"kind":"text","text":"a"}]}]})");
        });
        ASSERT_TRUE(whiteboard_plan(r, chat));
        budgets.push_back(chat.calls()[0].max_tokens);
    }
    EXPECT_EQ(budgets, (std::vector<uint32_t>{1772, 15632, 16000}));
    // The language note: scripts from U+0250 up, never accented Latin.
    for (auto [text, note] : std::vector<std::pair<std::string, bool>>{
             {"\u0391\u03b8\u03ae\u03bd\u03b1", true},
             {"Vi\u1ec7t Nam", true},
             {"\u0645\u0635\u0631", true},
             {"Cr\u00e8me br\u00fbl\u00e9e, \u0141\u00f3d\u017a, \u0130stanbul", false},
             {"123 \u2014 !", false}}) {
        // One letter is enough: U+1EC7 brings the note for an otherwise Latin name, while U+0141
        // and U+0130 lie below U+0250 and do not. The dash U+2014 lies above it but is not a
        // letter.
        WhiteboardPlanRequest r{"ollama", "m", {{text, {}}}, "", {}, {}, "", ""};
        EXPECT_EQ(
            user_of(whiteboard_plan_messages(r)).find("These boards are not spoken in English.") != std::string::npos,
            note)
            << text;
    }
}

// ---- headings --------------------------------------------------------------

HeadingRequest heading_request() {
    HeadingRequest r;
    r.provider = "ollama";
    r.model = "m";
    r.style = "Bold ";
    r.styleHint = "big words";
    // The number in a slot is its limit in words: six for the heading, three for the kicker below.
    r.text = {"Heading", 6};
    r.kicker = HeadingSlot{"LABEL", 3};
    r.shotWords = "  left the harbour ";
    r.narration = " The ship left the harbour at dawn. ";
    r.before = " It was dawn. ";
    r.after = "   ";
    r.avoid = {"The ship", " at dawn "};
    return r;
}

TEST(HeadingWriter, AttemptsGoldenAndChoices) {
    const auto request = heading_request();
    expect_golden(user_of(heading_messages(request)), "direction/heading_user.txt");
    // Three of the seven come through. "the SHIP" is on the avoid list, case ignored; "LEFT THE
    // HARBOUR" repeats the entry before it; the dots leave no text; the fifth has seven words
    // against a limit of six. A kicker of four words is dropped while its heading stays, and
    // closing punctuation is stripped.
    const std::string good = R"({"headings": [
        {"text": "the SHIP", "kicker": "At dawn"},
        {"text": "Left the harbour.;", "kicker": "one two three four", "sub": "ignored"},
        {"text": "LEFT THE HARBOUR"},
        {"text": "..."},
        {"text": "The ship left the harbour at dawn"},
        {"text": "harbour at dawn", "kicker": "Dawn"},
        {"text": "ship left"}]})";
    check_attempts(good, R"({"headings": "The ship left"})",
                   R"([{"text":"Left the harbour"},{"text":"harbour at dawn","kicker":"Dawn"},{"text":"ship left"}])",
                   "[]", 0.6f, 0.3f, [&](providers::ChatClient& chat) { return write_heading(request, chat); });

    // A single object stands for one candidate; a blank narration asks nothing.
    ScriptedChat single([](const testing::ChatCall&) { return reply(R"({"text": "The harbour", "kicker": "x"})"); });
    auto plain = request;
    // Without a kicker slot the prompt does not ask for one, and a kicker the model sends anyway
    // is ignored.
    plain.kicker.reset();
    EXPECT_EQ(write_heading(plain, single)->dump(), R"([{"text":"The harbour"}])");
    EXPECT_EQ(user_of(heading_messages(plain)).find("- \"kicker\""), std::string::npos);
    plain.narration = " \n ";
    EXPECT_EQ(write_heading(plain, single)->dump(), "[]");
    EXPECT_EQ(single.count(), 1u);
}

// ---- hooks -----------------------------------------------------------------

TEST(HookWriter, AttemptsGoldenAndReading) {
    HookRequest request{"ollama", "m", "  In 1912 the ship sank in two hours. ", {"glitch", "question"}, "16:9"};
    expect_golden(user_of(hook_messages(request)), "direction/hook_user.txt");
    // A punch of 70 characters is cut to 60. Question with a capital is not a style on offer, so
    // the first offered one, glitch, is used. In the unusable answer hook is plain text, and the
    // punch beside it is not picked up.
    const std::string seventy(70, 'p');
    check_attempts(
        R"({"hook": {"style": "Question", "lead": " In 1912 ", "punch": ")" + seventy + R"(", "sub": "  "}})",
        R"({"hook": "sank", "punch": "x"})",
        R"({"style":"glitch","lead":"In 1912","punch":")" + std::string(60, 'p') + R"("})", "null", 0.7f, 0.4f,
        [&](providers::ChatClient& chat) { return write_hook(request, chat); });

    struct Case {
        std::vector<std::string> styles;
        std::string answer;
        std::string hook;
    };
    // An answer without the hook wrapper is read as the hook itself. With no styles requested, an
    // unknown one becomes statement. Blank beats are dropped, three are kept, and the last of them
    // fills a missing punch. A style outside the requested list gives way to the list's first. The
    // result is null when the list holds no known style, or when the answer has neither punch nor
    // beats.
    const std::vector<Case> cases = {
        {{},
         R"({"style": "number", "punch": "13 DAYS", "sub": "left"})",
         R"({"style":"number","lead":"","punch":"13 DAYS","sub":"left"})"},
        {{},
         R"({"style": "Question", "beats": ["a", " ", "b", "c", "d"]})",
         R"({"style":"statement","lead":"","punch":"c","beats":["a","b","c"]})"},
        {{"focus", "number"}, R"({"style": "question", "punch": "x"})", R"({"style":"focus","lead":"","punch":"x"})"},
        {{"focus", "number"}, R"({"style": "number", "punch": "x"})", R"({"style":"number","lead":"","punch":"x"})"},
        {{"nothing"}, R"({"style": "number", "punch": "x"})", "null"},
        {{}, R"({"style": "number", "lead": "x"})", "null"},
    };
    for (const auto& c : cases) {
        ScriptedChat chat([&](const testing::ChatCall&) { return reply(c.answer); });
        HookRequest r{"ollama", "m", "Opening line.", c.styles, "9:16"};
        EXPECT_EQ(write_hook(r, chat)->dump(), c.hook) << c.answer;
    }
    // An empty list of styles is not an empty offer: known styles such as statement and rapid-fire
    // are described. The trailing space in the aspect is enough to get the vertical wording.
    HookRequest all{"ollama", "m", "x", {}, "16:9 "};
    auto text = user_of(hook_messages(all));
    EXPECT_NE(text.find("This is a short vertical video: prefer a hard, fast hook."), std::string::npos);
    EXPECT_NE(text.find("- \"statement\": a stakes"), std::string::npos);
    EXPECT_NE(text.find("- \"rapid-fire\": three short"), std::string::npos);
}

// ---- shot revision ---------------------------------------------------------

ReviseRequest revise_request() {
    ReviseRequest r;
    r.provider = "ollama";
    r.model = "m";
    r.imageStyle = " Ink wash ";
    r.bible = R"({"locations": [{"id": "L1"}, {"id": "L2"}]})";
    r.cast = {{"Ada", "grey coat"}, {"  ", "nobody"}};
    r.items = {{"stock-video", "cheered", " The crowd cheered. ", {" crowd", " stadium \"q\" "}},
               {"Stock-Image", " quiet room", "A quiet room.", {}}};
    return r;
}

TEST(ShotRevision, AttemptsGoldenAndEntries) {
    const auto request = revise_request();
    auto messages = revision_messages(request);
    expect_golden(user_of(messages), "direction/revise_user.txt");
    EXPECT_TRUE(messages[0].content.ends_with("\n\nSTORY BIBLE:\n" + *request.bible));
    // The first visual is shortened to a query; the second, whose kind is written Stock-Image,
    // stays whole apart from its padding. L9 is not a place in the bible and is dropped while its
    // visual stays, and the third entry has no shot to belong to. Results stay parallel to the
    // shots, so an unusable answer gives one null for each.
    check_attempts(
        R"({"shots": [{"visual": "A huge roaring crowd, waving red flags, at night", "loc": "L2"},
                      {"visual": " A dusty, quiet room with one chair ", "loc": "L9"}, {"visual": "extra"}]})",
        R"({"shots": "none"})",
        R"([{"visualPrompt":"huge roaring crowd","loc":"L2"},{"visualPrompt":"A dusty, quiet room with one chair"}])",
        "[null,null]", 0.8f, 0.5f, [&](providers::ChatClient& chat) { return revise_shots(request, chat); });

    // A blank visual and a missing entry both come out as null.
    ScriptedChat fewer([](const testing::ChatCall&) { return reply(R"({"shots": [{"visual": "  "}]})"); });
    EXPECT_EQ(revise_shots(request, fewer)->dump(), "[null,null]");
    auto no_bible = request;
    // Without a bible the system message is the director's brief alone, and the shape asked for
    // has no loc, as there are no ids to choose from.
    no_bible.bible.reset();
    no_bible.imageStyle = "  ";
    auto plain = revision_messages(no_bible);
    EXPECT_EQ(plain[0].content, std::string(director_brief()));
    EXPECT_NE(plain[1].content.find("}]}"), std::string::npos);
    EXPECT_EQ(plain[1].content.find("\"loc\"?"), std::string::npos);
    EXPECT_EQ(plain[1].content.find("The video's look"), std::string::npos);

    // The budget grows by 90 a shot up to 16000; no shots, no request.
    for (auto [n, budget] : std::vector<std::pair<size_t, uint32_t>>{{10, 1412}, {200, 16000}}) {
        // 10 shots come to 900 + 512 = 1412; 200 would come to 18512 and stop at the cap.
        auto many = no_bible;
        many.items.assign(n, {"ai-image", "w", "n", {}});
        ScriptedChat chat([](const testing::ChatCall&) { return reply(R"({"shots": []})"); });
        ASSERT_TRUE(revise_shots(many, chat));
        EXPECT_EQ(chat.calls()[0].max_tokens, budget);
    }
    auto none = no_bible;
    none.items.clear();
    EXPECT_EQ(revise_shots(none, fewer)->dump(), "[]");
}

}  // namespace
}  // namespace lumarro::direction
