// The director plan's numbers (the worked examples and the bounds on the
// request's numbers) and the key plan with its probe against a loopback fake.

#include <gtest/gtest.h>

#include "direction/key_plan.hpp"
#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/key_probe.hpp"
#include "providers/ratelimit.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"

namespace lumarro::direction {
namespace {

using fakes::FakeServer;
using fakes::Received;
using fakes::Reply;

// Returns the plan as JSON or the error text, so one string comparison covers both outcomes. Tier
// and tokens per minute are handed in directly, which is why these cases need no stored key or
// limits.
std::string plan_text(uint32_t scenes, uint64_t chars, bool bible, std::string_view tier, std::optional<uint32_t> tpm,
                      const std::string& model = "gpt-4.1") {
    DirectorPlanQuery q{"openai", model, scenes, chars, bible, false};
    auto plan = estimate_direction(q, tier, tpm);
    return plan ? to_json(*plan).dump() : plan.error();
}

TEST(DirectorPlan, WorkedExamples) {
    struct Case {
        uint32_t scenes;
        uint64_t chars;
        bool bible;
        std::string_view tier;
        std::optional<uint32_t> tpm;
        std::string plan;
    };
    // For the unknown tier, 40 scenes in batches of 5 make 8 calls, and 8 * (5 * 662 + 300) + 2600
    // + 220 * 40 = 40280 tokens. The paid tier takes 10 at a time: 4 calls and 39080 tokens. A
    // project without scenes still counts one call.
    const std::vector<Case> cases = {
        {40, 40000, false, "free", 8000,
         R"({"tier":"free","tpm":8000,"batch":3,"parallel":1,"calls":15,"countedTokens":48290})"},
        {40, 40000, true, "free", 8000,
         R"({"tier":"free","tpm":8000,"batch":2,"parallel":1,"calls":25,"countedTokens":71068})"},
        {40, 40000, false, "unknown", std::nullopt,
         R"({"tier":"unknown","tpm":null,"batch":5,"parallel":1,"calls":8,"countedTokens":)" +
             std::to_string(8 * (5 * 662 + 300) + 1 * 2600 + 220 * 40) + "}"},
        {0, 0, false, "unknown", std::nullopt,
         R"({"tier":"unknown","tpm":null,"batch":5,"parallel":1,"calls":1,"countedTokens":3520})"},
        {40, 40000, false, "paid", 250000,
         R"({"tier":"paid","tpm":250000,"batch":10,"parallel":3,"calls":4,"countedTokens":)" +
             std::to_string(4 * (10 * 662 + 300) + 1 * 2600 + 220 * 40) + "}"},
    };
    for (const auto& c : cases) EXPECT_EQ(plan_text(c.scenes, c.chars, c.bible, c.tier, c.tpm), c.plan);
    // A reasoning model adds its allowance to every call.
    EXPECT_NE(plan_text(40, 40000, false, "free", 8000, "gpt-5-mini"), cases[0].plan);
}

TEST(DirectorPlan, NumbersBeyondTheBoundsAreRefused) {
    // The bounds themselves are allowed, and one more is refused. The other number stays small so
    // that the message can come from one bound alone.
    EXPECT_EQ(plan_text(kPlanMaxScenes + 1, 10, true, "free", 8000),
              "The plan can estimate a project of at most 100000 scenes; this one has 100001.");
    EXPECT_EQ(plan_text(1, kPlanMaxChars + 1, true, "free", 8000),
              "The plan can estimate a narration of at most 100000000 characters; this one has 100000001.");
    // The largest project still answers, with a bible's synthetic reading.
    auto largest = plan_text(kPlanMaxScenes, kPlanMaxChars, true, "free", 8000);
    // An error text would not start this way, so the prefix is enough to show that the plan was
    // made.
    EXPECT_TRUE(largest.starts_with(R"({"tier":"free")")) << largest;
}

// Stands in for the keychain, the limits file and the OpenAI endpoint. Members are destroyed in
// reverse order, so the scoped overrides end before the store and the server they point to; keep
// each one declared after what it uses.
struct KeyPlanTest : ::testing::Test {
    std::shared_ptr<keychain::MemoryStore> keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys{keys};
    testing::TempDir dir;
    providers::KeyLimitsStore limits{dir / "key_limits.json"};
    providers::ScopedKeyLimitsStore scoped_limits{limits};
    FakeServer fake;
    endpoints::ScopedOverride to_fake{"openai", fake.url("/openai")};
    // Read once, so that the time stored and the time expected in the JSON are the same number
    // even if the clock moves on during a test.
    const uint64_t checked = now_unix_secs();

    // Files limits under provider, model and one fixed key, so they are found while the keychain
    // holds that same key. The default model has to be the one a blank OpenAI model falls back to,
    // as a test below relies on it. Passing no tpm stores limits that are known but incomplete.
    void store(std::optional<uint32_t> tpm, const char* model = "gpt-6-luna") {
        providers::KeyLimits k;
        k.tpm = tpm;
        k.rpd = 500;
        k.checkedAt = checked;
        limits.save("openai", model, "sk-plan-0123456789", k);
    }
};

TEST_F(KeyPlanTest, ProbeBodiesAndRefusals) {
    // The two models take different limit fields: the first gets max_completion_tokens with 16,
    // the second max_tokens with 1.
    EXPECT_EQ(providers::probe_request_body("gpt-5-mini").dump(),
              R"({"model":"gpt-5-mini","messages":[{"role":"user","content":"ok"}],"max_completion_tokens":16})");
    EXPECT_EQ(providers::probe_request_body("openai/gpt-oss-120b").dump(),
              R"({"model":"openai/gpt-oss-120b","messages":[{"role":"user","content":"ok"}],"max_tokens":1})");

    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-plan-0123456789"));
    Reply refused = Reply::json(401, "{}");
    refused.headers = {{"x-ratelimit-limit-tokens", "30000"}, {"x-ratelimit-limit-requests", "200"}};
    fake.on("POST", "/openai/chat/completions", {refused});
    auto r = key_plan("openai", std::nullopt, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "OpenAI refused this key (401).");
    EXPECT_EQ(fake.received().at(0).header("Authorization"), "Bearer sk-plan-0123456789");
    // Passes when the header is missing as well as when it names something else; the application
    // must not introduce itself here.
    EXPECT_FALSE(fake.received().at(0).has_header("User-Agent") &&
                 fake.received().at(0).header("User-Agent").starts_with("Lumarro"));
    // The refused answer's limits were stored all the same: tpm 30000 is free.
    auto after = key_plan("openai", std::nullopt, false);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["tier"], "free");
    EXPECT_EQ((*after)["tpm"], 30000);
    EXPECT_EQ((*after)["rpd"], 200);
    // Still the one request from the probe, so the second plan was read from the stored limits.
    EXPECT_EQ(fake.count(), 1u);
}

TEST_F(KeyPlanTest, ModelsTiersAndProbesInThePlan) {
    // No model and no default model: all null, nothing read.
    EXPECT_EQ(key_plan("gemini", std::nullopt, true)->dump(),
              R"({"tier":"unknown","tpm":null,"rpd":null,"checkedAt":null})");
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-plan-0123456789"));
    store(std::nullopt);
    // A blank model counts as no model and falls back to the provider's default, whose limits were
    // stored just above.
    EXPECT_EQ(key_plan("openai", std::string("  "), false)->dump(),
              R"({"tier":"unknown","tpm":null,"rpd":500,"checkedAt":)" + std::to_string(checked) + "}");
    // Limits without tpm: the plan does not probe.
    DirectorPlanQuery q{"openai", "gpt-6-luna", 40, 40000, false, true};
    // The query allows a probe, but an entry already exists for this key and model, and that holds
    // it back even without a tpm. The tier therefore stays unknown and the server sees no request.
    auto plan = director_plan(q);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->tier, "unknown");
    EXPECT_FALSE(plan->tpm);
    EXPECT_EQ(fake.count(), 0u);

    // Nothing stored for this model's key: the probe runs and its limits count.
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "sk-other-0123456789"));
    // A 429 answer serves as well as a success here, because the plan is built from the limit
    // headers and not from the status.
    Reply ok = Reply::json(429, "{}");
    ok.headers = {{"x-ratelimit-limit-tokens", "250000"}, {"x-ratelimit-limit-requests", "10000"}};
    fake.on("POST", "/openai/chat/completions", {ok});
    plan = director_plan(q);
    ASSERT_TRUE(plan);
    EXPECT_EQ(to_json(*plan)["tier"], "paid");
    EXPECT_EQ(plan->tpm, 250000u);
    // 250000 tokens per minute makes the key paid, and a paid key plans three ranges side by side.
    EXPECT_EQ(plan->parallel, 3u);
    // Has to stop the test on failure, since the next line reads the first request received.
    ASSERT_EQ(fake.count(), 1u);
    auto sent = json::parse(fake.received()[0].body);
    EXPECT_EQ(json::to_json(*sent)["max_completion_tokens"], 16);
}

}  // namespace
}  // namespace lumarro::direction
