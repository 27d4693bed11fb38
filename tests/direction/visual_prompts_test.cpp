// The visual prompt writer: batches of 20 with three lines of continuity, a
// golden user message, halving of failing batches, stand-in narrations, and
// the attempts of one batch.

#include <gtest/gtest.h>

#include <regex>

#include "ass/golden.hpp"
#include "direction/visual_prompts.hpp"
#include "scripted_chat.hpp"

namespace lumarro::direction {
namespace {

using testing::expect_golden;
using testing::refusal;
using testing::reply;
using testing::ScriptedChat;

GenerateVisualsRequest request_of(size_t lines, std::string mode = "ai-image") {
    GenerateVisualsRequest r;
    r.provider = "ollama";
    r.model = "m";
    r.sourceMode = std::move(mode);
    for (size_t i = 0; i < lines; ++i) r.narrations.push_back("Line " + std::to_string(i + 1) + " of the story.");
    r.cast = {{"Ada", "grey coat"}};
    return r;
}

// "Narration lines 21-23" of a user message.
std::pair<size_t, size_t> batch_of(const std::string& user) {
    static const std::regex lines(R"(Narration lines (\d+)-(\d+) of the script)");
    std::smatch m;
    if (!std::regex_search(user, m, lines)) return {0, 0};
    return {std::stoul(m[1]), std::stoul(m[2])};
}

// An answer with one visual "v{n}" per line of the batch.
std::string visuals_for(const std::string& user) {
    auto [first, last] = batch_of(user);
    std::string list;
    for (size_t n = first; n <= last; ++n)
        list += std::string(list.empty() ? "" : ",") + "\"v" + std::to_string(n) + "\"";
    return R"({"visuals": [)" + list + "]}";
}

TEST(VisualPrompts, GoldenMessageAndBatches) {
    auto request = request_of(23);
    std::vector<std::string> lines(request.narrations.begin(), request.narrations.end());
    auto messages = visuals_messages(request, lines, 20, 3);
    expect_golden(messages[1].content, "direction/visuals_user.txt");
    EXPECT_EQ(messages[0].content.find("STORY BIBLE"), std::string::npos);
    // A blank bible counts as none; a filled one is trimmed and closes the system message.
    request.bible = "  ";
    EXPECT_EQ(visuals_messages(request, lines, 0, 3)[0].content.find("STORY BIBLE"), std::string::npos);
    request.bible = " {\"logline\":\"x\"} ";
    EXPECT_TRUE(visuals_messages(request, lines, 0, 3)[0].content.ends_with(
        "\n\nSTORY BIBLE \u2014 the whole video: keep each place looking the same wherever it appears, and each "
        "stretch of the story to its mood.\n{\"logline\":\"x\"}"));

    // 45 lines: 1-20, 21-40, 41-45, the budget following the batch.
    auto many = request_of(45, "motion-graphic");
    many.narrations.insert(many.narrations.begin() + 1, "   ");
    ScriptedChat chat([](const testing::ChatCall& c) { return reply(visuals_for(c.user)); });
    auto answer = generate_visuals(many, chat);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 45u);
    EXPECT_EQ((*answer)[1].dump(), R"({"narration":"Line 2 of the story.","visualPrompt":"v2"})");
    std::vector<std::pair<size_t, size_t>> batches;
    for (const auto& c : chat.calls()) batches.push_back(batch_of(c.user));
    EXPECT_EQ(batches, (std::vector<std::pair<size_t, size_t>>{{1, 20}, {21, 40}, {41, 45}}));
    // 120 a line plus 512: 2912 for 20 lines, 1112 for the last five.
    EXPECT_EQ(chat.calls()[0].max_tokens, 120u * 20 + 512);
    EXPECT_EQ(chat.calls()[2].max_tokens, 120u * 5 + 512);
    // The first batch has no earlier lines to show.
    EXPECT_EQ(chat.calls()[0].user.find("For continuity only"), std::string::npos);
    EXPECT_EQ(chat.calls()[0].user.find("Recurring characters"), std::string::npos);  // not for cards
}

TEST(VisualPrompts, FailingBatchesAreHalvedAndLinesStandIn) {
    auto request = request_of(21, "stock-video");
    // The first 20-line batch never answers; its halves do, the line 15
    // never, and the last batch answers with too few visuals.
    ScriptedChat chat([](const testing::ChatCall& c) {
        auto [first, last] = batch_of(c.user);
        if (first == 1 && last == 20) return refusal("busy");
        if (first <= 15 && 15 <= last) {
            if (first != last) return reply(R"({"visuals": []})");
            return reply("no json at all");
        }
        if (first == 21) return reply(R"({"visuals": []})");
        std::string list;
        // The first entry is blank: the others move up one line.
        for (size_t n = first; n <= last; ++n)
            list += std::string(list.empty() ? "" : ",") +
                    (n == first ? std::string("\"  \"")
                                : "\"a crowded old harbour, gulls, at dawn " + std::to_string(n) + "\"");
        return reply(R"({"visuals": [)" + list + "]}");
    });
    auto answer = generate_visuals(request, chat);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 21u);
    // Lines 1-10 got the shortened queries, the blank entry moving the rest up.
    EXPECT_EQ((*answer)[0]["visualPrompt"], "crowded old harbour");
    EXPECT_EQ((*answer)[9]["visualPrompt"], "Line 10 of the story.");   // left without a visual
    EXPECT_EQ((*answer)[14]["visualPrompt"], "Line 15 of the story.");  // failed alone
    EXPECT_EQ((*answer)[20]["visualPrompt"], "Line 21 of the story.");
    // Attempts repeat the same batch in a row; folding them leaves the order of the splits. An odd
    // batch is split with the smaller half first (11-15 into 11-12 and 13-15), and a left half is
    // finished, its own splits included, before the right one starts.
    std::vector<std::pair<size_t, size_t>> order;
    for (const auto& c : chat.calls())
        if (order.empty() || order.back() != batch_of(c.user)) order.push_back(batch_of(c.user));
    EXPECT_EQ(order, (std::vector<std::pair<size_t, size_t>>{{1, 20},
                                                             {1, 10},
                                                             {11, 20},
                                                             {11, 15},
                                                             {11, 12},
                                                             {13, 15},
                                                             {13, 13},
                                                             {14, 15},
                                                             {14, 14},
                                                             {15, 15},
                                                             {16, 20},
                                                             {21, 21}}));
}

TEST(VisualPrompts, AttemptsOfOneLine) {
    struct Row {
        std::vector<int> script;  // 0 good, 1 unusable, 2 cut, 3 failed, 4 spent, 5 refused
        std::string result;
        size_t calls;
    };
    const std::vector<Row> rows = {
        {{0}, "seen", 1},
        {{4}, "no credit", 1},
        {{5}, "refused", 1},
        {{3, 3, 0}, "seen", 3},
        {{3, 3, 3}, "Line 1 of the story.", 3},
        {{1, 2, 1}, "Line 1 of the story.", 3},
        {{2, 0}, "seen", 2},
    };
    for (const auto& row : rows) {
        size_t n = 0;
        ScriptedChat chat([&](const testing::ChatCall&) -> providers::LlmResult<providers::ChatReply> {
            switch (row.script.at(n++)) {
                case 0:
                    return reply(R"({"visuals": ["seen"]})");
                case 1:
                    return reply(R"({"visuals": [" ", 3]})");
                case 2:
                    return providers::ChatReply{R"({"visuals": ["seen"]})", {}, true};
                case 3:
                    return refusal("busy");
                case 4:
                    return refusal("no credit", true);
                default:
                    return refusal("refused", false, false, true);
            }
        });
        auto answer = generate_visuals(request_of(1), chat);
        // The row's result is held against the visual or the error text, whichever comes back.
        if (answer)
            EXPECT_EQ((*answer)[0]["visualPrompt"], row.result);
        else
            EXPECT_EQ(answer.error(), row.result);
        EXPECT_EQ(chat.count(), row.calls);
        // The first attempt runs at 0.7, a second one at 0.4.
        EXPECT_EQ(chat.calls()[0].temperature, 0.7f);
        if (chat.count() > 1) {
            EXPECT_EQ(chat.calls()[1].temperature, 0.4f);
        }
    }
    // A spent key on the third batch drops the work of the first two.
    ScriptedChat spent([](const testing::ChatCall& c) {
        return batch_of(c.user).first == 41 ? refusal("no credit", true) : reply(visuals_for(c.user));
    });
    auto answer = generate_visuals(request_of(45), spent);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "no credit");
    ScriptedChat never([](const testing::ChatCall&) { return reply("{}"); });
    // Blank narrations leave no lines to write for, so the answer is an empty list and no request
    // goes out.
    auto blank = request_of(0);
    blank.narrations = {" ", ""};
    EXPECT_EQ(generate_visuals(blank, never)->dump(), "[]");
    EXPECT_EQ(never.count(), 0u);
}

}  // namespace
}  // namespace lumarro::direction
