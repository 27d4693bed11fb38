// The scene director against a chat client scripted in process: plain and
// planning mode, batches, halving, second passes, the key tier's workers and
// the failures that end the command.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "direction/director.hpp"
#include "direction/scripted_chat.hpp"
#include "keychain/credential_store.hpp"
#include "providers/ratelimit.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace lumarro::direction {
namespace {

using testing::batch_positions;
using testing::ChatCall;
using testing::plan_each;
using testing::refusal;
using testing::reply;
using testing::ScriptedChat;

DirectRequest request(size_t scenes, std::vector<std::string> palette = {"ai-image"}, bool context = false) {
    DirectRequest r;
    r.provider = "ollama";
    r.model = "llama3.1:8b";
    r.palette = std::move(palette);
    r.pacing = "standard";
    r.context = context;
    for (size_t i = 0; i < scenes; ++i)
        r.scenes.push_back({"The narration of scene " + std::to_string(i + 1) + ".", 4000, 2, 1, {}, std::nullopt});
    return r;
}

std::shared_ptr<ScriptedChat> planning_all() {
    return std::make_shared<ScriptedChat>([](const ChatCall& c) { return reply(plan_each(c.user)); });
}

std::vector<std::vector<size_t>> batches(const ScriptedChat& chat) {
    std::vector<std::vector<size_t>> out;
    for (const auto& c : chat.calls()) out.push_back(batch_positions(c.user));
    return out;
}

std::vector<size_t> span(size_t from, size_t to) {
    std::vector<size_t> out;
    for (size_t p = from; p <= to; ++p) out.push_back(p);
    return out;
}

// Scenes with at least one shot.
std::vector<size_t> planned(const json::Out& answer) {
    std::vector<size_t> out;
    for (size_t i = 0; i < answer["scenes"].size(); ++i)
        if (!answer["scenes"][i]["shots"].empty()) out.push_back(i);
    return out;
}

TEST(Director, NoScenesAnswersAtOnceAndAnEmptyPaletteIsRefused) {
    auto chat = planning_all();
    for (auto palette : {std::vector<std::string>{}, std::vector<std::string>{"ai-image"}}) {
        auto r = direct_scenes(request(0, palette, true), chat);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->dump(), R"({"scenes":[],"stats":{"calls":0,"usage":{"promptTokens":0,"cachedTokens":0,)"
                             R"("completionTokens":0},"batch":0,"parallel":0,"retried":0,"tier":""}})");
    }
    auto r = direct_scenes(request(1, {}), chat);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "The director has no footage types to choose from.");
    EXPECT_EQ(chat->count(), 0u);
}

TEST(Director, PlainModeSendsBatchesOfFiveInOrder) {
    auto chat = planning_all();
    auto r = direct_scenes(request(12), chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(batches(*chat), (std::vector<std::vector<size_t>>{span(0, 4), span(5, 9), span(10, 11)}));
    EXPECT_EQ((*r)["stats"].dump(), R"({"calls":3,"usage":{"promptTokens":30,"cachedTokens":6,)"
                                    R"("completionTokens":15},"batch":5,"parallel":1,"retried":0,"tier":"unknown"})");
    EXPECT_EQ((*r)["scenes"][11].dump(),
              R"({"shots":[{"footage":"ai-image","visualPrompt":"scene 12","weight":1.0,"fromWord":0}]})");
    EXPECT_FALSE(r->contains("failed"));
    for (const auto& c : chat->calls()) {
        EXPECT_EQ(c.provider, "ollama");
        EXPECT_EQ(c.temperature, 0.8f);
        EXPECT_TRUE(c.user.starts_with("Scenes ")) << "plain mode sends no story context";
    }
    EXPECT_EQ(chat->calls()[0].max_tokens, 700u * 5 + 512);
    EXPECT_EQ(chat->calls()[2].max_tokens, 700u * 2 + 512);
}

TEST(Director, PlainModeHalvesAFailingBatchAndReportsScenesLeftWithout) {
    // Batch (5, 5) never reads: it is tried three times, then as (5, 2) and (7, 3).
    auto chat = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        return batch_positions(c.user) == span(5, 9) ? reply("not json") : reply(plan_each(c.user));
    });
    auto r = direct_scenes(request(12), chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(batches(*chat), (std::vector<std::vector<size_t>>{span(0, 4), span(5, 9), span(5, 9), span(5, 9),
                                                                span(5, 6), span(7, 9), span(10, 11)}));
    EXPECT_EQ(planned(*r), span(0, 11));
    EXPECT_EQ((*r)["stats"]["retried"], 0);
    EXPECT_EQ((*r)["stats"]["calls"], 7);

    // Every batch holding scene 9 fails: it is halved down to scene 9 alone,
    // which is answered without shots and reported by its position.
    auto nine = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        auto p = batch_positions(c.user);
        return std::find(p.begin(), p.end(), 9u) != p.end() ? reply(R"({"scenes":[{"shots":[]}]})")
                                                            : reply(plan_each(c.user));
    });
    r = direct_scenes(request(12), nine);
    ASSERT_TRUE(r) << r.error();
    auto want = span(0, 11);
    want.erase(want.begin() + 9);
    EXPECT_EQ(planned(*r), want);
    EXPECT_EQ((*r)["failed"].dump(), "[9]");
    EXPECT_EQ((*r)["scenes"][9].dump(), R"({"shots":[]})");
}

TEST(Director, PlainModeFitsAnswersToTheBatch) {
    auto chat = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        auto p = batch_positions(c.user);
        std::string scenes;
        size_t give = p.front() == 0 ? 7 : 3;  // seven for the first batch, three for the second
        for (size_t k = 0; k < give; ++k)
            scenes += std::string(k ? "," : "") + R"({"shots":[{"visual":"shot )" + std::to_string(k) + R"("}]})";
        return reply(R"({"scenes":[)" + scenes + "]}");
    });
    auto r = direct_scenes(request(10), chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(planned(*r), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ((*r)["scenes"][4]["shots"][0]["visualPrompt"], "shot 4");
    EXPECT_EQ((*r)["scenes"][8].dump(), R"({"shots":[]})");
    // Scenes the model left out are not failures of a batch.
    EXPECT_FALSE(r->contains("failed"));
}

TEST(Director, StoppingFailuresEndTheCommandAtOnce) {
    struct Case {
        const char* name;
        providers::LlmError error;
        size_t calls;
    } cases[] = {
        {"spent on the third batch", {"OpenAI says this key has no credit left.", true, false, false}, 3},
        {"refused key", {"openai returned 401: bad key", false, false, true}, 1},
        {"unknown provider", {"unknown LLM provider: anthropic", false, false, true}, 1},
        {"missing key", {"OPENAI_API_KEY is not set — add it in Settings", false, false, true}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool context : {false, true}) {
            auto chat = std::make_shared<ScriptedChat>([&](const ChatCall& call) {
                bool third = batch_positions(call.user).front() == 10;
                return !c.error.exhausted || third
                           ? providers::LlmResult<providers::ChatReply>(std::unexpected(c.error))
                           : reply(plan_each(call.user));
            });
            auto r = direct_scenes(request(12, {"ai-image"}, context), chat);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error.message);
            EXPECT_EQ(chat->count(), c.calls) << "no retry, no halving";
        }
    }
}

TEST(Director, OtherFailuresAreRetriedThenHalved) {
    // A failed request and a too-large refusal use attempts and then split the
    // batch; nothing ever answers, so the command fails as a whole.
    auto busy = std::make_shared<ScriptedChat>([](const ChatCall&) { return refusal("groq returned 400: bad"); });
    auto r = direct_scenes(request(2), busy);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "The director could not plan any scene: groq returned 400: bad");
    EXPECT_EQ(busy->count(), 9u);  // (0, 2), then (0, 1) and (1, 1), three attempts each

    auto large = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        return batch_positions(c.user).size() > 1 ? refusal("too large", false, true) : reply(plan_each(c.user));
    });
    r = direct_scenes(request(2), large);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(batches(*large), (std::vector<std::vector<size_t>>{{0, 1}, {0}, {1}}));
    EXPECT_EQ(planned(*r), span(0, 1));
    // Retried attempts run cooler.
    EXPECT_EQ(busy->calls()[1].temperature, 0.4f);
}

TEST(Director, AnswersWithoutAnyReadableShotAreNotSuccess) {
    const char* unusable[] = {
        "I cannot help with that.", R"({"scenes":[1,2,3]})", R"({"scenes":[{"shots":[{"footage":"ai-image"}]}]})",
        R"({"scenes":[]})",         R"(["scenes"])",
    };
    for (const char* text : unusable) {
        SCOPED_TRACE(text);
        auto chat = std::make_shared<ScriptedChat>([&](const ChatCall&) { return reply(text); });
        auto r = direct_scenes(request(3), chat);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  "The director could not plan any scene: Ollama's answers were not the plan the director asks for "
                  "\u2014 try again, or pick another model in Settings.");
    }
    // Some scenes planned: the others are answered as failed, by position.
    // The first pass leaves scene 3 out; its second pass never reads.
    auto chat = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        if (batch_positions(c.user) == std::vector<size_t>{2}) return reply("{}");
        return reply(R"({"scenes":[{"shots":[{"visual":"a"}]},{"shots":[{"visual":"b"}]}]})");
    });
    auto r = direct_scenes(request(3, {"ai-image"}, true), chat);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["failed"].dump(), "[2]");
    // The answer says why, so the interface can show more than the gap.
    EXPECT_EQ((*r)["failure"].get<std::string>(),
              "Ollama's answers were not the plan the director asks for \u2014 try again, or pick another model in "
              "Settings.");
}

TEST(Director, PlanningModeCarriesTheStoryFromRangeToRange) {
    auto chat = planning_all();
    auto req = request(8, {"ai-image"}, true);
    req.sequences = {{0, 3, "  The harbour at dawn  "}, {4, 7, " "}};
    req.before = {"- scene 0 [ai-image] an earlier picture"};
    auto r = direct_scenes(req, chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(planned(*r), span(0, 7));
    auto calls = chat->calls();
    ASSERT_EQ(calls.size(), 2u);  // unknown tier: batches of five, ranges one after the other
    EXPECT_EQ(batch_positions(calls[0].user), span(0, 3));
    EXPECT_TRUE(
        calls[0].user.starts_with("Where we are in the story: The harbour at dawn\n\nJust before these "
                                  "scenes, already on screen (continue from it; do not repeat it):\n- scene 0 "
                                  "[ai-image] an earlier picture\n\nComing up next"))
        << calls[0].user;
    // The second range has no card and starts from what the first one left on screen.
    EXPECT_TRUE(
        calls[1].user.starts_with("Just before these scenes, already on screen (continue from it; do not "
                                  "repeat it):\n- scene 2 [ai-image] scene 2\n- scene 3 [ai-image] scene 3\n"
                                  "- scene 4 [ai-image] scene 4\n\nScenes 5-8"))
        << calls[1].user;
    EXPECT_EQ((*r)["stats"]["batch"], 5);
    EXPECT_EQ((*r)["stats"]["parallel"], 1);
    EXPECT_EQ((*r)["stats"]["tier"], "unknown");
}

TEST(Director, SecondPassPlansTheScenesLeftWithoutShots) {
    // The first pass answers only the first scene of each batch.
    auto chat = std::make_shared<ScriptedChat>([](const ChatCall& c) {
        auto p = batch_positions(c.user);
        bool second = c.user.find("Scenes 2, 3") != std::string::npos || p.size() < 5;
        if (second) return reply(plan_each(c.user));
        return reply(R"({"scenes":[{"shots":[{"visual":"first only"}]}]})");
    });
    auto r = direct_scenes(request(5, {"ai-image"}, true), chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(batches(*chat), (std::vector<std::vector<size_t>>{span(0, 4), span(1, 4)}));
    EXPECT_EQ(planned(*r), span(0, 4));
    EXPECT_EQ((*r)["stats"]["retried"], 4);
    EXPECT_TRUE(chat->calls()[1].user.find("- scene 1 [ai-image] first only") != std::string::npos);
}

// A paid key: planning runs up to three ranges at once.
struct PaidKey : ::testing::Test {
    std::shared_ptr<keychain::MemoryStore> keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys{keys};
    testing::TempDir dir;
    providers::KeyLimitsStore limits{dir / "key_limits.json"};
    providers::ScopedKeyLimitsStore scoped_limits{limits};

    void SetUp() override {
        ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-test-0123456789"));
        providers::KeyLimits k;
        k.tpm = 250000;
        k.checkedAt = now_unix_secs();
        limits.save("openai", "gpt-4.1", "sk-test-0123456789", k);
    }

    DirectRequest ranged(size_t ranges) {
        auto r = request(ranges * 2, {"ai-image"}, true);
        r.provider = "openai";
        r.model = "gpt-4.1";
        for (uint64_t i = 0; i < ranges; ++i) r.sequences.push_back({2 * i, 2 * i + 1, "part " + std::to_string(i)});
        r.before = {"- scene 0 [ai-image] the opening"};
        return r;
    }
};

TEST_F(PaidKey, RunsAtMostThreeRangesAtOnceAndAnswersInOrder) {
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    auto chat = std::make_shared<ScriptedChat>([&](const ChatCall& c) {
        {
            // The first three requests wait for each other, so all three are in flight at once.
            std::unique_lock lock(m);
            if (++started <= 3) {
                cv.notify_all();
                cv.wait_for(lock, testing::hang_guard(std::chrono::seconds(5)), [&] { return started >= 3; });
            }
        }
        // Later ranges answer sooner, so the workers finish out of order.
        std::this_thread::sleep_for(std::chrono::milliseconds(batch_positions(c.user).front() < 4 ? 30 : 1));
        return reply(plan_each(c.user));
    });
    auto r = direct_scenes(ranged(5), chat);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(chat->peak(), 3);
    EXPECT_EQ(chat->count(), 5u);
    EXPECT_EQ(planned(*r), span(0, 9));
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ((*r)["scenes"][i]["shots"][0]["visualPrompt"], "scene " + std::to_string(i + 1));
    EXPECT_EQ((*r)["stats"]["parallel"], 3);
    EXPECT_EQ((*r)["stats"]["tier"], "paid");
    EXPECT_EQ((*r)["stats"]["batch"], 10);
    // Only the first range starts from the request's lines on screen.
    for (const auto& c : chat->calls()) {
        bool first = batch_positions(c.user).front() == 0;
        EXPECT_EQ(c.user.find("the opening") != std::string::npos, first) << c.user;
    }

    auto two = planning_all();
    r = direct_scenes(ranged(2), two);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["stats"]["parallel"], 2);
    r = direct_scenes(ranged(1), two);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["stats"]["parallel"], 1);
}

TEST_F(PaidKey, ASpentKeyInOneWorkerStopsTheOthers) {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    auto chat = std::make_shared<ScriptedChat>([&](const ChatCall& c) -> providers::LlmResult<providers::ChatReply> {
        size_t first = batch_positions(c.user).front();
        if (first == 2) return refusal("OpenAI says this key has no credit left.", true);
        // The other ranges are still waiting for their answer.
        std::unique_lock lock(m);
        cv.wait_for(lock, testing::hang_guard(std::chrono::seconds(10)), [&] { return released; });
        return reply(plan_each(c.user));
    });
    auto r = direct_scenes(ranged(6), chat);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "OpenAI says this key has no credit left.");
    // At most the three ranges already under way were sent; a worker of those may still be on its way to the
    // service when the command ends, so their count can only be checked as a bound.
    EXPECT_LE(chat->count(), 3u);
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The abandoned workers take no further range once their answers come back.
    EXPECT_LE(chat->count(), 3u);
}

TEST_F(PaidKey, AWorkerThatPanicsEndsTheCommand) {
    auto chat = std::make_shared<ScriptedChat>([](const ChatCall& c) -> providers::LlmResult<providers::ChatReply> {
        if (batch_positions(c.user).front() == 2) throw std::runtime_error("boom");
        return reply(plan_each(c.user));
    });
    auto r = direct_scenes(ranged(2), chat);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("the director stopped unexpectedly: task panicked with message ")) << r.error();
    EXPECT_NE(r.error().find("boom"), std::string::npos);
}

TEST(Director, RangesFromSequenceCards) {
    struct Case {
        std::vector<SequenceCard> cards;
        size_t scenes;
        std::vector<std::pair<size_t, size_t>> ranges;
    } cases[] = {
        {{{0, 2, "a"}, {3, 5, "b"}}, 6, {{0, 2}, {3, 5}}},
        {{{0, 2, "a"}, {3, 5, "b"}}, 7, {{0, 6}}},  // ends early
        {{{0, 2, "a"}, {4, 5, "b"}}, 6, {{0, 5}}},  // a gap
        {{{0, 3, "a"}, {3, 5, "b"}}, 6, {{0, 5}}},  // an overlap
        {{{1, 5, "a"}}, 6, {{0, 5}}},               // not from the start
        {{{0, 6, "a"}}, 6, {{0, 5}}},               // beyond the last scene
        {{{0, 2, "a"}, {3, 2, "b"}}, 6, {{0, 5}}},  // backwards
        {{}, 6, {{0, 5}}},
    };
    for (const auto& c : cases) {
        auto ranges = scene_ranges(c.cards, c.scenes);
        std::vector<std::pair<size_t, size_t>> got;
        for (const auto& r : ranges) got.emplace_back(r.from, r.to);
        EXPECT_EQ(got, c.ranges);
    }
    auto ranges = scene_ranges({{0, 0, "  Dawn "}, {1, 1, "\t"}}, 2);
    EXPECT_EQ(ranges[0].card, "Dawn");
    EXPECT_EQ(ranges[1].card, std::nullopt);
}

TEST(Director, TokenEstimates) {
    EXPECT_EQ(fixed_prompt_tokens(6001), 1751u);
    std::vector<DirectSceneInput> scenes = {
        {"0123 56789", 0, 1, 0, {}, {}},  // 10 bytes, 2 words: 27
        {std::string(40, 'x') + " " + std::string(31, 'y') + " z", 0, 1, 0, {}, {}}};
    // The second: 74 bytes (19) + 3 words (6) + 20 = 45; (27 + 45) / 2 + 60.
    EXPECT_EQ(per_scene_tokens(scenes), 96u);
}

}  // namespace
}  // namespace lumarro::direction
