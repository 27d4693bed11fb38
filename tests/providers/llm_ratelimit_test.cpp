/*
 * Checks the rules behind rate limits, first the limits kept per key and then the waits between
 * retries. Limits are read from response headers or from the text of a refusal, filed under
 * provider, model and a fingerprint of the key, and looked up again while they are less than about
 * a day old. For the waits, a hint is parsed from headers or body, granted or refused against a
 * budget, and turned into a sentence when the client gives up. Times are passed in as plain
 * numbers, so no test here sleeps or reads the real clock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "json/value.hpp"
#include "providers/ratelimit.hpp"
#include "support/call.hpp"

namespace lumarro::providers {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A fixed "now" in Unix seconds. Record ages are written as offsets from it, for example kNow -
// 86401 for a day and one second.
constexpr uint64_t kNow = 1'800'000'000;

// Builds a record without the two remaining counts, which stay unset unless a test fills them in.
// Mind the order of arguments: the time comes before the optional request limit.
KeyLimits limits(std::optional<uint32_t> tpm, uint64_t checked_at, std::optional<uint32_t> rpd = std::nullopt) {
    KeyLimits k;
    k.tpm = tpm;
    k.rpd = rpd;
    k.checkedAt = checked_at;
    return k;
}

// A header is read as a decimal number, with the fraction cut off and values too big for 32 bits
// held at 4294967295. Negative, non-finite and hexadecimal forms give nothing. Spaces and tabs
// around the number are accepted, but a newline is not.
TEST(KeyLimitsHeaders, LimitHeaderValues) {
    struct Case {
        std::optional<std::string> header;
        std::optional<uint32_t> value;
    } cases[] = {
        {"6000", 6000},
        {" 6000\t", 6000},
        {"+12", 12},
        {"6000.9", 6000},
        {"1e4", 10000},
        {"0.5", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"1e300", 4294967295u},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"NaN", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {"60\xC3\xA9", std::nullopt},
        {"60\n", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(limit_header_value(c.header), c.value) << (c.header ? *c.header : "<absent>");
}

// A record is made when at least one of the two limits is readable. Remaining counts alone are not
// enough, since they say nothing about the size of the allowance.
TEST(KeyLimitsHeaders, RecordNeedsTokenOrRequestLimit) {
    Headers remaining_only = {{"x-ratelimit-remaining-tokens", "100"}, {"x-ratelimit-remaining-requests", "5"}};
    EXPECT_FALSE(key_limits_from_headers(remaining_only, kNow));

    // Header names match whatever their case. The unreadable last value leaves just its own field
    // unset and does not spoil the record.
    Headers full = {{"X-RateLimit-Limit-Tokens", "6000"},
                    {"x-ratelimit-limit-requests", "14400"},
                    {"x-ratelimit-remaining-tokens", "5800"},
                    {"x-ratelimit-remaining-requests", "bad value"}};
    auto k = key_limits_from_headers(full, kNow);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->tpm, 6000u);
    EXPECT_EQ(k->rpd, 14400u);
    EXPECT_EQ(k->tpmLeft, 5800u);
    EXPECT_EQ(k->rpdLeft, std::nullopt);
    EXPECT_EQ(k->checkedAt, kNow);

    auto requests_only = key_limits_from_headers({{"x-ratelimit-limit-requests", "30"}}, kNow);
    ASSERT_TRUE(requests_only);
    EXPECT_EQ(requests_only->tpm, std::nullopt);
    EXPECT_EQ(requests_only->rpd, 30u);
}

TEST(KeyLimitsIds, FingerprintIgnoresSurroundingBlanksAndHidesTheKey) {
    // SHA-256("abc") starts ba7816bf8f01cfea.
    EXPECT_EQ(key_fingerprint("abc"), "ba7816bf8f01cfea");
    // Trimming covers newlines and, on the next line, Unicode blanks such as U+00A0 and U+3000, so
    // a key pasted with stray blanks finds the same records. The fingerprint is the first 16 hex
    // digits, or 8 bytes, of the hash.
    EXPECT_EQ(key_fingerprint("  abc\n"), "ba7816bf8f01cfea");
    EXPECT_EQ(key_fingerprint("\u00A0abc\u3000"), "ba7816bf8f01cfea");
    EXPECT_NE(key_fingerprint("abd"), key_fingerprint("abc"));
    // The parts are joined with a bar, and the key is trimmed here as well. These ids are the
    // record names in the file, so a change of format would orphan records already saved.
    EXPECT_EQ(key_limits_id("groq", "llama-3.3-70b", " abc "), "groq|llama-3.3-70b|ba7816bf8f01cfea");
}

// The match is strict: "Limit" with a capital, one space, then digits. Just the first "Limit " is
// tried, so "Limit x then Limit 7" gives nothing. A number beyond 32 bits is dropped here, whereas
// a header value of that size is held at the maximum.
TEST(KeyLimitsIds, LimitFromMessage) {
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"Request too large on tokens per min (TPM): Limit 6000, Requested 9000", 6000},
        {"Limit 50000", 50000},
        {"limit 6000", std::nullopt},
        {"Limit: 6000", std::nullopt},
        {"Limit  6000", std::nullopt},
        {"Limit 4294967296", std::nullopt},
        {"Limit x then Limit 7", std::nullopt},
        {"no number here", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(limit_from_message(c.text), c.value) << c.text;
}

// Picks the token limit to store after a request was too large. A number in the body decides if it
// is moderate: 6000 and 30000 are taken, but 50000 gives 8000 even though the old record says
// 20000. Without a number, an old limit of 20000 is kept, while 40000 or no record gives 8000.
TEST(KeyLimitsIds, TooLargeCorrection) {
    KeyLimits old = limits(20000, kNow - 100, 1000);
    old.tpmLeft = 5;
    old.rpdLeft = 900;
    KeyLimits big_old = limits(40000, kNow - 100);
    struct Case {
        const char* body;
        std::optional<KeyLimits> old;
        uint32_t tpm;
    } cases[] = {
        {"rate_limit_exceeded: Limit 6000, Requested 9000", std::nullopt, 6000},
        {"rate_limit_exceeded: Limit 30000", std::nullopt, 30000},
        {"rate_limit_exceeded: Limit 50000", old, 8000},
        {"rate_limit_exceeded", old, 20000},
        {"rate_limit_exceeded", big_old, 8000},
        {"rate_limit_exceeded", std::nullopt, 8000},
    };
    for (const auto& c : cases) {
        KeyLimits k = too_large_limits(c.body, c.old, kNow);
        EXPECT_EQ(k.tpm, c.tpm) << c.body;
        EXPECT_EQ(k.checkedAt, kNow);
        // Just the token limit and the time are renewed. The request limit and both remaining
        // counts are carried over from the old record, or stay unset without one.
        EXPECT_EQ(k.rpd, c.old ? c.old->rpd : std::nullopt);
        EXPECT_EQ(k.tpmLeft, c.old ? c.old->tpmLeft : std::nullopt);
        EXPECT_EQ(k.rpdLeft, c.old ? c.old->rpdLeft : std::nullopt);
    }
}

// A lookup tries the exact provider, model and key first, then falls back to the newest fresh
// record of the same provider and key. A record is fresh up to and including 86400 seconds.
TEST(KeyLimitsStoreTest, LookupByKeyModelAndFreshness) {
    TempDir dir;
    KeyLimitsStore store(dir / "key_limits.json");
    store.save("groq", "llama", "key-1", limits(6000, kNow - 86400));
    // One second past the limit. A lookup of this model must pass over its own 1000 and return
    // gemma's 4000, which is 10 seconds old against mixtral's 50.
    store.save("groq", "old", "key-1", limits(1000, kNow - 86401));
    store.save("groq", "mixtral", "key-1", limits(5000, kNow - 50));
    store.save("groq", "gemma", "key-1", limits(4000, kNow - 10));
    store.save("openai", "gpt-4o", "key-2", limits(30000, kNow));

    // Exact record, exactly a day old: still answered.
    EXPECT_EQ(store.find("groq", "llama", "key-1", kNow)->tpm, 6000u);
    // The same key with surrounding blanks is the same key.
    EXPECT_EQ(store.find("groq", "llama", " key-1\n", kNow)->tpm, 6000u);
    // A day and a second old: the newest fresh record of another model instead.
    EXPECT_EQ(store.find("groq", "old", "key-1", kNow)->tpm, 4000u);
    // No record of that model: the newest fresh one of the same provider and key.
    EXPECT_EQ(store.find("groq", "unknown", "key-1", kNow)->tpm, 4000u);
    // Another provider with the same key, or another key: nothing.
    EXPECT_FALSE(store.find("openai", "llama", "key-1", kNow));
    // key-2 does have a fresh record, but under openai, so a groq lookup must not reach it.
    EXPECT_FALSE(store.find("groq", "llama", "key-2", kNow));
    // Everything stale: nothing.
    EXPECT_FALSE(store.find("groq", "llama", "key-1", kNow + 86401));
}

// Pins the file's exact text: fields in a fixed order, unset values written as null, no spaces.
// Saving also has to create the missing "data" folder.
TEST(KeyLimitsStoreTest, FileFormatAndReload) {
    TempDir dir;
    auto file = dir / "data" / "key_limits.json";
    {
        // The inner block ends this store before the file is read, so what follows depends on the
        // disk alone and not on records in memory.
        KeyLimitsStore store(file);
        KeyLimits k = limits(6000, 1700000000, 14400);
        k.tpmLeft = 5800;
        store.save("groq", "llama", "abc", k);
    }
    EXPECT_EQ(
        read_file(file),
        R"({"groq|llama|ba7816bf8f01cfea":{"tpm":6000,"rpd":14400,"tpmLeft":5800,"rpdLeft":null,"checkedAt":1700000000}})");
    // No temporary file may be left beside the finished one after a save.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // A new store (a new run) reads the file back once.
    KeyLimitsStore again(file);
    // 100 seconds after checkedAt, well within the day for which a record is fresh.
    auto k = again.find("groq", "llama", "abc", 1700000100);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->tpm, 6000u);
    EXPECT_EQ(k->tpmLeft, 5800u);
    EXPECT_EQ(k->rpdLeft, std::nullopt);
}

// The file is accepted whole or not at all: one bad record discards its good neighbours too. That
// must not block the store, whose next save writes a valid file holding the new record alone.
TEST(KeyLimitsStoreTest, MalformedFilesCountAsEmptyAndAreReplaced) {
    const char* bad_files[] = {
        // One record lacks checkedAt: the whole file is ignored.
        R"({"groq|a|ba7816bf8f01cfea":{"tpm":1,"checkedAt":5},"groq|b|ba7816bf8f01cfea":{"tpm":2}})",
        // A key twice inside a record.
        R"({"groq|a|ba7816bf8f01cfea":{"tpm":1,"tpm":2,"checkedAt":5}})",
        R"({"groq|a|ba7816bf8f01cfea":{"tpm":-1,"checkedAt":5}})",
        R"({"groq|a|ba7816bf8f01cfea":{"tpm":4294967296,"checkedAt":5}})",
        R"({"groq|a|ba7816bf8f01cfea":{"checkedAt":1.5}})",
        R"({"groq|a|ba7816bf8f01cfea":[1,2,3,4,5]})",
        R"([])",
        "not json",
        "",
    };
    for (const char* text : bad_files) {
        TempDir dir;
        auto file = dir / "key_limits.json";
        write_file(file, text);
        KeyLimitsStore store(file);
        // The ids in the bad files use the fingerprint of "abc", and a checkedAt of 5 is only 5
        // seconds old at time 10. A parser that let such a record through would therefore find it
        // here; neither the key nor its age hides it.
        EXPECT_FALSE(store.find("groq", "a", "abc", 10)) << text;
        store.save("groq", "c", "abc", limits(3, 10));
        EXPECT_EQ(read_file(file),
                  R"({"groq|c|ba7816bf8f01cfea":{"tpm":3,"rpd":null,"tpmLeft":null,"rpdLeft":null,"checkedAt":10}})")
            << text;
    }

    // Absent limits, null limits and unknown keys are fine.
    auto ok = parse_key_limits_file(R"({"x|y|z":{"rpd":null,"other":true,"checkedAt":0}})");
    // checkedAt is the one required field, and 0 is a valid value for it. The id is not checked
    // for a real fingerprint, as "x|y|z" shows.
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at("x|y|z"), limits(std::nullopt, 0));
}

// Saves from several threads must neither lose records nor leave a half-written file. The file
// left at the end has to hold everything, so an older copy may not overwrite a newer one.
TEST(KeyLimitsStoreTest, ConcurrentSavesLeaveOneWholeNewestCopy) {
    TempDir dir;
    auto file = dir / "key_limits.json";
    KeyLimitsStore store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&store, t] {
            // Models are numbered t * 100 + i with i below 25, so no two threads share a name: 8 ×
            // 25 gives the 200 distinct records expected below. The thread number is captured by
            // value because the outer loop goes on changing it.
            for (int i = 0; i < 25; ++i)
                store.save("groq", "m" + std::to_string(t * 100 + i), "key", limits(static_cast<uint32_t>(i), kNow));
        });
    // The file is read after the last thread has finished. The joins also keep the store alive for
    // as long as a thread uses it.
    for (auto& t : threads) t.join();
    auto records = parse_key_limits_file(read_file(file));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 200u);
}

// A plain file stands where the folder should be, so the path can be neither created nor written.
// save() reports nothing to its caller, and the record has to remain usable from memory.
TEST(KeyLimitsStoreTest, UnwritableFolderIsIgnored) {
    TempDir dir;
    write_file(dir / "blocker", "a file where a folder should be");
    KeyLimitsStore store(dir / "blocker" / "key_limits.json");
    store.save("groq", "m", "key", limits(1, kNow));
    // Kept in memory for the rest of the run.
    EXPECT_EQ(store.find("groq", "m", "key", kNow)->tpm, 1u);
}

// ---- retry waits -----------------------------------------------------------

TEST(RetryWaits, BudgetOfEachWaitAndOfTheExchange) {
    // The arguments are the wait asked for and the time already waited. A short wait is raised to
    // 1 s, and one over 60 s is refused rather than shortened.
    EXPECT_EQ(granted_wait(Seconds(0.2), Seconds(0)), Seconds(1));
    EXPECT_EQ(granted_wait(Seconds(60), Seconds(0)), Seconds(60));
    EXPECT_FALSE(granted_wait(Seconds(60.001), Seconds(0)));
    EXPECT_FALSE(granted_wait(Seconds(61), Seconds(0)));
    EXPECT_FALSE(granted_wait(Seconds(1e300), Seconds(0)));
    // The sum may reach 300 s exactly: 295 + 5 is granted, 296 + 5 is not.
    EXPECT_EQ(granted_wait(Seconds(5), Seconds(295)), Seconds(5));
    EXPECT_FALSE(granted_wait(Seconds(5), Seconds(296)));
    // The raise to 1 s happens before the budget is checked: 299.5 + 0.1 would fit, but 299.5 + 1
    // does not.
    EXPECT_FALSE(granted_wait(Seconds(0.1), Seconds(299.5)));

    // Five waits of 60 s fit; the sixth does not.
    Seconds total{0};
    int granted = 0;
    // The loop ends by itself when the budget is spent, at the sixth request, because 300 + 60 is
    // over the limit.
    while (auto w = granted_wait(Seconds(60), total)) {
        total += *w;
        ++granted;
    }
    EXPECT_EQ(granted, 5);
    EXPECT_EQ(total, Seconds(300));
}

// Reads number and unit pairs in h, m, s and ms and adds them up, so "2m59.56s" is 120 + 59.56 =
// 179.56. A number without a unit is refused, at the end of the text as well ("1m30"), and so are
// inner blanks, signs and unknown units. Zero is a valid duration, distinct from no result.
TEST(RetryWaits, DurationText) {
    struct Case {
        const char* text;
        std::optional<double> secs;
    } cases[] = {
        {"1h2m", 3720}, {"1m30s", 90},  {"7.66s", 7.66}, {"500ms", 0.5}, {" 2m59.56s ", 179.56},
        {"1h", 3600},   {"0s", 0},      {"1.s", 1},      {"30", {}},     {"", {}},
        {"s", {}},      {"1.2.3s", {}}, {"1 m", {}},     {"1d", {}},     {"-1s", {}},
        {"1m30", {}},   {"1msm", {}},   {".", {}},
    };
    for (const auto& c : cases) {
        auto d = duration_text(c.text);
        // Both sides must agree on whether there is a value before either is dereferenced.
        ASSERT_EQ(d.has_value(), c.secs.has_value()) << c.text;
        if (d) {
            EXPECT_NEAR(d->count(), *c.secs, 1e-9) << c.text;
        }
    }
}

// An unreadable source gives way to the next: a Retry-After date falls through to the phrase in
// the body, and an unreadable phrase to the reset headers. Retry-After takes bare seconds or a
// duration, but a reset header needs a unit, so "30" there counts as nothing. With both resets
// readable, the tokens' one is used.
TEST(RetryWaits, WaitHintFromHeadersAndBody) {
    struct Case {
        Headers headers;
        const char* body;
        std::optional<double> secs;
    } cases[] = {
        {{{"Retry-After", "20"}}, "", 20},
        {{{"retry-after", " 1.5 "}}, "", 1.5},
        {{{"Retry-After", "1m"}}, "", 60},
        {{{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, "", {}},
        {{{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, "Please try again in 3s", 3},
        {{{"Retry-After", "2\xC3\xA9"}}, "", {}},
        {{{"Retry-After", "-3"}}, "", {}},
        {{}, "Rate limit reached. Please try again in 7.66s. Visit the docs.", 7.66},
        {{}, "Please TRY AGAIN IN 1M2S", 62},
        {{}, "quota: retry starting from ~14s", 14},
        // Only the first phrase present counts, and an unreadable one falls through.
        {{{"x-ratelimit-reset-tokens", "9s"}}, "try again in a moment; retry starting from ~3s", 9},
        {{{"x-ratelimit-reset-requests", "2m59.56s"}, {"x-ratelimit-reset-tokens", "7.66s"}}, "", 7.66},
        {{{"x-ratelimit-reset-requests", "30"}}, "", {}},
        {{{"x-ratelimit-reset-requests", "30"}, {"x-ratelimit-reset-tokens", "1m"}}, "", 60},
        {{}, "", {}},
    };
    for (const auto& c : cases) {
        auto d = retry_wait_hint(c.headers, c.body);
        // An empty result is an answer of its own here: it tells the caller that the service gave
        // no usable hint.
        ASSERT_EQ(d.has_value(), c.secs.has_value()) << c.body;
        if (d) {
            EXPECT_NEAR(d->count(), *c.secs, 1e-9) << c.body;
        }
    }
}

// The sentence depends on status and hint. A 503 reports the status, a 429 with no hint or a short
// one speaks of rate limiting, and a 429 with a hint over a minute is called a daily allowance.
TEST(RetryWaits, ExhaustedSentencesAndLabels) {
    EXPECT_EQ(retry_exhausted_message("groq", 503, std::nullopt, 300),
              "Groq kept answering 503 — it was still failing after 300s of retrying.");
    EXPECT_EQ(retry_exhausted_message("openai", 429, Seconds(20), 297),
              "OpenAI is rate limiting this key: still refusing after 297s of waiting and retrying. Give it a few "
              "minutes, or switch to another provider in Settings.");
    EXPECT_EQ(retry_exhausted_message("gemini", 429, std::nullopt, 0),
              "Gemini is rate limiting this key: still refusing after 0s of waiting and retrying. Give it a few "
              "minutes, or switch to another provider in Settings.");
    EXPECT_EQ(retry_exhausted_message("groq", 429, Seconds(61), 0),
              "Groq's rate limit is spent: it asked to be left alone for 1m 1s, which is a daily allowance rather "
              "than a short burst. Wait it out, or switch to another provider in Settings.");
    // Fractions are dropped and two units are shown: 5400.9 becomes 5400 s, which is 1h 30m, while
    // 61 s above reads 1m 1s.
    EXPECT_EQ(retry_exhausted_message("deepseek", 429, Seconds(5400.9), 0),
              "DeepSeek's rate limit is spent: it asked to be left alone for 1h 30m, which is a daily allowance "
              "rather than a short burst. Wait it out, or switch to another provider in Settings.");
    // A huge hint must still give the sentence without trouble in converting the number. The
    // duration text itself is left open.
    EXPECT_NE(retry_exhausted_message("groq", 429, Seconds(1e300), 0).find("left alone for"), std::string::npos);

    struct Case {
        const char* name;
        const char* service;
        const char* provider;
    } labels[] = {
        {"openai", "OpenAI", "OpenAI"},       {"gemini", "Gemini", "Gemini"}, {"groq", "Groq", "Groq"},
        {"deepseek", "DeepSeek", "DeepSeek"}, {"ollama", "Ollama", "ollama"}, {"together", "Together AI", "together"},
        {"deepgram", "Deepgram", "deepgram"}, {"Groq", "Groq", "Groq"},       {"other", "other", "other"},
    };
    // The two labels differ for some services: service_label has a display name for ollama,
    // together and deepgram, while provider_label returns those names unchanged. A name unknown to
    // both comes back as it was given.
    for (const auto& c : labels) {
        EXPECT_EQ(service_label(c.name), c.service);
        EXPECT_EQ(provider_label(c.name), c.provider);
    }
}

}  // namespace
}  // namespace lumarro::providers
