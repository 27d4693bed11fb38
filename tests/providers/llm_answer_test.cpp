/*
 * Checks both ends of a chat completion call without any network: the request body built from a
 * model name, messages, temperature and token limit, and the reading of the service's answer into
 * content, usage and a truncation flag. Further tests cover the text helpers that pull a JSON
 * object out of loose prose, split words and shorten bodies, and the one-line trace of a call.
 * Each test builds its own input and shares no state, so their order does not matter. Expected
 * error texts are compared literally, so rewording one in the code breaks a test here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::providers {
namespace {

// The outer braces are the vector and the next pair is one JSON value; nlohmann makes an object of
// it because each inner list is a string key with a value.
std::vector<nlohmann::json> one_message() { return {{{"role", "user"}, {"content", "hi"}}}; }

TEST(LlmBody, FieldsPerModelFamily) {
    struct Case {
        // The rows mix letter case and vendor prefixes because the family has to be recognised in
        // spite of both, as with "O3" and "groq/DeepSeek-R1".
        const char* model;
        const char* tokens_key;
        // Every call below asks for 500 tokens. Rows with a reasoning effort, even "none", expect
        // an allowance of 1024 on top, 500 + 1024 = 1524; the others expect 500 unchanged.
        uint64_t tokens;
        bool temperature;
        const char* effort;  // nullptr: no reasoning_effort
    } cases[] = {
        {"o1-mini", "max_completion_tokens", 1524, false, "low"},
        {"O3", "max_completion_tokens", 1524, false, "low"},
        {"gpt-5-mini", "max_completion_tokens", 1524, false, "low"},
        {"gpt-4o-mini", "max_tokens", 500, true, nullptr},
        {"deepseek-chat", "max_tokens", 1524, true, "none"},
        {"deepseek-r1-distill-llama-70b", "max_tokens", 1524, true, "none"},
        {"groq/DeepSeek-R1", "max_tokens", 1524, true, "low"},
        {"llama-3.3-70b-versatile", "max_tokens", 500, true, nullptr},
        {"Qwen/Qwen3-32B", "max_tokens", 1524, true, "none"},
        {"openai/gpt-oss-120b", "max_tokens", 1524, true, "low"},
        {"gemini-2.5-flash", "max_tokens", 1524, true, "low"},
        {"models/gemini-pro", "max_tokens", 500, true, nullptr},
    };
    for (const auto& c : cases) {
        auto body = chat_request_body(c.model, one_message(), 0.5f, 500);
        SCOPED_TRACE(c.model);
        EXPECT_EQ(body["model"], c.model);
        EXPECT_EQ(body["response_format"], nlohmann::json({{"type", "json_object"}}));
        EXPECT_EQ(body["messages"], nlohmann::json(one_message()));
        EXPECT_EQ(body[c.tokens_key], c.tokens);
        // Exactly one of the two token keys may be present. Absence is tested with contains()
        // because operator[] on a non-const object would insert the missing key as null.
        EXPECT_EQ(body.contains("max_tokens"), std::string_view(c.tokens_key) == "max_tokens");
        EXPECT_EQ(body.contains("max_completion_tokens"), std::string_view(c.tokens_key) != "max_tokens");
        EXPECT_EQ(body.contains("temperature"), c.temperature);
        if (c.effort)
            EXPECT_EQ(body["reasoning_effort"], c.effort);
        else
            EXPECT_FALSE(body.contains("reasoning_effort"));
    }
}

TEST(LlmBody, WireTextHasSortedKeysAndTheFloatTemperature) {
    // The float 0.7f is widened to double before it is written, hence 0.699999988079071 in the
    // text. This model gets no reasoning allowance, so 4000 stays as it is.
    auto body = chat_request_body("llama-3.3-70b", one_message(), 0.7f, 4000);
    EXPECT_EQ(json::Out(body).dump(),
              R"({"max_tokens":4000,"messages":[{"content":"hi","role":"user"}],"model":"llama-3.3-70b",)"
              R"("response_format":{"type":"json_object"},"temperature":0.699999988079071})");

    // JSON has no number for NaN or infinity, so the temperature reads back as null for both.
    auto nan = chat_request_body("llama", one_message(), std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_TRUE(nan["temperature"].is_null());
    auto inf = chat_request_body("llama", one_message(), std::numeric_limits<float>::infinity(), 1);
    EXPECT_TRUE(inf["temperature"].is_null());
    // The allowance does not wrap for the largest token count.
    auto big = chat_request_body("deepseek-chat", one_message(), 0, 4294967295u);
    EXPECT_EQ(big["max_tokens"], 4294967295ull + 1024);
}

TEST(LlmAnswer, ReadsContentUsageAndTruncation) {
    auto r = parse_chat_answer(R"( {"id":"x","choices":[{"index":0,"message":{"role":"assistant",
        "content":"{\"a\":1}"},"finish_reason":"length"},{"message":{"content":"second"}}],
        "usage":{"prompt_tokens":120,"completion_tokens":30,"prompt_tokens_details":{"cached_tokens":100}}} )");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->content, R"({"a":1})");
    EXPECT_TRUE(r->truncated);
    // The fields are prompt, cached and completion tokens, in that order. Of the two choices only
    // the first is read, and its finish reason "length" is what sets truncated.
    EXPECT_EQ(r->usage, (LlmUsage{120, 100, 30}));

    // An empty string is still content, unlike the null or absent content refused in the next
    // test, and a null usage counts as all zeros.
    auto plain = parse_chat_answer(R"({"choices":[{"message":{"content":""},"finish_reason":"stop"}],
        "usage":null})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->content, "");
    EXPECT_FALSE(plain->truncated);
    EXPECT_EQ(plain->usage, LlmUsage{});

    // Counts that are absent, or whose details object is null, become zero while the one given is
    // kept.
    auto partial = parse_chat_answer(R"({"choices":[{"message":{"content":"x"},"finish_reason":null}],
        "usage":{"completion_tokens":3,"prompt_tokens_details":null}})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->usage, (LlmUsage{0, 0, 3}));
}

// Valid JSON of the wrong shape gets a message naming the problem, while text that is not JSON
// gets one starting with "parse error". Repeated keys need their own check, as an ordinary
// nlohmann parse keeps just one of the values.
TEST(LlmAnswer, RefusesAnswersOfAnotherShape) {
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {R"({"choices":[]})", "no content"},
        {R"({"choices":[{"message":{"content":null}}]})", "no content"},
        {R"({"choices":[{"message":{}}]})", "no content"},
        {R"({"choices":[{"message":{"content":"a","content":"b"}}]})", "duplicate field `content`"},
        {R"({"choices":[],"choices":[]})", "duplicate field `choices`"},
        {R"({"usage":null})", "missing field `choices`"},
        {R"({"choices":[{"finish_reason":"stop"}]})", "missing field `message`"},
        {R"({"choices":[{"message":{"content":"x"}}],"usage":{"prompt_tokens":-1}})",
         "invalid value: integer `-1`, expected u32"},
    };
    for (const auto& c : cases) {
        auto r = parse_chat_answer(c.body);
        ASSERT_FALSE(r) << c.body;
        EXPECT_EQ(r.error(), c.error);
    }
    // Extra text after a complete object and an empty body both count as parse errors.
    for (const char* bad : {"<html>busy</html>", R"({"choices":[]} trailing)", ""}) {
        auto r = parse_chat_answer(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().starts_with("parse error")) << r.error();
    }
}

TEST(LlmHelpers, ExtractJsonObject) {
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"```json\n{\"a\": 1}\n```", "{\"a\": 1}"},
        {"```\n{\"a\": 1}\n``````", "{\"a\": 1}"},
        {"Here it is: {\"a\": {\"b\": 2}} hope that helps", "{\"a\": {\"b\": 2}}"},
        {"  no braces at all \n", "no braces at all"},
        {"} before {", "} before {"},
        {"{", "{"},
        {"\u3000{}\u3000", "{}"},
    };
    // The result runs from the first "{" to the last "}", which keeps nested objects whole. Where
    // no such span exists, as in "} before {" or a lone "{", the trimmed text comes back instead.
    for (const auto& c : cases) EXPECT_EQ(extract_json_object(c.text), c.out) << c.text;
}

TEST(LlmHelpers, WordsTrimmedTextAndSnippets) {
    // Unicode spaces separate words just as ASCII ones do, and a run of them yields no empty
    // words.
    EXPECT_EQ(split_words("  one\ttwo\n\nthree\u00A0four\u2003five\u3000"),
              (std::vector<std::string>{"one", "two", "three", "four", "five"}));
    EXPECT_TRUE(split_words(" \t\n\u2028").empty());
    EXPECT_EQ(split_words("caf\u00E9 \u4E2D\u6587"), (std::vector<std::string>{"caf\u00E9", "\u4E2D\u6587"}));

    EXPECT_EQ(json_trimmed_text(json::Value(" \n hello world\u00A0")), "hello world");
    // A value that is not a string and a string of nothing but spaces give the same empty result,
    // so callers need one test for both.
    EXPECT_EQ(json_trimmed_text(json::Value(3)), std::nullopt);
    EXPECT_EQ(json_trimmed_text(json::Value(" \t\u00A0")), std::nullopt);
    EXPECT_EQ(json_trimmed_text(json::Value("")), std::nullopt);
    EXPECT_EQ(json_trimmed_text(json::Value(nullptr)), std::nullopt);

    std::string exact(300, 'a');
    // The limit is 300 bytes: a text of exactly that length is returned without the ellipsis, and
    // one more byte brings the cut.
    EXPECT_EQ(body_snippet(exact), exact);
    EXPECT_EQ(body_snippet(exact + "b"), exact + "\u2026");
    // A cut inside a two-byte letter keeps the letter whole or leaves it out.
    std::string accents = std::string(299, 'a') + "\u00E9\u00E9";
    EXPECT_EQ(body_snippet(accents), std::string(299, 'a') + "\u2026");
}

TEST(LlmTrace, LineFormat) {
    // Times are rounded to one decimal, and the 4 cached tokens do not appear in the line.
    EXPECT_EQ(trace_line("groq", "llama", Seconds(12.34), 2, 200, Seconds(5), LlmUsage{120, 4, 30}),
              "llm groq llama: 12.3 s, try 2, status 200, waited 5.0 s, 120 in / 30 out tokens");
    // Without usage the token part is left out altogether, not printed as zeros.
    EXPECT_EQ(trace_line("ollama", "qwen3:8b", Seconds(0.04), 1, 503, Seconds(0), std::nullopt),
              "llm ollama qwen3:8b: 0.0 s, try 1, status 503, waited 0.0 s");
}

}  // namespace
}  // namespace lumarro::providers
