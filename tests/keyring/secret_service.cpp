// The credential store against a real Secret Service (gnome-keyring in a
// private D-Bus session, started by scripts/test.d/keyring.sh, which sets
// LUMARRO_TEST_KEYRING=1; without it these tests are skipped, so that they
// never write into a developer's own keyring). Each test uses key names of
// its own, and the suite runs one test at a time.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "fakes/director_model.hpp"
#include "fakes/fake_server.hpp"
#include "keychain/keys.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

using keychain::SecretServiceStore;
using testing::call;

// Runs a shell command line and collects its output (standard error included).
testing::ProcessRun shell(const std::string& line) { return testing::run_shell(line + " 2>&1"); }

// Skips a test unless the script's flag and a session bus address are both present. A skip raised
// in SetUp also keeps the test body from running, so nothing reaches a keyring outside the script.
struct SecretServiceTest : ::testing::Test {
    void SetUp() override {
        const char* flag = std::getenv("LUMARRO_TEST_KEYRING");
        if (!flag || std::string(flag) != "1" || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "runs only inside scripts/test.d/keyring.sh (a private keyring)";
    }
};

// Drives the keychain commands through an in-process dispatcher and checks the same entry from
// three sides: the commands, the keychain functions, and the separate secret-tool program.
TEST_F(SecretServiceTest, CommandsRoundTripThroughTheKeyring) {
    testing::TestApp app;
    auto& d = app.dispatcher;
    // Clears any entry left by an earlier run, so that the two reads below start from an absent
    // key. Deleting an absent key also answers null.
    ASSERT_EQ(call(d, "keychain_delete", R"({"key":"PIXABAY_API_KEY"})").text, "null");
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"PIXABAY_API_KEY"})").text, "null");
    EXPECT_EQ(call(d, "keychain_has", R"({"key":"PIXABAY_API_KEY"})").text, "false");

    // The outer spaces and the non-ASCII letters are deliberate: the stored value must come back
    // unchanged, while provider_key must return it without the spaces.
    auto set = call(d, "keychain_set", R"({"key":"PIXABAY_API_KEY","value":" pb-Ünï-42 "})");
    ASSERT_TRUE(set.ok) << set.text;
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"PIXABAY_API_KEY"})").text, R"(" pb-Ünï-42 ")");
    EXPECT_EQ(call(d, "keychain_has", R"({"key":"PIXABAY_API_KEY"})").text, "true");
    EXPECT_EQ(call(d, "keychain_status", R"({"keys":["PIXABAY_API_KEY","TOGETHER_API_KEY"]})").text,
              R"([{"key":"PIXABAY_API_KEY","isSet":true},{"key":"TOGETHER_API_KEY","isSet":false}])");
    EXPECT_EQ(keychain::read_secret("PIXABAY_API_KEY"), " pb-Ünï-42 ");
    EXPECT_EQ(keychain::provider_key("PIXABAY_API_KEY"), "pb-Ünï-42");

    // A second write replaces the first.
    ASSERT_TRUE(call(d, "keychain_set", R"({"key":"PIXABAY_API_KEY","value":"pb-2"})").ok);
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"PIXABAY_API_KEY"})").text, R"("pb-2")");

    // The entry is filed under the application's schema with the name as account.
    auto looked_up = shell("secret-tool lookup xdg:schema com.lumarro.app account PIXABAY_API_KEY");
    EXPECT_EQ(looked_up.status, 0);
    // shell() merges standard error into the output, so a warning from secret-tool would fail this
    // comparison too.
    EXPECT_EQ(looked_up.out, "pb-2");

    EXPECT_EQ(call(d, "keychain_delete", R"({"key":"PIXABAY_API_KEY"})").text, "null");
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"PIXABAY_API_KEY"})").text, "null");
    EXPECT_EQ(call(d, "keychain_delete", R"({"key":"PIXABAY_API_KEY"})").text, "null");
}

TEST_F(SecretServiceTest, OverLongAndForeignValues) {
    testing::TestApp app;
    auto& d = app.dispatcher;
    // The limit counts bytes of UTF-16, two for each of these letters: 1281 letters make 2562
    // bytes, over 2560, while the 1280 left by substr(1) make exactly 2560 and are accepted.
    std::string long_value(1281, 'k');
    EXPECT_EQ(
        call(d, "keychain_set", R"({"key":"FISH_AUDIO_API_KEY","value":")" + long_value + R"("})").text,
        "failed to store key: Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    // The refused write must not leave a shortened value behind.
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"FISH_AUDIO_API_KEY"})").text, "null");
    ASSERT_TRUE(
        call(d, "keychain_set", R"({"key":"FISH_AUDIO_API_KEY","value":")" + long_value.substr(1) + R"("})").ok);
    EXPECT_EQ(keychain::read_secret("FISH_AUDIO_API_KEY")->size(), 1280u);

    SecretServiceStore store;
    // The explicit length of 4 keeps the zero byte and the letter after it; without it the string
    // would end at the zero. The byte 0xff cannot occur in UTF-8, so every read of this entry has
    // to fail.
    ASSERT_TRUE(store.write_foreign("GENAIPRO_API_KEY", std::string("\xff\xfe\x00\x41", 4)));
    EXPECT_EQ(keychain::read_secret("GENAIPRO_API_KEY").error(),
              "failed to read GENAIPRO_API_KEY: Data is not UTF-8 encoded");
    EXPECT_EQ(call(d, "keychain_get", R"({"key":"GENAIPRO_API_KEY"})").text,
              "failed to read key: Data is not UTF-8 encoded");
    // Status has no error for an entry it cannot decode and reports it as not set, unlike
    // keychain_get above.
    EXPECT_EQ(call(d, "keychain_status", R"({"keys":["GENAIPRO_API_KEY"]})").text,
              R"([{"key":"GENAIPRO_API_KEY","isSet":false}])");
    EXPECT_EQ(call(d, "keychain_delete", R"({"key":"GENAIPRO_API_KEY"})").text, "null");
    EXPECT_EQ(call(d, "keychain_delete", R"({"key":"FISH_AUDIO_API_KEY"})").text, "null");
}

// Each command is a separate run of the tool with the same home, so the value can pass from one to
// the next only through stored state. Afterwards the logs under that home are searched for it.
TEST_F(SecretServiceTest, CommandLineToolRoundTripKeepsTheKeyOutOfTheLog) {
    testing::TempDir home;
    auto set = testing::run_tool(home, R"(keychain_set '{"key":"DEEPGRAM_API_KEY","value":"dg-SECRET-31337"}')");
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_EQ(set.out, "null");
    EXPECT_EQ(testing::run_tool(home, R"(keychain_get '{"key":"DEEPGRAM_API_KEY"}')").out, "\"dg-SECRET-31337\"");
    EXPECT_EQ(testing::run_tool(home, R"(keychain_status '{"keys":["DEEPGRAM_API_KEY","GROQ_API_KEY"]}')").out,
              "[{\"key\":\"DEEPGRAM_API_KEY\",\"isSet\":true},{\"key\":\"GROQ_API_KEY\",\"isSet\":false}]");
    EXPECT_EQ(testing::run_tool(home, R"(keychain_delete '{"key":"DEEPGRAM_API_KEY"}')").out, "null");
    EXPECT_EQ(testing::run_tool(home, R"(keychain_has '{"key":"DEEPGRAM_API_KEY"}')").out, "false");

    // /dev/null gives cat a file to read even when find matches no log; with no arguments it would
    // wait on standard input.
    auto logs = shell("cat $(find '" + home.path().string() + "' -name '*.log') /dev/null");
    // Only the start of the value is searched for, so a shortened copy in a log is found as well.
    EXPECT_EQ(logs.out.find("dg-SECRET"), std::string::npos) << logs.out;
}

// The director through the command-line tool with a paid key from the
// keyring: the first run learns the key's limits from the fake service's
// answers, the second directs its ranges in parallel.
TEST_F(SecretServiceTest, CommandLineToolDirectsScenesWithAPaidKey) {
    fakes::FakeServer fake;
    const std::vector<std::pair<std::string, std::string>> paid = {{"x-ratelimit-limit-tokens", "250000"},
                                                                   {"x-ratelimit-limit-requests", "10000"}};
    fake.on("POST", "/openai/chat/completions",
            [&](const fakes::Received& r) { return fakes::director_reply(r, paid); });
    ::setenv("LUMARRO_ENDPOINTS", ("openai=" + fake.url("/openai")).c_str(), 1);
    testing::TempDir home;
    ASSERT_EQ(testing::run_tool(home, R"(keychain_set '{"key":"OPENAI_API_KEY","value":"sk-paid-0123456789"}')").out,
              "null");
    // Builds the request as quoted JSON: nine scenes, Scene 1 to Scene 9, and three sequences
    // covering them. The two runs differ only in the context flag.
    auto args = [](bool context) {
        std::string scenes, cards;
        for (int i = 0; i < 9; ++i) {
            scenes += std::string(i ? "," : "") + R"({"narration":"Scene )" + std::to_string(i + 1) +
                      R"(.","durationMs":3000,"maxShots":2})";
            // True for i = 0, 3 and 6, which gives the ranges 0 to 2, 3 to 5 and 6 to 8, both ends
            // included. The comma is left out only before the first.
            if (i % 3 == 0)
                cards += std::string(i ? "," : "") + R"({"from":)" + std::to_string(i) + R"(,"to":)" +
                         std::to_string(i + 2) + R"(,"card":"part"})";
        }
        return testing::shell_quote(R"({"req":{"provider":"openai","model":"gpt-4.1","palette":["ai-image"],)"
                                    R"("pacing":"standard","context":)" +
                                    std::string(context ? "true" : "false") + R"(,"scenes":[)" + scenes +
                                    R"(],"sequences":[)" + cards + "]}}");
    };
    auto plain = testing::run_tool(home, "llm_direct_scenes " + args(false));
    ASSERT_EQ(plain.status, 0) << plain.out;
    auto planning = testing::run_tool(home, "llm_direct_scenes " + args(true));
    ::unsetenv("LUMARRO_ENDPOINTS");
    // The endpoint variable is already cleared here, so a failure of this check does not leave it
    // set.
    ASSERT_EQ(planning.status, 0) << planning.out;
    auto answer = json::Out::parse(planning.out);
    EXPECT_EQ(answer["stats"]["tier"], "paid");
    EXPECT_EQ(answer["stats"]["parallel"], 3);
    // Ranges directed in parallel may finish in any order, yet the answer must list the scenes in
    // the order of the request: index 0 holds scene 1, index 8 holds scene 9.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(answer["scenes"][i]["shots"][0]["visualPrompt"], "scene " + std::to_string(i + 1));
    // Covers the requests of both runs, as the fake keeps them all.
    for (const auto& got : fake.received()) EXPECT_EQ(got.header("Authorization"), "Bearer sk-paid-0123456789");
    testing::run_tool(home, R"(keychain_delete '{"key":"OPENAI_API_KEY"}')");
}

// Points the tool at a socket path that does not exist, and changes the runtime directory and
// display too, so that no other session bus is found through them. Reading and storing must then
// report the failure.
TEST_F(SecretServiceTest, NoSecretServiceReachable) {
    testing::TempDir home;
    // The tool inherits a bus address where nothing listens (this test runs in a process of its own).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "no-runtime").c_str(), 1);
    ::unsetenv("DISPLAY");
    auto get = testing::run_tool(home, R"(keychain_get '{"key":"OPENAI_API_KEY"}')");
    EXPECT_EQ(get.status, 1);
    EXPECT_TRUE(get.out.starts_with("failed to read key: Couldn't access platform secure storage: ")) << get.out;
    auto set = testing::run_tool(home, R"(keychain_set '{"key":"OPENAI_API_KEY","value":"sk-1"}')");
    EXPECT_TRUE(set.out.starts_with("failed to store key: Couldn't access platform secure storage: ")) << set.out;
    auto status = testing::run_tool(home, R"(keychain_status '{"keys":["OPENAI_API_KEY"]}')");
    // Status still prints its normal list, with the key shown as not set.
    EXPECT_EQ(status.out, "[{\"key\":\"OPENAI_API_KEY\",\"isSet\":false}]");
}

// A Secret Service that never answers: a private bus on which a connection
// owns the service's name and drops every call made to it.
class SilentSecretService {
public:
    // Starts the bus, connects to it, installs the filter and claims the name, in that order. Any
    // failure returns early with ready_ false, so callers must check ready() before using the
    // address.
    SilentSecretService() {
        // With --fork the command returns while the daemon keeps running. Its output is read as
        // the address on the first line and the process id on the next.
        auto started = shell("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        std::istringstream lines(started.out);
        std::getline(lines, address_);
        lines >> pid_;
        if (address_.empty() || pid_ <= 0) return;
        GError* error = nullptr;
        // The message-bus flag makes the connection register with the daemon, which is required
        // before it can own a name.
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) {
            g_error_free(error);
            return;
        }
        // Installed before the name is claimed, so that no call can arrive unfiltered; GDBus would
        // answer an unhandled call with an error, and the service would no longer be silent.
        g_dbus_connection_add_filter(connection_, &SilentSecretService::drop_calls, nullptr, nullptr);
        // The filter lets this reply through, because it is a method return and not a method call.
        // The wait is limited to 5000 ms.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            ready_ = true;
        } else {
            g_error_free(error);
        }
    }
    // The forked daemon does not end with this object, so it is stopped by its id. The test for a
    // positive id matters: kill with 0 would signal the test's own process group.
    ~SilentSecretService() {
        if (connection_) g_object_unref(connection_);
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }

private:
    // GDBus hands the filter ownership of the message: returning it passes it on, while returning
    // null drops it, and then it must be released here. The filter runs on GDBus's worker thread
    // and touches no members.
    static GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    std::string address_;
    pid_t pid_ = 0;
    GDBusConnection* connection_ = nullptr;
    bool ready_ = false;
};

// Uses its own bus, so it needs neither the fixture nor the script's keyring. The two-second limit
// given to the store must end the read with NoAccess, and the same figure appears in the error
// text.
TEST(SecretServiceTimeout, AStoreThatDoesNotAnswerIsGivenUpOn) {
    SilentSecretService silent;
    ASSERT_TRUE(silent.ready());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str(), 1);
    SecretServiceStore store(std::chrono::seconds(2));
    auto read = store.read("OPENAI_API_KEY");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, keychain::StoreErrorKind::NoAccess);
    EXPECT_EQ(read.error().text,
              "Couldn't access platform secure storage: the Secret Service did not answer within 2 s");
}

}  // namespace
}  // namespace lumarro
