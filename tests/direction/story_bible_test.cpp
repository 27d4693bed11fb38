// The story bible: the reading prompt (golden), the attempts of one bible
// request, chunked reading with its re-reads in smaller pieces, the merge
// (golden prompt, assembly, and which failures end the command), and the
// graphics pass.

#include <gtest/gtest.h>

#include <regex>

#include "ass/golden.hpp"
#include "direction/bible_merge.hpp"
#include "scripted_chat.hpp"

namespace lumarro::direction {
namespace {

using testing::expect_golden;
using testing::refusal;
using testing::reply;
using testing::ScriptedChat;

BibleRequest request_of(std::vector<std::string> scenes) {
    BibleRequest r;
    r.provider = "ollama";
    r.model = "m";
    r.scenes = std::move(scenes);
    return r;
}

// The scripted models tell the kinds of request apart by how the system prompt opens. If the
// opening of the reading or merge prompt is reworded, these must follow, or bible_model takes the
// call for a graphics window and answers with a plan.
bool is_reading(const testing::ChatCall& c) { return c.system.starts_with("You are the script supervisor"); }
bool is_merge(const testing::ChatCall& c) { return c.system.starts_with("You merge the parts"); }

// The range a reading message asks for, 1-based and inclusive.
std::pair<size_t, size_t> range_of(const std::string& user) {
    static const std::regex part(R"(Here is scenes (\d+)-(\d+) of)");
    static const std::regex whole(R"(Here is the whole narration, scenes 1-(\d+),)");
    std::smatch m;
    if (std::regex_search(user, m, part)) return {std::stoul(m[1]), std::stoul(m[2])};
    if (std::regex_search(user, m, whole)) return {1, std::stoul(m[1])};
    return {0, 0};
}

TEST(StoryBible, ReadingPrompt) {
    auto r = request_of({"Scene 1 text.", "Scene 2 text.", "Scene 3 text.", "   ", "Scene 5 text.", "Scene 6 text."});
    r.look = " Ink wash ";
    r.characters = true;
    r.cast = {{" Ada ", "  "}, {"  ", "nobody"}, {"Bo", " tall "}};
    // The bounds are a 0-based start and an exclusive end, so 2 and 5 mean scenes 3 to 5 in the
    // prompt's own counting.
    expect_golden(bible_schema_prompt(r, 2, 5, false), "direction/bible_chunk_user.txt");

    auto whole = request_of({"One.", " ", "Three."});
    whole.cast = r.cast;  // not used without characters
    auto text = bible_schema_prompt(whole, 0, 3, true);
    // Blank scene 2 is left out but scene 3 keeps its number. The model's answers refer to scenes
    // by these numbers, so closing the gap would tie them to the wrong scene.
    EXPECT_TRUE(
        text.starts_with("Here is the whole narration, scenes 1-3, one numbered line per scene:\n1. One.\n3. "
                         "Three.\n\n"));
    EXPECT_NE(text.find("\n- \"look\": {\"palette\": a few colours"), std::string::npos);
    EXPECT_NE(text.find("\"era\": string, \"look\": {...}, \"locations\": [...], \"motifs\""), std::string::npos);
    EXPECT_EQ(text.find("characters"), std::string::npos);
    EXPECT_NE(text.find("where each chapter starts, about one every 25-50 scenes, the first at scene 1"),
              std::string::npos);
}

TEST(StoryBible, AttemptsOfOneRequest) {
    // One request and what must come of it: script gives the result of each attempt in order,
    // calls and prompt_tokens what the tally holds afterwards. An answer counts 10 prompt tokens
    // even when it is thrown away, a refusal none.
    struct Row {
        std::vector<int> script;  // 0 object, 1 unreadable, 2 cut, 3 failed, 4 spent, 5 too large, 6 refused
        std::string outcome;      // "object", "too large" or the failure text
        uint32_t calls;
        uint32_t prompt_tokens;
    };
    const std::string unreadable = "The story bible could not be read from the model's answer.";
    // Unreadable answers and passing failures are tried again, up to three calls. Spent, refused
    // and too large end at the call that reports them, and so does a cut answer: {1, 2} stops
    // after two calls as too large, with 10 + 10 tokens. In {1, 3, 3} the failure text replaces
    // the unreadable one, while the tokens of the first answer still count.
    const std::vector<Row> rows = {
        {{0}, "object", 1, 10},     {{3, 0}, "object", 2, 10},    {{1, 1, 1}, unreadable, 3, 30},
        {{1, 3, 3}, "busy", 3, 10}, {{4}, "no credit", 1, 0},     {{6}, "refused", 1, 0},
        {{5}, "too large", 1, 0},   {{1, 2}, "too large", 2, 20},
    };
    for (const auto& row : rows) {
        size_t n = 0;
        ScriptedChat chat([&](const testing::ChatCall&) -> providers::LlmResult<providers::ChatReply> {
            switch (row.script.at(n++)) {
                case 0:
                    return reply("```json\n{\"logline\": \"x\"}\n```");
                case 1:
                    return reply("[1, 2, 3]");
                case 2:
                    // The last field marks the answer as cut short. Its text parses as an object,
                    // so the mark alone has to keep it from being accepted.
                    return providers::ChatReply{"{}", {10, 0, 5}, true};
                case 3:
                    return refusal("busy");
                case 4:
                    return refusal("no credit", true);
                case 5:
                    return refusal("too big", false, true);
                default:
                    return refusal("refused", false, false, true);
            }
        });
        BibleTally tally;
        auto answer = parse_bible_answer(chat, "ollama", "m", "s", "u", 900, tally);
        std::string outcome = answer.object ? "object" : answer.too_large ? "too large" : answer.failure->message;
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(tally.calls, row.calls);
        EXPECT_EQ(tally.usage.promptTokens, row.prompt_tokens);
        EXPECT_EQ(chat.calls()[0].temperature, 0.4f);
        if (chat.count() > 1) {
            EXPECT_EQ(chat.calls()[1].temperature, 0.2f);
        }
    }
}

// A model that reads any range (one location "Quay" per part), merges into
// nothing and marks scene 3 for a chart; ranges listed in `too_large` are
// refused for size.
ScriptedChat::Script bible_model(std::vector<std::pair<size_t, size_t>> too_large) {
    return [too_large](const testing::ChatCall& c) -> providers::LlmResult<providers::ChatReply> {
        if (is_reading(c)) {
            auto range = range_of(c.user);
            // Ranges must match exactly: with {6, 10} listed, 6-7 and 8-10 are read normally,
            // which lets a split succeed.
            if (std::find(too_large.begin(), too_large.end(), range) != too_large.end())
                return refusal("too big", false, true);
            // Each part calls its location L1, so the ids collide across parts and the merge has
            // to keep them apart. The scene entry carries the first number of the range, which
            // later shows which parts reached the bible.
            return reply(R"({"locations": [{"id": "L1", "name": "Quay", "desc": "d"}], "scenes": [{"n": )" +
                         std::to_string(range.first) + "}]}");
        }
        if (is_merge(c)) return reply(R"({"logline": "Whole", "locations": []})");
        return reply(R"({"plan": [{"n": 3, "kind": "chart", "what": "5 ships"}]})");
    };
}

TEST(StoryBible, ChunkedReadingAndSmallerPieces) {
    // Scenes of 1000 tokens: five fit an unknown key's 7600-token budget.
    auto r = request_of(std::vector<std::string>(12, std::string(4000, 'a')));
    ScriptedChat chat(bible_model({{6, 10}}));
    auto answer = story_bible(r, chat);
    ASSERT_TRUE(answer) << answer.error();
    std::vector<std::pair<size_t, size_t>> read;
    for (const auto& c : chat.calls())
        if (is_reading(c)) read.push_back(range_of(c.user));
    // Twelve scenes give 1-5, 6-10 and 11-12. The refused middle part is split into two scenes and
    // three, and both pieces are read before 11-12, so the parts stay in story order.
    EXPECT_EQ(read, (std::vector<std::pair<size_t, size_t>>{{1, 5}, {6, 10}, {6, 7}, {8, 10}, {11, 12}}));
    // Five readings, the refused one included, plus one merge and one graphics window. Six of
    // these were answered, each with 10 prompt, 2 cached and 5 completion tokens, which gives the
    // usage below.
    EXPECT_EQ((*answer)["calls"], 7);
    EXPECT_EQ((*answer)["chunked"], true);
    EXPECT_EQ((*answer)["usage"].dump(), R"({"promptTokens":60,"cachedTokens":12,"completionTokens":30})");
    const json::Out& bible = (*answer)["bible"];
    EXPECT_EQ(bible["logline"], "Whole");
    // The merge answered with an empty list, yet no location is lost: the four parts' own entries
    // are kept and renumbered L1 to L4.
    ASSERT_EQ(bible["locations"].size(), 4u);
    EXPECT_EQ(bible["locations"][3].dump(), R"({"id":"L4","name":"Quay","desc":"d"})");
    // Entries follow the order of the parts, not of their numbers: scene 3 had no entry, so the
    // graphics mark adds one at the end.
    EXPECT_EQ(bible["scenes"].dump(),
              R"([{"n":1},{"n":6},{"n":8},{"n":11},{"n":3,"show":{"kind":"chart","what":"5 ships"}}])");
    // calls() answers a copy: search one copy, not the ends of two.
    const auto calls = chat.calls();
    auto merge = std::find_if(calls.begin(), calls.end(), is_merge);
    ASSERT_NE(merge, calls.end());
    EXPECT_NE(merge->user.find("Part 2 (scenes 6-7):\n  location 2:L1 Quay: d\nPart 3 (scenes 8-10):"),
              std::string::npos);
    EXPECT_EQ(merge->max_tokens, 480u * 4 + 512);
}

TEST(StoryBible, WholeReadingAndItsFailures) {
    auto small = request_of({"One.", "Two.", "Three."});
    ScriptedChat whole(bible_model({}));
    auto answer = story_bible(small, whole);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["chunked"], false);
    EXPECT_EQ((*answer)["calls"], 2);  // one reading, one graphics window
    EXPECT_EQ(whole.calls()[0].max_tokens, 16u * 3 + 900);

    // The whole reading is too large: read again as two halves of a free key's plan.
    auto ten = request_of(std::vector<std::string>(10, "A line."));
    ScriptedChat halves(bible_model({{1, 10}}));
    answer = story_bible(ten, halves);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["chunked"], true);
    EXPECT_EQ(range_of(halves.calls()[1].user), (std::pair<size_t, size_t>{1, 5}));
    EXPECT_EQ(range_of(halves.calls()[2].user), (std::pair<size_t, size_t>{6, 10}));

    // The whole reading and then scene 1 as a part are both refused for size. One scene cannot be
    // split, so the second refusal ends the command.
    ScriptedChat one(bible_model({{1, 1}}));
    EXPECT_EQ(story_bible(request_of({"Only."}), one).error(),
              "One scene is longer than this key can send in one request.");
    EXPECT_EQ(one.count(), 2u);
    ScriptedChat none(bible_model({}));
    EXPECT_EQ(story_bible(request_of({" ", ""}), none).error(), "There is no narration to read.");
    EXPECT_EQ(none.count(), 0u);
    ScriptedChat spent([](const testing::ChatCall&) { return refusal("no credit", true); });
    EXPECT_EQ(story_bible(small, spent).error(), "no credit");
    EXPECT_EQ(spent.count(), 1u);
}

// Two parts covering scenes 1-5 and 6-9, the bounds again 0-based with an exclusive end. Both use
// the id L1. The odd entries each exercise a rule: a location without an id, a where that names no
// location (L7), padded ids, a motif that is a number, and motifs given as plain text.
std::vector<BiblePart> two_parts() {
    return {
        {0, 5, json::Out::parse(R"({"logline": " A port grows. ", "tone": "  ", "look": {"palette": "grey"},
             "locations": [{"id": "L1", "name": " Harbour", "desc": "stone quays"}, {"name": "no id"}],
             "characters": [{"id": " C1 ", "name": "Ada", "desc": "grey coat"}],
             "motifs": ["gulls", " rope ", 3, "  "],
             "sequences": [{"from": 1, "to": 5, "where": "L1"}, {"from": 6, "where": "L7"}],
             "scenes": [{"n": 1, "role": "opening"}]})")},
        {5, 9,
         json::Out::parse(
             R"({"tone": "calm", "locations": [{"id": "L1", "name": "Old harbour", "desc": "stone quays at dusk"}],
             "sequences": [{"from": 6, "to": 9, "where": " L1 "}, {"from": 9, "where": ""}],
             "scenes": [{"n": 6}], "motifs": "x", "hooks": [{"n": 7}]})")},
    };
}

TEST(BibleMerge, PromptAndAssembly) {
    auto request = request_of(std::vector<std::string>(9, "x"));
    const auto parts = two_parts();
    expect_golden(merge_prompt(parts, request), "direction/bible_merge_user.txt");
    // 480 a part plus 512, held between 2000 and 16000: 3 parts would give 1952, 10 give 5312, 40
    // would give 19712.
    EXPECT_EQ(merge_budget(3), 2000u);
    EXPECT_EQ(merge_budget(10), 5312u);
    EXPECT_EQ(merge_budget(40), 16000u);

    struct Case {
        std::optional<std::string> merged;
        std::string locations;
        std::string wheres;
    };
    // In the first case one merged entry claims both ids, padding ignored, so both sequences point
    // to L1. In the second the stray 7 still takes a number as an empty L2, and 2:L1, which no
    // entry claimed, is added as L3 from its part. Without a merge the parts' entries stand side
    // by side. The location without an id is dropped in all three.
    const std::vector<Case> cases = {
        {R"({"logline": "One", "locations": [{"name": "Harbour", "desc": "d", "from": ["1:L1", " 2:L1 "]}]})",
         R"([{"id":"L1","name":"Harbour","desc":"d"}])", "L1,,L1,,"},
        {R"({"locations": [{"name": "Harbour", "from": ["1:L1"]}, 7]})",
         R"([{"id":"L1","name":"Harbour","desc":""},{"id":"L2","name":"","desc":""},{"id":"L3","name":"Old harbour","desc":"stone quays at dusk"}])",
         "L1,,L3,,"},
        {std::nullopt,
         R"([{"id":"L1","name":"Harbour","desc":"stone quays"},{"id":"L2","name":"Old harbour","desc":"stone quays at dusk"}])",
         "L1,,L2,,"},
    };
    for (const auto& c : cases) {
        std::optional<json::Out> merged;
        if (c.merged) merged = json::Out::parse(*c.merged);
        json::Out bible = assemble_bible(parts, merged, request);
        EXPECT_EQ(bible["locations"].dump(), c.locations);
        // L7 names no location and comes out blank, like the where that was empty. A dash would
        // show a missing key, which is a different result.
        std::string wheres;
        for (const auto& s : bible["sequences"])
            wheres += (s.contains("where") ? s["where"].get<std::string>() : "-") + ",";
        EXPECT_EQ(wheres, c.wheres);
        // The checks from here on hold whatever the merge said. Part 1 has a character, but the
        // request does not ask for characters. Scenes and hooks are joined in part order, and
        // chapters is an empty list though neither part gives one.
        EXPECT_FALSE(bible.contains("characters"));
        EXPECT_EQ(bible["scenes"].dump(), R"([{"n":1,"role":"opening"},{"n":6}])");
        EXPECT_EQ(bible["hooks"].dump(), R"([{"n":7}])");
        EXPECT_EQ(bible["chapters"].dump(), "[]");
        EXPECT_EQ(bible["tone"], "  ");
        EXPECT_EQ(bible["look"].dump(), R"({"palette":"grey"})");
    }
    EXPECT_EQ(assemble_bible(parts, std::nullopt, request)["logline"], " A port grows. ");
    // Part 1's motifs pass through untouched, the number and the blank included. Part 2 gives text
    // in place of a list and adds none.
    EXPECT_EQ(assemble_bible(parts, std::nullopt, request)["motifs"].dump(), R"(["gulls"," rope ",3,"  "])");
    request.characters = true;
    EXPECT_EQ(assemble_bible(parts, std::nullopt, request)["characters"].dump(),
              R"([{"id":"C1","name":"Ada","desc":"grey coat"}])");
}

TEST(BibleMerge, OnlyAFailureThatStopsTheWorkEndsTheCommand) {
    auto request = request_of(std::vector<std::string>(9, "x"));
    struct Case {
        providers::LlmError error;
        bool fails;
    };
    const std::vector<Case> cases = {
        // Spent keys, whatever their words ("no credit" has no "rate" in it).
        {{"OpenAI says this key has no credit left. Add credit to the account, or switch to another provider in Settings.",
          true},
         true},
        {{"OpenAI is rate limiting this key: still refusing after 300s of waiting and retrying.", true}, true},
        {{"openai returned 401: bad key", false, false, true}, true},
        // A passing failure, even one that says "generate": the parts are joined without the model.
        {{"ollama returned 500: could not generate an answer", false}, false},
    };
    for (const auto& c : cases) {
        ScriptedChat chat([&](const testing::ChatCall&) {
            return providers::LlmResult<providers::ChatReply>(std::unexpected(c.error));
        });
        BibleTally tally;
        auto merged = merge_bible_parts(two_parts(), request, chat, tally);
        EXPECT_EQ(!merged, c.fails) << c.error.message;
        if (merged) {
            EXPECT_EQ((*merged)["locations"].size(), 2u);
        }
    }
}

TEST(GraphicsPlan, WindowsMarksAndStops) {
    auto request = request_of(std::vector<std::string>(130, "A line."));
    request.scenes[2] = "  ";
    json::Out bible = json::Out::parse(
        R"({"logline": " The fleet. ", "scenes": [{"n": 12, "role": "stat"}, {"n": 7.0}, {"n": 20, "show": null}]})");
    ScriptedChat chat([](const testing::ChatCall& c) {
        if (c.user.find("Scenes 1 to 60 of 130") != std::string::npos)
            return reply(R"({"plan": [{"n": 61, "kind": "chart", "what": "x"}, {"n": 12, "kind": "Chart", "what": "x"},
                {"n": 12, "kind": " map ", "what": " Paris to Vienna "}, {"n": 12, "kind": "card", "what": "second"},
                {"n": 7, "kind": "timeline", "what": "1900, 1910"}, {"n": 20, "kind": "card", "what": "kept out"},
                {"n": "9", "kind": "card", "what": "x"}, {"n": 8, "kind": "card", "what": " "}, 5]})");
        return refusal("busy");
    });
    BibleTally tally;
    graphics_plan(bible, request, chat, tally);
    // Of the marks for scene 12 the first usable one is taken, trimmed; Chart fails on its
    // capital. 61 lies outside the window, "9" is not a number, and 8 has a blank what. Scene 20
    // already has a show key, so its null stays. The entry 7.0 does not match the whole number 7,
    // which gets an entry of its own at the end.
    EXPECT_EQ(
        bible["scenes"].dump(),
        R"([{"n":12,"role":"stat","show":{"kind":"map","what":"Paris to Vienna"}},{"n":7.0},{"n":20,"show":null},)"
        R"({"n":7,"show":{"kind":"timeline","what":"1900, 1910"}}])");
    auto calls = chat.calls();
    // One call for the answered window 1-60 and three attempts for each of the busy ones, 61-120
    // and 121-130. Their failure does not undo the marks of the first.
    ASSERT_EQ(calls.size(), 1u + 3 + 3);
    // 12 a scene plus 300 gives 1020 for 60 scenes and 420 for the last ten, whose first attempt
    // is calls[4].
    EXPECT_EQ(calls[0].max_tokens, 1020u);
    EXPECT_EQ(calls[4].max_tokens, 420u);
    EXPECT_TRUE(calls[0].user.starts_with(
        "The video: The fleet.\n\nScenes 1 to 60 of 130:\n1. A line.\n2. A line.\n4. A line.\n"));
    EXPECT_EQ(tally.calls, 7u);

    // A spent key ends the pass: no window after it is sent; the bible still gets its scenes list.
    json::Out bare = json::Out::object();
    ScriptedChat spent([](const testing::ChatCall&) { return refusal("no credit", true); });
    BibleTally spent_tally;
    graphics_plan(bare, request, spent, spent_tally);
    EXPECT_EQ(spent.count(), 1u);
    EXPECT_EQ(bare.dump(), R"({"scenes":[]})");
}

}  // namespace
}  // namespace lumarro::direction
