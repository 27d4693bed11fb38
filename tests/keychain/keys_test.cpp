// Provider key names, the two readers and the store's own limits, over the
// in-memory credential store.
#include "keychain/keys.hpp"
#include "support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumarro::keychain {
namespace {

using testing::ScopedEnv;

// googletest builds a new fixture for each test, so no entry or failure carries over. store must
// stay declared before scoped, which is initialised from it; the tests use the pointer to plant
// entries, force failures and count calls.
struct KeysTest : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    ScopedStore scoped{store};
};

TEST_F(KeysTest, OnlyTheListedNamesExactly) {
    EXPECT_EQ(kProviderKeyNames.size(), 22u);
    for (auto name : kProviderKeyNames) EXPECT_TRUE(check_key_name(name)) << name;
    // Matching is exact: a change of case, a trailing blank or an extra letter is enough to miss.
    for (const char* bad : {"openai_api_key", "OPENAI_API_KEY ", "", "OPENAI_API_KEYS", "PATH"}) {
        EXPECT_EQ(check_key_name(bad).error(), std::string("unknown key: ") + bad);
        EXPECT_EQ(read_secret(bad).error(), std::string("unknown key: ") + bad);
    }
    EXPECT_EQ(store->calls(), 0u);  // the name check comes before any store call
}

TEST_F(KeysTest, ReadSecretAnswersTheValueUnchangedOrWhyThereIsNone) {
    ASSERT_TRUE(store->write("PEXELS_API_KEY", "  padded key \t"));
    // put_raw plants bytes that are not UTF-8; the length is given because the last byte is a NUL.
    store->put_raw("OPENAI_API_KEY", std::string("\xff\xfe\x41\x00", 4));

    EXPECT_EQ(read_secret("PEXELS_API_KEY"), "  padded key \t");
    EXPECT_EQ(read_secret("MODAL_ENDPOINT_URL").error(), "MODAL_ENDPOINT_URL is not set \u2014 add it in Settings");
    EXPECT_EQ(read_secret("OPENAI_API_KEY").error(), "failed to read OPENAI_API_KEY: Data is not UTF-8 encoded");

    // From here the store itself fails, and the error differs from that of a missing entry.
    store->fail_with(no_access("no session bus"));
    EXPECT_EQ(read_secret("PEXELS_API_KEY").error(),
              "failed to read PEXELS_API_KEY: Couldn't access platform secure storage: no session bus");
}

TEST_F(KeysTest, ProviderKeyTrimsAndFallsBackToTheEnvironmentForFourNames) {
    // An entry of blanks is still an entry: it trims to nothing and yields no key, without falling
    // back to the environment. Trimming also takes the no-break space U+00A0 and the wide space
    // U+3000.
    struct Case {
        const char* what;
        const char* name;
        std::optional<std::string> stored;
        const char* env;
        std::optional<std::string> expected;
    } cases[] = {
        {"environment, trimmed, slash kept", "OLLAMA_URL", std::nullopt, "  http://10.0.0.2:11434/ \n",
         "http://10.0.0.2:11434/"},
        {"stored blank wins over the environment", "OLLAMA_URL", "   ", "http://10.0.0.2:11434", std::nullopt},
        {"stored value trimmed", "OLLAMA_API_KEY", " key-1 ", "key-env", "key-1"},
        {"environment only blanks", "ZERI_TTS_API_KEY", std::nullopt, "   ", std::nullopt},
        {"environment not UTF-8", "ZERI_TTS_URL", std::nullopt, "http://h\xff", std::nullopt},
        {"nothing anywhere", "ZERI_TTS_URL", std::nullopt, nullptr, std::nullopt},
        {"no environment fallback for other names", "OPENAI_API_KEY", std::nullopt, "sk-env", std::nullopt},
        {"other names still read the store", "OPENAI_API_KEY", "\u00a0sk-1\u3000", nullptr, "sk-1"},
    };
    for (const auto& c : cases) {
        auto s = std::make_shared<MemoryStore>();
        // Takes the place of the fixture's store for this turn only; the check after the loop
        // needs that one back.
        ScopedStore scoped_case(s);
        if (c.stored) {
            ASSERT_TRUE(s->write(c.name, *c.stored));
        }
        ScopedEnv env(c.name, c.env);
        EXPECT_EQ(provider_key(c.name), c.expected) << c.what;
    }

    // A store that cannot be reached counts as no entry.
    store->fail_with(no_access("down"));
    ScopedEnv env("OLLAMA_URL", "http://127.0.0.1:9");
    EXPECT_EQ(provider_key("OLLAMA_URL"), "http://127.0.0.1:9");
}

TEST_F(KeysTest, StoreRefusesValuesBeyond2560BytesOfUtf16) {
    std::string emoji;
    for (int i = 0; i < 640; ++i) emoji += "\U0001F511";  // two UTF-16 units each
    const std::string too_long = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
    // The limit counts UTF-16 bytes, not UTF-8 ones: 1280 letters take 2 bytes each and 640 emoji
    // 4 bytes each, both exactly 2560. One more letter makes 2562 and is refused.
    EXPECT_TRUE(store->write("AI33_API_KEY", std::string(1280, 'k')));
    EXPECT_TRUE(store->write("AI33_API_KEY", emoji));
    EXPECT_EQ(store->write("AI33_API_KEY", std::string(1281, 'k')).error().text, too_long);
    EXPECT_EQ(store->write("AI33_API_KEY", emoji + "k").error().text, too_long);
    EXPECT_EQ(store->read("AI33_API_KEY"), emoji);  // the refused writes changed nothing
}

TEST(Wipe, ClearsTheBytes) {
    std::string s = "secret";
    // Taken before wipe, because the string is empty afterwards and its old bytes can then be
    // looked at only through this pointer.
    const char* data = s.data();
    wipe(s);
    EXPECT_TRUE(s.empty());
    // Emptying a string need not overwrite its characters, so the buffer itself is checked.
    EXPECT_EQ(std::string(data, 6), std::string(6, '\0'));
}

}  // namespace
}  // namespace lumarro::keychain
