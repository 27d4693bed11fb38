// The chat client against a loopback fake of an OpenAI-style service, with
// waits in virtual time.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/llm_chat.hpp"
#include "providers/ratelimit.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro::providers {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using namespace std::chrono_literals;

// Scripted on the fake and appended to its address by fake.url(), so both sides agree on one path.
// The client is handed the full URL here; the LlmProviders tests below check how that URL is
// built.
constexpr const char* kPath = "/openai/v1/chat/completions";
constexpr const char* kKey = "gsk_test_0123456789abcdef";

// The content field is itself JSON in string form, so the client must unescape it once and hand
// back {"shots":[]} as text. In the usage block 32 of the 42 prompt tokens are cached, and 42 + 7
// gives the total of 49.
const char* kAnswer = R"({"id":"c1","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant",)"
                      R"("content":"{\"shots\":[]}"},"finish_reason":"stop"}],"usage":{"prompt_tokens":42,)"
                      R"("completion_tokens":7,"total_tokens":49,"prompt_tokens_details":{"cached_tokens":32}}})";

// Assigning the headers replaces whatever list Reply::json left there, so a reply carries just the
// headers named by the test. With the default argument that list is empty, which is how a refusal
// without a wait hint is made.
Reply answer_with(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
    Reply r = Reply::json(status, std::move(body));
    r.headers = std::move(headers);
    return r;
}

using testing::ScopedEnv;

// Fixture that gives a test its own clock, limits store and server. Declaration order matters: the
// store's path needs dir, scoped_store refers to store, and destruction runs in reverse, so the
// store is still alive when scoped_store lets go of it.
class LlmChat : public ::testing::Test {
protected:
    // Sends the same two messages with temperature 0.7 and a cap of 800 tokens. Tests spell out
    // the numbers that follow from these, such as the exact body in the first test and the 1824
    // tokens for reasoning models, so changing them here breaks those expectations.
    LlmResult<ChatReply> chat(const std::optional<std::string>& key = kKey, std::string_view model = "llama-3.3-70b",
                              std::string_view provider = "groq") {
        return chat_with_messages(fake.url(kPath), provider, model,
                                  {{"system", "You are a director."}, {"user", "Plan scene 1."}}, key, 0.7f, 800);
    }

    // Converts the clock's own ticks to seconds held as double, so that waits can be compared with
    // literals such as 5s whatever the tick size is.
    std::vector<std::chrono::duration<double>> sleeps() const {
        std::vector<std::chrono::duration<double>> out;
        for (auto d : clock.sleeps()) out.emplace_back(d);
        return out;
    }

    fakes::VirtualClock clock;
    testing::TempDir dir;
    // Tests read this object after a call to see what the client recorded. That works because
    // scoped_store, built from it on the next line, puts it in the place the client writes to.
    KeyLimitsStore store{dir / "key_limits.json"};
    ScopedKeyLimitsStore scoped_store{store};
    ScopedEnv no_trace{"LUMARRO_TRACE", nullptr};
    FakeServer fake;
};

// Follows one successful exchange from end to end: the answer and usage that come back, the exact
// request that went out, and the limits saved from the response headers.
TEST_F(LlmChat, SendsTheRequestAndReadsTheAnswer) {
    fake.on("POST", kPath,
            {answer_with(200, kAnswer,
                         {{"x-ratelimit-limit-tokens", "6000"},
                          {"x-ratelimit-limit-requests", "14400"},
                          {"x-ratelimit-remaining-tokens", "5951"},
                          {"x-ratelimit-remaining-requests", "14399"}})});
    auto r = chat();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->content, R"({"shots":[]})");
    EXPECT_FALSE(r->truncated);
    // The order is prompt, cached, completion: 42, 32 and 7 from kAnswer. The cached count stays a
    // part of the prompt count and is not subtracted from it.
    EXPECT_EQ(r->usage, (LlmUsage{42, 32, 7}));

    ASSERT_EQ(fake.count(), 1u);
    auto got = fake.received()[0];
    EXPECT_EQ(got.header("Authorization"), std::string("Bearer ") + kKey);
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_FALSE(got.has_header("User-Agent"));
    // The body is compared byte for byte, so keys must stay in alphabetical order without spaces.
    // The temperature is 0.7f widened to double, which prints as 0.699999988079071 rather than
    // 0.7. For this model the cap of 800 goes out unchanged.
    EXPECT_EQ(got.body, R"({"max_tokens":800,"messages":[{"content":"You are a director.","role":"system"},)"
                        R"({"content":"Plan scene 1.","role":"user"}],"model":"llama-3.3-70b",)"
                        R"("response_format":{"type":"json_object"},"temperature":0.699999988079071})");

    // The key's limits are kept under its fingerprint, never the key.
    auto k = store.find("groq", "llama-3.3-70b", kKey, now_unix_secs());
    // Assert before the dereferences below, since find() gives an empty result when nothing fresh
    // is on record.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->tpm, 6000u);
    EXPECT_EQ(k->rpd, 14400u);
    EXPECT_EQ(k->tpmLeft, 5951u);
    EXPECT_EQ(k->rpdLeft, 14399u);
    // Looks at the file on disk rather than the store in memory: the id built from provider, model
    // and fingerprint has to be in it, and the plain key must not be.
    auto file = testing::read_file(dir / "key_limits.json");
    EXPECT_NE(file.find(key_limits_id("groq", "llama-3.3-70b", kKey)), std::string::npos);
    EXPECT_EQ(file.find(kKey), std::string::npos);
}

// The request body depends on the model. Both models here get 1024 tokens on top of the caller's
// 800, giving 1824, but o3-mini takes them under another field name and is sent no temperature.
TEST_F(LlmChat, BodyPerModelFamilyAndNoKeyForOllama) {
    // One scripted reply serves both requests, because the fake goes on giving its last reply once
    // the script is used up. The limit header is there so that the keyless call has something it
    // could record.
    fake.on("POST", kPath, {answer_with(200, kAnswer, {{"x-ratelimit-limit-tokens", "100"}})});
    ASSERT_TRUE(chat(std::nullopt, "qwen3:8b", "ollama"));
    ASSERT_TRUE(chat(kKey, "o3-mini", "openai"));
    auto got = fake.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].has_header("Authorization"));
    // Reasoning is turned off for qwen3, while o3-mini below is asked for the low setting.
    EXPECT_EQ(json::parse(got[0].body)->find("reasoning_effort")->as_string(), "none");
    EXPECT_EQ(json::parse(got[0].body)->find("max_tokens")->as_uint(), 1824u);
    // Without a key nothing is recorded.
    EXPECT_FALSE(store.find("ollama", "qwen3:8b", "", now_unix_secs()));

    auto o3 = json::parse(got[1].body);
    EXPECT_EQ(o3->find("max_completion_tokens")->as_uint(), 1824u);
    EXPECT_EQ(o3->find("temperature"), nullptr);
    // The two cap fields exclude each other: a body with max_completion_tokens must not carry
    // max_tokens as well.
    EXPECT_EQ(o3->find("max_tokens"), nullptr);
    EXPECT_EQ(o3->find("reasoning_effort")->as_string(), "low");
}

// A 413 that reports a token limit is an answer about size, not about load. Sending the same
// request again could not succeed, so the client stores the limit, sets too_large for the caller
// to split the work, and returns without waiting.
TEST_F(LlmChat, TooLargeRequestStoresTheLimitAndIsNotResent) {
    const char* body =
        R"({"error":{"message":"Request too large for model `llama-3.3-70b` on tokens per minute (TPM): Limit 6000, )"
        R"(Requested 9120, please reduce your message size and try again.","type":"tokens","code":"rate_limit_exceeded"}})";
    // The limit is read out of the message text: "Limit 6000" becomes the stored tpm and also the
    // figure in the sentence shown to the user. The requested 9120 is not used in either.
    fake.on("POST", kPath, {answer_with(413, body)});
    auto r = chat();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "This request is larger than your Groq plan allows per minute (6000 tokens). It will be sent in "
              "smaller pieces.");
    EXPECT_TRUE(r.error().too_large);
    EXPECT_FALSE(r.error().exhausted);
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
    // Later calls with this key can look the limit up here, so the figure must be saved even
    // though the call itself failed.
    EXPECT_EQ(store.find("groq", "llama-3.3-70b", kKey, now_unix_secs())->tpm, 6000u);

    // Without a number: no count in the sentence, and the old limit when small enough.
    FakeServer other;
    other.on("POST", kPath, {answer_with(413, R"({"error":{"code":"rate_limit_exceeded"}})")});
    auto again = chat_with_messages(other.url(kPath), "openai", "llama-3.3-70b", {{"user", "x"}}, kKey, 0, 10);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message,
              "This request is larger than your OpenAI plan allows per minute. It will be sent in smaller pieces.");
    // The 6000 saved above belongs to groq, and a lookup does not cross providers. With no earlier
    // openai record and no number in the body, the fallback of 8000 is stored.
    EXPECT_EQ(store.find("openai", "llama-3.3-70b", kKey, now_unix_secs())->tpm, 8000u);
}

// The insufficient_quota type outranks the wait hint. A Retry-After of 1 second would normally be
// granted, but waiting does not bring credit back, so the call ends after one request with
// exhausted set.
TEST_F(LlmChat, SpentQuotaStopsAtOnce) {
    fake.on("POST", kPath,
            {answer_with(429,
                         R"({"error":{"message":"You exceeded your current quota, please check your plan.",)"
                         R"("type":"insufficient_quota"}})",
                         {{"Retry-After", "1"}})});
    auto r = chat(kKey, "gpt-4o", "openai");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "OpenAI says this key has no credit left. Add credit to the account, or switch to another provider in "
              "Settings.");
    EXPECT_TRUE(r.error().exhausted);
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
}

// Without a hint the wait is 5 seconds, and the waits of one exchange may add up to 300. That
// makes 60 waits and 61 requests: the first try plus one after each wait. A 61st wait would bring
// the sum to 305, so the client gives up.
TEST_F(LlmChat, BusyServiceIsRetriedForFiveMinutesThenGivenUp) {
    fake.on("POST", kPath, {answer_with(503, "Service Unavailable")});
    auto r = chat();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Groq kept answering 503 — it was still failing after 300s of retrying.");
    EXPECT_TRUE(r.error().exhausted);
    EXPECT_EQ(fake.count(), 61u);
    auto waits = sleeps();
    ASSERT_EQ(waits.size(), 60u);
    for (auto w : waits) EXPECT_EQ(w, 5s);
}

// Each case is refused once and then answered, so exactly one wait is recorded. A hint of 0.2 s is
// raised to the 1 s minimum, a 408 without a hint gets the default 5 s, and with two reset headers
// the tokens' 1.5 s is used rather than the requests' 179.56 s.
TEST_F(LlmChat, RetryWaitsFollowTheService) {
    struct Case {
        const char* name;
        Reply refusal;
        std::chrono::duration<double> wait;
    } cases[] = {
        {"retry-after", answer_with(429, "{}", {{"Retry-After", "20"}}), 20s},
        {"body hint", answer_with(429, R"({"error":{"message":"Please try again in 7.66s."}})"), 7.66s},
        {"reset headers",
         answer_with(503, "{}", {{"x-ratelimit-reset-requests", "2m59.56s"}, {"x-ratelimit-reset-tokens", "1.5s"}}),
         1.5s},
        {"short hint", answer_with(500, "{}", {{"Retry-After", "0.2"}}), 1s},
        {"timeout status", answer_with(408, "{}"), 5s},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A clock and a server for this case alone, so that the counts below start from zero
        // instead of adding up over the loop.
        fakes::VirtualClock local;
        FakeServer server;
        server.on("POST", kPath, {c.refusal, answer_with(200, kAnswer)});
        auto r = chat_with_messages(server.url(kPath), "groq", "llama", {{"user", "x"}}, kKey, 0.2f, 100);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(server.count(), 2u);
        ASSERT_EQ(local.sleeps().size(), 1u);
        // A tolerance is needed because a value such as 7.66 has no exact binary form and also
        // passes through the clock's tick size.
        EXPECT_NEAR(std::chrono::duration<double>(local.sleeps()[0]).count(), c.wait.count(), 1e-6);
    }
}

// The hint of 1h30m is 5400 s, far over the 60 s that a single wait may take. The client does not
// wait a shorter time instead; it stops after one request and tells the user how long the service
// asked for.
TEST_F(LlmChat, LongRateLimitIsADailyAllowance) {
    fake.on("POST", kPath,
            {answer_with(429, R"({"error":{"message":"Rate limit reached. Please try again in 1h30m0s."}})")});
    auto r = chat();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "Groq's rate limit is spent: it asked to be left alone for 1h 30m, which is a daily allowance rather "
              "than a short burst. Wait it out, or switch to another provider in Settings.");
    EXPECT_TRUE(r.error().exhausted);
    EXPECT_EQ(fake.count(), 1u);
}

// The service echoes the key in its error text, so that text must not reach the user: the message
// is a fixed sentence chosen by status. The 400 trailing letters also leave the body invalid as
// JSON, which must not change the outcome.
TEST_F(LlmChat, OtherRefusalsEndAtOnceWithoutTheKey) {
    std::string body = std::string(R"({"error":{"message":"Invalid API key )") + kKey + "\"}}" + std::string(400, 'x');
    fake.on("POST", kPath, {answer_with(400, body)});
    auto r = chat();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Groq turned the request down \u2014 try again, or pick another model in Settings.");
    EXPECT_EQ(r.error().message.find(kKey), std::string::npos);
    EXPECT_FALSE(r.error().exhausted);
    EXPECT_FALSE(r.error().too_large);
    // A 400 may concern this one request, so it leaves the caller free to go on with other work;
    // the 401 below does not.
    EXPECT_FALSE(r.error().fatal);
    EXPECT_EQ(fake.count(), 1u);

    // A refused key is said in a sentence of its own, and stops the work.
    fake.on("POST", kPath, {answer_with(401, body)});
    auto refused = chat();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Groq refused the API key. Check it in Settings.");
    EXPECT_FALSE(refused.error().exhausted);
    EXPECT_FALSE(refused.error().too_large);
    EXPECT_TRUE(refused.error().fatal);
    // The count runs on over the fixture's server: one request for the 400 and one for the 401,
    // neither of them repeated.
    EXPECT_EQ(fake.count(), 2u);
}

// Separates refusals that would meet further requests too (401, 403, 404) from those tied to the
// request's content (400, 422). None of the five is resent.
TEST_F(LlmChat, RefusalsThatNoRetryCanMendAreFatal) {
    struct Case {
        int status;
        bool fatal;
    } cases[] = {{401, true}, {403, true}, {404, true}, {400, false}, {422, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeServer server;
        server.on("POST", kPath, {answer_with(c.status, R"({"error":{"message":"no"}})")});
        auto r = chat_with_messages(server.url(kPath), "groq", "llama", {{"user", "x"}}, kKey, 0, 10);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().fatal, c.fatal);
        // Callers ask stops_work() to decide whether to go on. In these cases it must agree with
        // fatal, as no other reason to stop is present.
        EXPECT_EQ(r.error().stops_work(), c.fatal);
        EXPECT_EQ(server.count(), 1u);
    }
}

// A 200 status is not enough: the reply must hold a choice whose message has text content. HTML,
// an empty choices list and null content all give the same error, and the request is not sent
// again.
TEST_F(LlmChat, SuccessAnswersOfTheWrongShape) {
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"<html>gateway</html>",
         "Groq answered with something that is not a model's reply \u2014 try again, or pick another model in "
         "Settings."},
        {R"({"choices":[]})", "Groq answered with something that is not a model's reply"},
        {R"({"choices":[{"message":{"content":null}}]})", "Groq answered with something that is not a model's reply"},
    };
    for (const auto& c : cases) {
        FakeServer server;
        server.on("POST", kPath, {answer_with(200, c.body)});
        auto r = chat_with_messages(server.url(kPath), "groq", "llama", {{"user", "x"}}, kKey, 0, 10);
        ASSERT_FALSE(r) << c.body;
        // The first case spells out the whole sentence; the others give just its beginning, hence
        // the prefix comparison.
        EXPECT_TRUE(r.error().message.starts_with(c.message)) << r.error().message;
        EXPECT_EQ(server.count(), 1u);
    }

    FakeServer cut;
    // A finish_reason of "length" means the model ran into its token cap. That still counts as
    // success: the partial text is returned as it stands, here the broken JSON {"a":, and
    // truncated tells the caller not to expect a whole document.
    cut.on("POST", kPath,
           {answer_with(200, R"({"choices":[{"message":{"content":"{\"a\":"},"finish_reason":"length"}]})")});
    auto r = chat_with_messages(cut.url(kPath), "groq", "llama", {{"user", "x"}}, kKey, 0, 10);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->truncated);
    EXPECT_EQ(r->content, R"({"a":)");
}

// A connection failure has its own short schedule, apart from the five-minute budget for busy
// services: tries at 0, 2 and 6 seconds of virtual time, then an error that stops the work.
TEST_F(LlmChat, UnreachableServiceIsTriedThreeTimesThenStopsTheWork) {
    std::vector<ServiceWait> waits;
    set_service_wait_listener([&](const ServiceWait& w) { waits.push_back(w); });
    auto r = chat_with_messages(fakes::refused_url(kPath), "deepseek", "deepseek-chat", {{"user", "x"}}, kKey, 0, 10);
    // The listener holds a reference to the local vector and is registered outside this test. It
    // is removed before the first assertion, because a failing ASSERT returns at once and would
    // leave it pointing at a dead object.
    set_service_wait_listener({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "DeepSeek can't be reached \u2014 check your connection and try again.");
    // A refused connection is not waited out like a busy service: two short
    // waits, then the caller stops rather than asking again.
    EXPECT_EQ(clock.sleeps(), (std::vector<Clock::duration>{2s, 4s}));
    EXPECT_TRUE(r.error().stops_work());
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[1].service, "DeepSeek");
    // next_try is the number of the request that follows the wait, not of the one that failed. The
    // second wait comes after try 2, so it announces try 3.
    EXPECT_EQ(waits[1].next_try, 3u);
    EXPECT_EQ(waits[1].seconds, 4.0);
    EXPECT_EQ(waits[1].reason, "unreachable");
}

// The same listener also hears about waits on a busy service, with the reason "busy" and the
// length taken from the hint. The body is plain text here, so a refusal need not be JSON for its
// Retry-After header to count.
TEST_F(LlmChat, BusyWaitsAreReportedWithTheirTry) {
    std::vector<ServiceWait> waits;
    set_service_wait_listener([&](const ServiceWait& w) { waits.push_back(w); });
    fake.on("POST", kPath, {answer_with(429, "slow down", {{"retry-after", "20"}}), answer_with(200, kAnswer)});
    auto r = chat();
    set_service_wait_listener({});
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].service, "Groq");
    EXPECT_EQ(waits[0].next_try, 2u);
    EXPECT_EQ(waits[0].seconds, 20.0);
    EXPECT_EQ(waits[0].reason, "busy");
}

// The reply is 9 × 1048576 = 9437184 bytes against a cap of 8 MB. Asking again would bring the
// same oversized answer, so the call fails after one request and no wait.
TEST_F(LlmChat, AnAnswerOverItsCapNamesTheService) {
    Reply huge = Reply::bytes(9ull * 1048576);
    // Labelled as JSON so that the size, not the content type, is what the client objects to.
    huge.content_type = "application/json";
    fake.on("POST", kPath, {huge});
    auto r = chat();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "Groq sent an answer larger than 8 MB, more than the app can read \u2014 try again, or pick another "
              "model in Settings.");
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
}

// Tracing is switched on by the exact value "1". The lines can be compared as text because the
// times come from the virtual clock.
TEST_F(LlmChat, TraceGoesToStandardErrorOnlyWhenAskedExactly) {
    fake.on("POST", kPath, {answer_with(503, "busy"), answer_with(200, kAnswer)});
    {
        ScopedEnv trace("LUMARRO_TRACE", "1");
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(chat());
        std::string err = ::testing::internal::GetCapturedStderr();
        // A try gives one line with the time since the start and the total waited, and a refusal
        // adds a line with its body. The second try shows 5.0 s for both, as the default wait is
        // the only time that passes. Tokens are printed once an answer has arrived.
        EXPECT_EQ(err,
                  "llm groq llama-3.3-70b: 0.0 s, try 1, status 503, waited 0.0 s\n"
                  "llm groq llama-3.3-70b: refused: busy\n"
                  "llm groq llama-3.3-70b: 5.0 s, try 2, status 200, waited 5.0 s, 42 in / 7 out tokens\n");
        EXPECT_EQ(err.find(kKey), std::string::npos);
    }
    // Values that a looser check might take for "on", among them a 1 with a trailing blank, must
    // leave standard error empty.
    for (const char* value : {"true", "1 ", "0"}) {
        ScopedEnv trace("LUMARRO_TRACE", value);
        fake.on("POST", kPath, {answer_with(200, kAnswer)});
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(chat());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << value;
    }
}

// Every provider through its row of the endpoints table and its key in the
// credential store.
class LlmProviders : public LlmChat {
protected:
    // Shared with scoped_keys below, which is why the tests can write a key through this pointer
    // and have the client find it. It has to be declared first, since scoped_keys is initialised
    // from it.
    std::shared_ptr<keychain::MemoryStore> keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys{keys};
    // The Ollama address and key can come from the environment, so both variables are put under
    // the fixture's control; otherwise the settings of the machine running the tests could change
    // the outcome.
    ScopedEnv no_url{"OLLAMA_URL", nullptr};
    ScopedEnv no_key{"OLLAMA_API_KEY", nullptr};
};

// The providers share one fake server but get a path prefix and a key of their own. A mix-up
// between table rows would show in the recorded path, and a mix-up between credentials in the
// Authorization header.
TEST_F(LlmProviders, EachProviderIsReachedWithItsKey) {
    struct Case {
        const char* provider;
        const char* key_name;
    } cases[] = {
        {"openai", "OPENAI_API_KEY"},
        {"groq", "GROQ_API_KEY"},
        {"gemini", "GEMINI_API_KEY"},
        {"deepseek", "DEEPSEEK_API_KEY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider);
        std::string prefix = std::string("/") + c.provider;
        fake.on("POST", prefix + "/chat/completions", {answer_with(200, kAnswer)});
        // Points the provider's base address at the fake for this pass of the loop. The client
        // adds /chat/completions to it.
        endpoints::ScopedOverride to_fake(c.provider, fake.url(prefix));
        std::string key = std::string("key-of-") + c.provider;
        ASSERT_TRUE(keys->write(c.key_name, key));
        auto r = llm_chat(c.provider, "some-model", {{"user", "x"}}, 0.5f, 100);
        ASSERT_TRUE(r) << r.error().message;
        // llm_chat returns a pair: the answer's text, then whether it was cut off.
        EXPECT_EQ(r->first, R"({"shots":[]})");
        EXPECT_FALSE(r->second);
        // The server keeps the requests of earlier cases, so the latest one is taken.
        auto got = fake.received().back();
        EXPECT_EQ(got.path, prefix + "/chat/completions");
        EXPECT_EQ(got.header("Authorization"), "Bearer " + key);
    }
}

// The address is given with a trailing slash, yet the request must arrive at
// /ollama/v1/chat/completions without a doubled one. A missing key is no error for this provider:
// the request goes out without an Authorization header.
TEST_F(LlmProviders, OllamaWithAndWithoutItsOptionalKey) {
    fake.on("POST", "/ollama/v1/chat/completions", {answer_with(200, kAnswer)});
    ScopedEnv url("OLLAMA_URL", (fake.url("/ollama") + "/").c_str());
    ASSERT_TRUE(llm_chat_provider("ollama", "llama3.1:8b", {{"user", "x"}}, 0.5f, 100));
    // Stored with blanks around it; the header checked below must carry the trimmed key.
    ASSERT_TRUE(keys->write("OLLAMA_API_KEY", " ollama-secret "));
    ASSERT_TRUE(llm_chat_provider("ollama", "llama3.1:8b", {{"user", "x"}}, 0.5f, 100));
    auto got = fake.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].has_header("Authorization"));
    EXPECT_EQ(got[1].header("Authorization"), "Bearer ollama-secret");
}

// Both mistakes are found before a request is made. Provider names are matched exactly, so
// "Ollama" and "OpenAI" are as unknown as an empty name. The errors are fatal, because repeating
// the call would change nothing.
TEST_F(LlmProviders, UnknownProviderAndMissingKeySendNothing) {
    for (const char* name : {"Ollama", "OpenAI", "anthropic", ""}) {
        auto r = llm_chat_provider(name, "m", {{"user", "x"}}, 0.5f, 100);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, std::string("unknown LLM provider: ") + name);
        EXPECT_FALSE(r.error().exhausted || r.error().too_large);
        EXPECT_TRUE(r.error().fatal);
    }
    // The address does lead to the fake, so a request sent in spite of the missing key would show
    // up in the count at the end.
    endpoints::ScopedOverride to_fake("groq", fake.url());
    auto r = llm_chat("groq", "m", {{"user", "x"}}, 0.5f, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "GROQ_API_KEY is not set — add it in Settings");
    EXPECT_FALSE(r.error().exhausted || r.error().too_large);
    EXPECT_TRUE(r.error().fatal);
    EXPECT_EQ(fake.count(), 0u);
}

}  // namespace
}  // namespace lumarro::providers
