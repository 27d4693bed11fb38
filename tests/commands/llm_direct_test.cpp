// llm_direct_scenes end to end: through the dispatcher and through the
// command-line tool, against a loopback fake of an OpenAI-style chat service
// that plans whatever scenes a request lists, in plain mode, planning mode
// and, for a paid key, planning with parallel runs.

#include <gtest/gtest.h>

#include "fakes/director_model.hpp"
#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/ratelimit.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Received;
using fakes::Reply;
using testing::ScopedEnv;

std::string direct_args(const std::string& provider, bool context, size_t scenes, const std::string& extra = "") {
    std::string list;
    for (size_t i = 0; i < scenes; ++i)
        list += std::string(i ? "," : "") + R"({"narration":"Scene )" + std::to_string(i + 1) +
                R"( of the story.","durationMs":3000,"maxShots":2})";
    return R"({"req":{"provider":")" + provider + R"(","model":"gpt-4.1","palette":["ai-image","chart"],)" +
           R"("pacing":"calm","context":)" + (context ? "true" : "false") + R"(,"scenes":[)" + list + "]" + extra +
           "}}";
}

size_t planned_scenes(const json::Out& answer) {
    size_t n = 0;
    for (const auto& s : answer["scenes"])
        if (!s["shots"].empty()) ++n;
    return n;
}

struct DirectCommand : ::testing::Test {
    std::shared_ptr<keychain::MemoryStore> keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys{keys};
    testing::TempDir dir;
    providers::KeyLimitsStore limits{dir / "key_limits.json"};
    providers::ScopedKeyLimitsStore scoped_limits{limits};
    ScopedEnv no_key{"OLLAMA_API_KEY", nullptr};
    ScopedEnv no_trace{"LUMARRO_TRACE", nullptr};
    testing::TestApp app;
    FakeServer fake;
};

TEST_F(DirectCommand, OllamaInPlainAndPlanningMode) {
    fake.on("POST", "/v1/chat/completions", [](const Received& r) { return fakes::director_reply(r); });
    ScopedEnv url("OLLAMA_URL", fake.url().c_str());
    for (bool context : {false, true}) {
        SCOPED_TRACE(context);
        size_t before = fake.count();
        auto r = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("ollama", context, 12));
        ASSERT_TRUE(r.ok) << r.text;
        auto answer = r.value();
        EXPECT_EQ(answer["scenes"].size(), 12u);
        EXPECT_EQ(planned_scenes(answer), 12u);
        EXPECT_EQ(answer["scenes"][7]["shots"][0]["visualPrompt"], "scene 8");
        EXPECT_EQ(answer["stats"]["tier"], "unknown");
        EXPECT_EQ(answer["stats"]["batch"], 5);
        EXPECT_EQ(answer["stats"]["calls"], 3);
        EXPECT_EQ(answer["stats"]["usage"]["promptTokens"], 300);
        EXPECT_EQ(fake.count() - before, 3u);
    }
    auto sent = json::parse(fake.received()[0].body);
    ASSERT_TRUE(sent);
    auto body = json::to_json(*sent);
    EXPECT_EQ(body["model"], "gpt-4.1");
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_TRUE(
        body["messages"][0]["content"].get<std::string>().starts_with("You are the editor of a narrated video"));
    EXPECT_EQ(body["max_tokens"], 700 * 5 + 512);
}

TEST_F(DirectCommand, PaidKeyRunsRangesInParallel) {
    const std::vector<std::pair<std::string, std::string>> paid = {{"x-ratelimit-limit-tokens", "250000"},
                                                                   {"x-ratelimit-limit-requests", "10000"}};
    fake.on("POST", "/openai/chat/completions", [&](const Received& r) { return fakes::director_reply(r, paid); });
    endpoints::ScopedOverride to_fake("openai", fake.url("/openai"));
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-test-paid-0123456789"));

    // The first run learns the key's limits from the answers' headers.
    auto plain = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("openai", false, 3));
    ASSERT_TRUE(plain.ok) << plain.text;
    EXPECT_EQ(plain.value()["stats"]["tier"], "paid");

    std::string cards = R"(,"sequences":[{"from":0,"to":3,"card":"one"},{"from":4,"to":7,"card":"two"},)"
                        R"({"from":8,"to":11,"card":"three"},{"from":12,"to":15,"card":"four"}])";
    auto r = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("openai", true, 16, cards));
    ASSERT_TRUE(r.ok) << r.text;
    auto answer = r.value();
    EXPECT_EQ(planned_scenes(answer), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(answer["scenes"][i]["shots"][0]["visualPrompt"], "scene " + std::to_string(i + 1));
    EXPECT_EQ(answer["stats"]["tier"], "paid");
    EXPECT_EQ(answer["stats"]["parallel"], 3);
    EXPECT_EQ(answer["stats"]["calls"], 4);
    for (const auto& got : fake.received()) EXPECT_EQ(got.header("Authorization"), "Bearer sk-test-paid-0123456789");
}

TEST_F(DirectCommand, RefusedKeyEndsAfterOneRequest) {
    fake.on("POST", "/openai/chat/completions", {Reply::json(401, R"({"error":{"message":"Incorrect API key"}})")});
    endpoints::ScopedOverride to_fake("openai", fake.url("/openai"));
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-wrong-0123456789"));
    for (bool context : {false, true}) {
        size_t before = fake.count();
        auto r = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("openai", context, 12));
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.text, "OpenAI refused the API key. Check it in Settings.");
        EXPECT_EQ(fake.count() - before, 1u);
    }
    // No key at all, or no such provider: nothing is sent.
    auto missing = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("groq", false, 3));
    EXPECT_EQ(missing.text, "GROQ_API_KEY is not set — add it in Settings");
    auto unknown = testing::call(app.dispatcher, "llm_direct_scenes", direct_args("anthropic", true, 3));
    EXPECT_EQ(unknown.text, "unknown LLM provider: anthropic");
}

TEST_F(DirectCommand, ArgumentsAreReadBeforeAnyWork) {
    auto r = testing::call(app.dispatcher, "llm_direct_scenes", R"({"req":{"provider":"ollama","model":"m"}})");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.text, "invalid args `req` for command `llm_direct_scenes`: missing field `palette`");
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(DirectCommand, CommandLineToolInEveryMode) {
    fake.on("POST", "/v1/chat/completions", [](const Received& r) { return fakes::director_reply(r); });
    // The tool finds no Secret Service here: OLLAMA_URL comes from the environment.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumarro-test-bus");
    ScopedEnv url("OLLAMA_URL", fake.url().c_str());
    testing::TempDir home;
    std::string cards = R"(,"sequences":[{"from":0,"to":2,"card":"The war"},{"from":3,"to":6,"card":"The peace"}])";
    for (bool context : {false, true}) {
        SCOPED_TRACE(context);
        auto run = testing::run_tool(
            home, "llm_direct_scenes " + testing::shell_quote(direct_args("ollama", context, 7, cards)));
        ASSERT_EQ(run.status, 0) << run.out;
        auto answer = json::Out::parse(run.out);
        EXPECT_EQ(planned_scenes(answer), 7u);
        EXPECT_EQ(answer["scenes"][6]["shots"][0]["visualPrompt"], "scene 7");
        EXPECT_EQ(answer["stats"]["tier"], "unknown");
    }
    // Planning mode sent one run per card.
    auto last = fake.received();
    ASSERT_GE(last.size(), 2u);
    auto user = json::to_json(*json::parse(last.back().body))["messages"][1]["content"].get<std::string>();
    EXPECT_TRUE(user.starts_with("Where we are in the story: The peace\n\n")) << user;

    auto bad = testing::run_tool(home, "llm_direct_scenes '{\"req\":{}}'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "invalid args `req` for command `llm_direct_scenes`: missing field `provider`");
}

}  // namespace
}  // namespace lumarro
