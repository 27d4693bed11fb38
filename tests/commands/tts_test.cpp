// tts_synthesize: both roads end to end against loopback fakes (the real
// speech companion against a fake Edge service, and each speech service),
// with the take kept whole when a retake fails.
#include <gtest/gtest.h>

#include <list>
#include <nlohmann/json.hpp>

#include "commands/tts.hpp"
#include "fakes/edge_voices.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "library/paths.hpp"
#include "narration/take.hpp"
#include "providers/endpoints.hpp"
#include "providers/speech/companion.hpp"
#include "sidecar/mp3_length.hpp"
#include "support/build_paths.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeEdgeVoices;
using fakes::FakeServer;
using fakes::Reply;
using testing::call;

// Only the four keys without a default, `projectId`, `sceneId`, `text` and `voice`, have to be
// sent.
TEST(TtsRequestReading, DefaultsAndRefusals) {
    // The unknown key `other` is passed over, and the whole number 1 is accepted where a float is
    // wanted.
    auto req = json::read<TtsRequest>(*json::parse(R"({"projectId":"p","sceneId":"s","text":"t","voice":"v",
        "stability":1,"other":true})"));
    ASSERT_TRUE(req) << req.error();
    EXPECT_EQ(req->provider, "edge");
    EXPECT_EQ(req->rate, "+0%");
    EXPECT_EQ(req->pitch, "+0Hz");
    EXPECT_EQ(req->stability, 1.0f);
    EXPECT_EQ(req->similarity, 0.75f);
    EXPECT_TRUE(req->speaker_boost);
    EXPECT_FLOAT_EQ(req->temperature, 0.7f);
    EXPECT_EQ(json::read<TtsRequest>(*json::parse(R"({"projectId":"p","sceneId":"s","voice":"v"})")).error(),
              "missing field `text`");
    EXPECT_FALSE(json::read<TtsRequest>(*json::parse(R"({"projectId":"p","sceneId":"s","text":null,"voice":"v"})")));
    // A key given twice is refused, so neither value wins silently.
    EXPECT_FALSE(
        json::read<TtsRequest>(*json::parse(R"({"projectId":"p","sceneId":"s","text":"a","text":"b","voice":"v"})")));
}

// Speed is 1 plus the percentage over 100, held between 0.5 and 2.0: "+20%" gives 1.2, "-60%"
// would give 0.4 and is raised to 0.5, and "+150%" would give 2.5 and is lowered to 2.0. Outer
// spaces and a doubled percent sign are accepted. What does not read as a number, including "nan%"
// and a space before the sign, falls back to 1.0.
TEST(TtsRules, RatesDeadlinesAndCompanionWords) {
    for (auto [rate, speed] : std::vector<std::pair<const char*, float>>{{"+20%", 1.2f},
                                                                         {"10%%", 1.1f},
                                                                         {"-60%", 0.5f},
                                                                         {"+150%", 2.0f},
                                                                         {"fast", 1.0f},
                                                                         {"+10 %", 1.0f},
                                                                         {" -5% ", 0.95f},
                                                                         {"nan%", 1.0f}})
        EXPECT_FLOAT_EQ(speed_from_rate(rate), speed) << rate;
    // The first step up comes at exactly 1000 characters: 999 still get 90 seconds, 1000 get 120.
    EXPECT_EQ(companion_deadline_secs(std::string(999, 'a')), 90u);
    EXPECT_EQ(companion_deadline_secs(std::string(1000, 'a')), 120u);
    EXPECT_EQ(companion_deadline_secs(std::string(30000, 'a')), 900u);
    // These are 1000 characters in 2000 bytes. They must get the same 120 seconds as 1000 ASCII
    // letters, so the length is counted in characters.
    std::string two_byte;
    for (int i = 0; i < 1000; ++i) two_byte += "\xc3\xa9";
    EXPECT_EQ(companion_deadline_secs(two_byte), 120u);
    // A bad entry is dropped and the rest are kept: "b" has a fractional start, "c" a negative
    // one, and "x" is no object. That leaves "a" and "d", in their order.
    auto words = companion_words(*json::parse(
        R"({"words":[{"word":"a","startMs":0,"endMs":5},{"word":"b","startMs":12.5,"endMs":20},
            {"word":"c","startMs":-1,"endMs":2},"x",{"word":"d","startMs":20,"endMs":30}]})"));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].word, "d");
}

// Shared set-up for the command tests: an app, a key store in memory, the real companion binary
// and one loopback server that plays all the keyed services. Member order matters, because members
// are built from top to bottom and destroyed in reverse: the store exists before the scope that
// installs it, and the overrides go before the server whose address they hold.
struct TtsCommand : ::testing::Test {
    testing::SetUpApp app;
    // Kept as a shared pointer so that a test can still add or remove keys after the store is
    // installed.
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_store{store};
    speech::ScopedCompanion companion{testing::sidecar_path()};
    // The same bytes serve as the services' reply and as the expected content of the finished
    // take.
    std::string clip = fakes::make_service_mp3(1.5);
    FakeServer server;
    // A list builds each override in place and never moves it, so the type needs no move or copy.
    std::list<endpoints::ScopedOverride> overrides;

    // Every service name leads to the same server, so the tests tell the services apart by path
    // alone.
    TtsCommand() {
        for (const char* name : {"elevenlabs", "fishaudio", "ttsninja", "ai33", "genaipro"})
            overrides.emplace_back(name, server.url(""));
        // With a key stored for each service, a test of a missing key has to remove it first.
        for (const char* key :
             {"ELEVENLABS_API_KEY", "FISH_AUDIO_API_KEY", "TTSNINJA_API_KEY", "AI33_API_KEY", "GENAIPRO_API_KEY"})
            store->write(key, "k-1");
        // Fetched by the services that answer with a link instead of the audio itself.
        server.on("GET", "/files/take.mp3", {Reply::text(200, clip)});
    }
    // An empty clip would make the later byte comparisons meaningless. The check sits here because
    // a fatal gtest assertion cannot be used in a constructor.
    void SetUp() override { ASSERT_FALSE(clip.empty()); }

    // Builds the argument JSON by joining strings. `extra` goes straight after the voice, so it
    // must begin with a comma, and the scene name must need no JSON escaping.
    std::string request(const std::string& provider, const std::string& extra = "") const {
        return R"({"req":{"projectId":"p1","sceneId":")" + scene + R"(","provider":")" + provider +
               R"(","model":"labs:m","text":"Hello there friend.","voice":"v1")" + extra + "}}";
    }
    // The expected length is measured from the clip itself, so the tests do not rely on the
    // encoder hitting 1500 ms exactly.
    double clip_ms() const { return static_cast<double>(sidecar::mp3_length(clip).milliseconds()); }
    // Tests run side by side in other processes and share the workspace:
    // each test voices a scene of its own.
    std::string scene = std::string("scene ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string stem() const { return safe_file_stem(scene); }
    // The `p1` folder has to match the projectId written by `request`.
    fs::path take() const { return app.root() / "p1" / "audio" / (stem() + ".mp3"); }
    std::string audio_url() const { return server.url("/files/take.mp3"); }
};

// The edge road from request to file: the take must hold the service's bytes unchanged, and the
// answer must give its path, its length and a time for each of the three words.
TEST_F(TtsCommand, TheCompanionVoicesASceneWithWordTimes) {
    FakeEdgeVoices edge(clip, 1500);
    endpoints::ScopedOverride point("edge_tts", edge.url());
    auto answer = call(app.dispatcher, "tts_synthesize", request("edge"));
    ASSERT_TRUE(answer.ok) << answer.text;
    auto v = nlohmann::json::parse(answer.text);
    EXPECT_EQ(v["path"], take().string());
    EXPECT_EQ(testing::read_file(take()), clip);
    EXPECT_NEAR(v["durationMs"].get<double>(), clip_ms(), 24);
    ASSERT_EQ(v["words"].size(), 3u);
    // Comparing the whole object also proves that a word carries no further keys.
    EXPECT_EQ(v["words"][0], nlohmann::json({{"word", "Hello"}, {"startMs", 0}, {"endMs", 375}}));
    // Checked on the raw text because nlohmann sorts object keys when parsing, which would hide
    // the order in which the command wrote them.
    EXPECT_TRUE(answer.text.starts_with(R"({"path":)")) << answer.text;
    // Neither the request file nor the made take stays in the workspace.
    auto tmp = *workspace_dir("tmp");
    // The folder is shared with tests running at the same time, so only names with this test's own
    // stem count.
    for (const auto& e : fs::directory_iterator(tmp))
        EXPECT_EQ(e.path().filename().string().find(stem()), std::string::npos) << e.path();
}

// The replies cover three shapes: audio in the response body (elevenlabs, fishaudio), a link in
// the first answer (ttsninja), and a task id whose status is asked for until it carries a link
// (ai33, ai33clone, genaipro).
TEST_F(TtsCommand, EachServiceVoicesAScene) {
    server.on("POST", "/v1/text-to-speech/v1", {Reply::text(200, clip)});
    server.on("POST", "/v1/tts", {Reply::text(200, clip)});
    server.on("POST", "/api/v1/tts/generate",
              {Reply::json(200, R"({"success":true,"data":{"audio_url":")" + audio_url() + R"("}})")});
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t1"})")});
    server.on("GET", "/v1/task/t1",
              {Reply::json(200, R"({"status":"done","metadata":{"audio_url":")" + audio_url() + R"("}})")});
    server.on("POST", "/api/v1/labs/task", {Reply::json(200, R"({"task_id":"g1"})")});
    server.on("GET", "/api/v1/labs/task/g1", {Reply::json(200, R"({"audio_url":")" + audio_url() + R"("})")});
    fakes::VirtualClock clock;
    for (const char* provider : {"elevenlabs", "fishaudio", "ttsninja", "ai33", "ai33clone", "genaipro"}) {
        // All providers write the same path and the same bytes, so a take left by the one before
        // would hide a provider that wrote nothing. On the first round there is nothing to remove,
        // which is no error.
        fs::remove(take());
        auto answer = call(app.dispatcher, "tts_synthesize", request(provider));
        ASSERT_TRUE(answer.ok) << provider << ": " << answer.text;
        auto v = nlohmann::json::parse(answer.text);
        EXPECT_EQ(v["path"], take().string()) << provider;
        EXPECT_NEAR(v["durationMs"].get<double>(), clip_ms(), 24) << provider;
        // These services give no word times, and the answer must then hold an empty array, not
        // null or a missing key.
        EXPECT_EQ(v["words"], nlohmann::json::array()) << provider;
        EXPECT_EQ(testing::read_file(take()), clip) << provider;
    }
}

constexpr const char* kNotAudio =
    "Fish Audio sent something that is not audio \u2014 try again in a few minutes, or choose another voice.";

// Makes one good take, then lets seven retakes fail in different ways and compares the file with
// the first take after each.
TEST_F(TtsCommand, AFailedRetakeLeavesTheTakeByteForByte) {
    FakeEdgeVoices edge(clip, 1500);
    {
        // The inner scope ends this override before the first failing case sets its own for the
        // same name.
        endpoints::ScopedOverride point("edge_tts", edge.url());
        ASSERT_TRUE(call(app.dispatcher, "tts_synthesize", request("edge")).ok);
    }
    const std::string good = testing::read_file(take());
    // `arrange` runs right before its own call, because several cases set different replies on the
    // same route. `error` is only the start of the expected message.
    struct Case {
        const char* provider;
        std::function<void()> arrange;
        const char* error;
    };
    // The failing server must outlive the lambda that starts it. It is declared before the
    // override, so the override is destroyed first and never points at a server that is gone.
    std::optional<FakeEdgeVoices> failing;
    std::optional<endpoints::ScopedOverride> edge_point;
    const Case cases[] = {
        {"edge",
         [&] {
             // Takes the old override away before the server is replaced, then points the name at
             // the new server's address.
             edge_point.reset();
             failing.emplace(clip, 1500, FakeEdgeVoices::Mode::Drop);
             edge_point.emplace("edge_tts", failing->url());
         },
         "The connection to Murmuro TTS was lost ("},
        {"elevenlabs", [&] { server.on("POST", "/v1/text-to-speech/v1", {Reply::text(500, "down")}); },
         "ElevenLabs is having trouble right now \u2014 try again in a few minutes."},
        {"fishaudio", [&] { server.on("POST", "/v1/tts", {Reply::text(200, "not audio at all")}); }, kNotAudio},
        {"fishaudio", [&] { server.on("POST", "/v1/tts", {Reply::text(200, "")}); }, kNotAudio},
        // A service that answers a message or a web page with a success status.
        {"fishaudio", [&] { server.on("POST", "/v1/tts", {Reply::json(200, R"({"status":"queued"})")}); }, kNotAudio},
        {"elevenlabs",
         [&] { server.on("POST", "/v1/text-to-speech/v1", {Reply::text(200, "<!DOCTYPE html><html>Login</html>")}); },
         "ElevenLabs sent something that is not audio \u2014 try again in a few minutes, or choose another voice."},
        {"ttsninja",
         [&] {
             // The service reports success, but its link names a local file. The command must fail
             // at the download step and not copy that file into the take.
             server.on("POST", "/api/v1/tts/generate",
                       {Reply::json(200, R"({"success":true,"data":{"audio_url":"file:///etc/hostname"}})")});
         },
         "download failed: "},
    };
    for (const auto& c : cases) {
        c.arrange();
        auto answer = call(app.dispatcher, "tts_synthesize", request(c.provider));
        ASSERT_FALSE(answer.ok) << c.provider;
        // Only the start is compared, since some messages end in details that vary.
        EXPECT_TRUE(answer.text.starts_with(c.error)) << c.provider << ": " << answer.text;
        // The user gets a message about the service, not about the tool used on the audio.
        EXPECT_EQ(answer.text.find("ffmpeg"), std::string::npos) << answer.text;
        EXPECT_EQ(testing::read_file(take()), good) << c.provider;
    }
    auto tmp = *workspace_dir("tmp");
    // A failed run must clear its working files too, not only a successful one.
    for (const auto& e : fs::directory_iterator(tmp))
        EXPECT_EQ(e.path().filename().string().find(stem()), std::string::npos) << e.path();
}

// Both refusals must come before any request is sent.
TEST_F(TtsCommand, KeysAndProvidersAreCheckedFirst) {
    store->remove("ELEVENLABS_API_KEY");
    EXPECT_EQ(call(app.dispatcher, "tts_synthesize", request("elevenlabs")).text,
              "ELEVENLABS_API_KEY is not set \u2014 add it in Settings");
    // Provider names are matched with their case, so "Edge" is not "edge".
    EXPECT_EQ(call(app.dispatcher, "tts_synthesize", request("Edge")).text, "unknown TTS provider: Edge");
    // The count covers both calls above: neither reached the service.
    EXPECT_EQ(server.received().size(), 0u);
}

// Runs the same command in a process of its own, where the fixture's overrides do not reach, so
// the service address has to travel in the environment.
TEST(TtsCommandTool, VoicesASceneThroughTheCompanion) {
    testing::TempDir home;
    std::string clip = fakes::make_service_mp3(1.0);
    FakeEdgeVoices edge(clip, 1000);
    // No provider is named, so the request falls back to edge.
    std::string args = R"({"req":{"projectId":"demo","sceneId":"s1","text":"One two.","voice":"en-US-AriaNeural"}})";
    // The assignments stand before the command and hold for that one run only. HOME and the two
    // XDG folders lie in the temporary home, which keeps the run out of the user's real data. Each
    // value is quoted for the shell.
    auto with_service = testing::run_shell("LUMARRO_ENDPOINTS=" + testing::shell_quote("edge_tts=" + edge.url()) +
                                           " HOME=" + testing::shell_quote(home.path().string()) +
                                           " XDG_DATA_HOME=" + testing::shell_quote((home / "data").string()) +
                                           " XDG_STATE_HOME=" + testing::shell_quote((home / "state").string()) + " " +
                                           testing::shell_quote(testing::cmd_path().string()) + " tts_synthesize " +
                                           testing::shell_quote(args));
    ASSERT_EQ(with_service.status, 0) << with_service.out;
    auto v = nlohmann::json::parse(with_service.out);
    std::string path = v["path"];
    EXPECT_TRUE(path.ends_with("/demo/audio/s1.mp3")) << path;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_NEAR(v["durationMs"].get<double>(), static_cast<double>(sidecar::mp3_length(clip).milliseconds()), 24);
    ASSERT_EQ(v["words"].size(), 2u);
    EXPECT_EQ(v["words"][1]["word"], "two.");
    // Two words share the 1000 ms, so the second starts halfway, at 500.
    EXPECT_EQ(v["words"][1]["startMs"], 500);
}

}  // namespace
}  // namespace lumarro
