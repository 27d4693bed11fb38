// The key tier, batch sizes and story-bible chunks, with the worked examples.

#include <gtest/gtest.h>

#include "direction/key_tier.hpp"
#include "keychain/credential_store.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"

namespace lumarro::direction {
namespace {

// The order of steps matters: the first reading is taken before a key is written, the second with
// a key but no limits, the later ones after saves. key_tier takes no store argument, so both
// scoped objects must stay alive for its readings to come from these stores.
TEST(KeyTier, FromTheStoredLimits) {
    auto keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys(keys);
    testing::TempDir dir;
    providers::KeyLimitsStore limits(dir / "key_limits.json");
    providers::ScopedKeyLimitsStore scoped_limits(limits);

    EXPECT_EQ(key_tier("groq", "m").tier, KeyTier::Unknown);  // no key
    ASSERT_TRUE(keys->write("GROQ_API_KEY", "gsk-0123456789"));
    EXPECT_FALSE(key_tier("groq", "m").limits);  // no limits stored
    auto store = [&](std::optional<uint32_t> tpm, const char* model = "m") {
        providers::KeyLimits k;
        k.tpm = tpm;
        k.rpd = 1000;
        k.checkedAt = now_unix_secs();
        limits.save("groq", model, "gsk-0123456789", k);
    };
    // The boundary belongs to the lower side: a tpm of 30000 reads as Free and 30001 as Paid.
    store(30000);
    EXPECT_EQ(key_tier("groq", "m").tier, KeyTier::Free);
    store(30001);
    EXPECT_EQ(key_tier("groq", "m").tier, KeyTier::Paid);
    EXPECT_EQ(key_tier("groq", "other-model").tier, KeyTier::Paid);  // same key, another model
    // Limits without a tpm give no tier, yet the reading still carries them, so a caller must not
    // take Unknown to mean that nothing was stored.
    store(std::nullopt);
    auto reading = key_tier("groq", "m");
    EXPECT_EQ(reading.tier, KeyTier::Unknown);
    ASSERT_TRUE(reading.limits);
    EXPECT_EQ(reading.limits->rpd, 1000u);
    EXPECT_EQ(key_tier("ollama", "m").tier, KeyTier::Unknown);
    EXPECT_EQ(tier_text(KeyTier::Paid), "paid");
    EXPECT_EQ(default_model_for_provider("groq"), "openai/gpt-oss-120b");
    EXPECT_EQ(default_model_for_provider("gemini"), std::nullopt);
}

TEST(KeyTier, BatchSizes) {
    EXPECT_EQ(batch_size_for_key(KeyTier::Free, 8000, 2600, 662, 0), 3);
    // Only the last argument differs from the case above, and 1024 there costs one item, 3 down to
    // 2.
    EXPECT_EQ(batch_size_for_key(KeyTier::Free, 8000, 2600, 662, 1024), 2);
    EXPECT_EQ(batch_size_for_key(KeyTier::Paid, 250000, 2600, 662, 0), 10);
    EXPECT_EQ(batch_size_for_key(KeyTier::Paid, std::nullopt, 1, 1, 0), 5);
    EXPECT_EQ(batch_size_for_key(KeyTier::Paid, 100, 2600, 662, 0), 3);  // negative room
    EXPECT_EQ(batch_size_for_key(KeyTier::Unknown, 100, 2600, 662, 0), 1);
    // Zero sizes must not end in a division by zero, and even a limit of a million leaves the Free
    // tier at 5.
    EXPECT_EQ(batch_size_for_key(KeyTier::Free, 1000000, 0, 0, 0), 5);
}

TEST(KeyTier, BibleChunks) {
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    std::vector<std::string> forty(40, std::string(1000, 'x'));
    // The pairs are half-open index ranges, so {0, 21} and {21, 40} meet without sharing item 21.
    EXPECT_EQ(bible_chunks(forty, KeyTier::Paid, 250000, "llama", false), (Ranges{{0, 40}}));
    EXPECT_EQ(bible_chunks(forty, KeyTier::Free, 8000, "llama", false), (Ranges{{0, 21}, {21, 40}}));
    EXPECT_EQ(bible_chunks(forty, KeyTier::Free, 8000, "qwen3:8b", true), (Ranges{{0, 16}, {16, 32}, {32, 40}}));
    EXPECT_EQ(bible_chunks(forty, KeyTier::Unknown, std::nullopt, "llama", false), (Ranges{{0, 21}, {21, 40}}));
    EXPECT_TRUE(bible_chunks({}, KeyTier::Paid, 1, "m", false).empty());
    // An item too large for any chunk is kept whole in a range of its own; the small one after it
    // below starts a new range.
    EXPECT_EQ(bible_chunks({std::string(100000, 'x')}, KeyTier::Free, 8000, "m", false), (Ranges{{0, 1}}));
    EXPECT_EQ(bible_chunks({std::string(100000, 'x'), "a"}, KeyTier::Free, 8000, "m", false), (Ranges{{0, 1}, {1, 2}}));
}

}  // namespace
}  // namespace lumarro::direction
