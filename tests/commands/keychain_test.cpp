// The keychain commands through the dispatcher, over the in-memory store.
#include <gtest/gtest.h>

#include "core/log.hpp"
#include "keychain/keys.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

using keychain::MemoryStore;
using testing::call;

// Runs the keychain commands against an in-memory store installed for the length of each test, and
// compares the answers as exact JSON text or sentences. The store doubles as a probe: it counts
// the calls that reach it, can hold raw bytes, and can be told to fail. That lets the tests tell a
// refusal made before the store from an error that came out of it. The store is installed before
// the app is built and, as members are destroyed in reverse, outlasts it.
struct KeychainCommands : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    keychain::ScopedStore scoped{store};
    testing::TestApp app;

    testing::Answer run(std::string_view name, std::string_view args) { return call(app.dispatcher, name, args); }
};

TEST_F(KeychainCommands, SetGetHasStatusDeleteRoundTrip) {
    // A known key with no value is not an error: get answers null and has answers false.
    EXPECT_EQ(run("keychain_get", R"({"key":"PEXELS_API_KEY"})").text, "null");
    EXPECT_EQ(run("keychain_has", R"({"key":"PEXELS_API_KEY"})").text, "false");

    // Stored exactly as sent: blanks and control characters included.
    auto set = run("keychain_set", R"({"key":"PEXELS_API_KEY","value":"  px-123\u0007 "})");
    ASSERT_TRUE(set.ok) << set.text;
    EXPECT_EQ(set.text, "null");
    EXPECT_EQ(run("keychain_get", R"({"key":"PEXELS_API_KEY"})").text, R"("  px-123\u0007 ")");
    EXPECT_EQ(run("keychain_has", R"({"key":"PEXELS_API_KEY"})").text, "true");
    // Blanks are trimmed when a provider's key is read, not when it is stored. The control
    // character is no blank and stays.
    EXPECT_EQ(keychain::provider_key("PEXELS_API_KEY"), "px-123\a");

    // One entry per name asked for, in the order given, so a name sent twice is answered twice.
    auto status = run("keychain_status", R"({"keys":["PEXELS_API_KEY","OPENAI_API_KEY","PEXELS_API_KEY"]})");
    EXPECT_EQ(status.text, R"([{"key":"PEXELS_API_KEY","isSet":true},{"key":"OPENAI_API_KEY","isSet":false},)"
                           R"({"key":"PEXELS_API_KEY","isSet":true}])");

    EXPECT_EQ(run("keychain_delete", R"({"key":"PEXELS_API_KEY"})").text, "null");
    EXPECT_FALSE(store->contains("PEXELS_API_KEY"));
    EXPECT_EQ(run("keychain_delete", R"({"key":"PEXELS_API_KEY"})").text, "null");  // nothing to delete
}

TEST_F(KeychainCommands, RefusalsComeInOrderAndChangeNothing) {
    struct Case {
        const char* name;
        const char* args;
        const char* sentence;
    } cases[] = {
        {"keychain_set", R"({"key":"openai_api_key","value":"sk"})", "unknown key: openai_api_key"},
        {"keychain_set", R"({"key":"NOPE","value":"   "})", "unknown key: NOPE"},
        {"keychain_set", R"({"key":"OPENAI_API_KEY","value":" \t\n "})", "value is empty"},
        {"keychain_set", R"({"key":"OPENAI_API_KEY","value":"\u3000"})", "value is empty"},
        {"keychain_get", R"({"key":"Groq_API_KEY"})", "unknown key: Groq_API_KEY"},
        {"keychain_has", R"({"key":"X"})", "unknown key: X"},
        {"keychain_delete", R"({"key":"X"})", "unknown key: X"},
        {"keychain_status", R"({"keys":["OPENAI_API_KEY","BOGUS"]})", "unknown key: BOGUS"},
        {"keychain_set", R"({"key":"OPENAI_API_KEY"})",
         "invalid args `value` for command `keychain_set`: command keychain_set missing required key value"},
    };
    for (const auto& c : cases) {
        auto answer = run(c.name, c.args);
        EXPECT_FALSE(answer.ok) << c.args;
        // For badly formed arguments only the start of the sentence is compared; the other answers
        // must match in full.
        if (std::string_view(c.sentence).starts_with("invalid args")) {
            EXPECT_TRUE(answer.text.starts_with("invalid args `value` for command `keychain_set`")) << answer.text;
        } else {
            EXPECT_EQ(answer.text, c.sentence) << c.args;
        }
    }
    // Only keychain_status reached the store, for the name before the unknown one.
    EXPECT_EQ(store->calls(), 1u);

    // Each k takes two bytes in UTF-16, so 1281 of them make 2562, just over the limit of 2560;
    // 1280 would fit exactly.
    std::string long_value(1281, 'k');
    auto too_long = run("keychain_set", R"({"key":"OPENAI_API_KEY","value":")" + long_value + R"("})");
    EXPECT_EQ(
        too_long.text,
        "failed to store key: Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    EXPECT_FALSE(store->contains("OPENAI_API_KEY"));
    EXPECT_EQ(run("keychain_status", R"({"keys":[]})").text, "[]");
    // Neither the value that was too long nor the empty list of names added a call to the store.
    EXPECT_EQ(store->calls(), 1u);
}

TEST_F(KeychainCommands, StoreFailuresAreReportedExceptByStatus) {
    ASSERT_TRUE(store->write("GROQ_API_KEY", "gsk-1"));
    // The byte C3 opens a two-byte UTF-8 character, but 28 cannot continue one, so this value is
    // not valid text. Status reports it as not set, while get gives the reason.
    store->put_raw("DEEPGRAM_API_KEY", "\xc3\x28");
    EXPECT_EQ(run("keychain_status", R"({"keys":["GROQ_API_KEY","DEEPGRAM_API_KEY"]})").text,
              R"([{"key":"GROQ_API_KEY","isSet":true},{"key":"DEEPGRAM_API_KEY","isSet":false}])");
    EXPECT_EQ(run("keychain_get", R"({"key":"DEEPGRAM_API_KEY"})").text,
              "failed to read key: Data is not UTF-8 encoded");

    // From here on the store fails each call. Status still answers, showing a stored key as not
    // set, while the other four put their own action before the shared reason.
    store->fail_with(keychain::no_access("the Secret Service did not answer within 25 s"));
    const std::string why = "Couldn't access platform secure storage: the Secret Service did not answer within 25 s";
    EXPECT_EQ(run("keychain_status", R"({"keys":["GROQ_API_KEY"]})").text, R"([{"key":"GROQ_API_KEY","isSet":false}])");
    EXPECT_EQ(run("keychain_has", R"({"key":"GROQ_API_KEY"})").text, "failed to read key: " + why);
    EXPECT_EQ(run("keychain_get", R"({"key":"GROQ_API_KEY"})").text, "failed to read key: " + why);
    EXPECT_EQ(run("keychain_set", R"({"key":"GROQ_API_KEY","value":"x"})").text, "failed to store key: " + why);
    EXPECT_EQ(run("keychain_delete", R"({"key":"GROQ_API_KEY"})").text, "failed to delete key: " + why);
}

// Covers a successful set, a read, a set that fails in the store and one refused for its key name,
// since error paths could log their arguments too.
TEST_F(KeychainCommands, NoValueReachesTheLog) {
    ASSERT_TRUE(log::init({app.dir / "log", "Lumarro", 5'242'880, false, {}}));
    run("keychain_set", R"({"key":"RUNWARE_API_KEY","value":"rw-SECRET-777"})");
    run("keychain_get", R"({"key":"RUNWARE_API_KEY"})");
    run("keychain_status", R"({"keys":["RUNWARE_API_KEY"]})");
    store->fail_with(keychain::platform_failure("boom"));
    run("keychain_set", R"({"key":"RUNWARE_API_KEY","value":"rw-SECRET-888"})");
    run("keychain_set", R"({"key":"runware","value":"rw-SECRET-999"})");
    // The path is asked for while the log is open, and the file is read only after shutdown has
    // closed it.
    auto file = log::current_file();
    log::shutdown();
    std::string text = testing::read_file(file);
    // All three values start with rw-SECRET, so one search covers them.
    EXPECT_EQ(text.find("rw-SECRET"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumarro
