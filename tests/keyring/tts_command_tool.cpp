// lumarro-cmd tts_synthesize through every keyed speech service, with the
// keys in a real Secret Service (scripts/test.d/keyring.sh) and the services
// as loopback fakes named in LUMARRO_ENDPOINTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fakes/edge_voices.hpp"
#include "fakes/fake_server.hpp"
#include "sidecar/mp3_length.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// Sends one scene through six providers and expects the same stored clip from each, although the
// fakes deliver it in different ways: as the response body, as a link in the JSON answer, or
// through a task that is polled for a link. Five keys are enough, as ai33clone is given neither a
// key nor an endpoint of its own.
TEST(TtsCommandToolWithKeys, EachServiceVoicesAScene) {
    const char* flag = std::getenv("LUMARRO_TEST_KEYRING");
    if (!flag || std::string(flag) != "1" || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs only inside scripts/test.d/keyring.sh (a private keyring)";
    testing::TempDir home;
    std::string clip = fakes::make_service_mp3(1.0);
    ASSERT_FALSE(clip.empty());
    FakeServer server;
    // Built first because several of the JSON answers below embed it.
    const std::string audio_url = server.url("/files/take.mp3");
    server.on("GET", "/files/take.mp3", {Reply::text(200, clip)});
    // The last path segment is the voice v1 from the request; the first v1 belongs to the
    // service's path.
    server.on("POST", "/v1/text-to-speech/v1", {Reply::text(200, clip)});
    server.on("POST", "/v1/tts", {Reply::text(200, clip)});
    server.on("POST", "/api/v1/tts/generate",
              {Reply::json(200, R"({"success":true,"data":{"audio_url":")" + audio_url + R"("}})")});
    // This answer carries only a task id, so the audio link has to be fetched from /v1/task/t1.
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t1"})")});
    server.on("GET", "/v1/task/t1",
              {Reply::json(200, R"({"status":"done","metadata":{"audio_url":")" + audio_url + R"("}})")});
    server.on("POST", "/api/v1/labs/task", {Reply::json(200, R"({"task_id":"g1"})")});
    server.on("GET", "/api/v1/labs/task/g1", {Reply::json(200, R"({"audio_url":")" + audio_url + R"("})")});

    const std::vector<std::string> keys = {"ELEVENLABS_API_KEY", "FISH_AUDIO_API_KEY", "TTSNINJA_API_KEY",
                                           "AI33_API_KEY", "GENAIPRO_API_KEY"};
    for (const auto& key : keys) {
        auto set = testing::run_tool(
            home, "keychain_set " + testing::shell_quote(R"({"key":")" + key + R"(","value":"k-1"})"));
        ASSERT_EQ(set.status, 0) << set.out;
    }
    // All five names share one server address; the differing paths of the routes tell the services
    // apart.
    std::string endpoints;
    for (const char* name : {"elevenlabs", "fishaudio", "ttsninja", "ai33", "genaipro"})
        endpoints += std::string(endpoints.empty() ? "" : ",") + name + "=" + server.url("");
    testing::ScopedEnv point("LUMARRO_ENDPOINTS", endpoints.c_str());
    for (const char* provider : {"elevenlabs", "fishaudio", "ttsninja", "ai33", "ai33clone", "genaipro"}) {
        // Project and scene stay the same for each provider, so every run must report the same
        // file, s1.mp3.
        std::string args = R"({"req":{"projectId":"demo","sceneId":"s1","provider":")" + std::string(provider) +
                           R"(","model":"labs:m","text":"One two.","voice":"v1"}})";
        auto run = testing::run_tool(home, "tts_synthesize " + testing::shell_quote(args));
        ASSERT_EQ(run.status, 0) << provider << ": " << run.out;
        auto v = nlohmann::json::parse(run.out);
        std::string path = v["path"];
        EXPECT_TRUE(path.ends_with("/demo/audio/s1.mp3")) << path;
        EXPECT_EQ(testing::read_file(path), clip) << provider;
        // The expected length is measured from the clip itself, and the reported one may differ
        // from it by up to 24 ms.
        EXPECT_NEAR(v["durationMs"].get<double>(), static_cast<double>(sidecar::mp3_length(clip).milliseconds()), 24)
            << provider;
        // None of these fakes sends word timings, and the field must then be an empty array, not
        // missing or null.
        EXPECT_EQ(v["words"], nlohmann::json::array()) << provider;
    }
    for (const auto& key : keys)
        testing::run_tool(home, "keychain_delete " + testing::shell_quote(R"({"key":")" + key + R"("})"));
}

// Runs a table of voice commands in order against the fakes, comparing the printed text exactly,
// then checks how often the elevenlabs list was really fetched.
TEST(TtsCommandToolWithKeys, VoiceCataloguesAndCloning) {
    const char* flag = std::getenv("LUMARRO_TEST_KEYRING");
    if (!flag || std::string(flag) != "1" || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs only inside scripts/test.d/keyring.sh (a private keyring)";
    testing::TempDir home;
    FakeServer server;
    server.on("GET", "/v1/voices", {Reply::json(200, R"({"voices":[{"voice_id":"e1","name":"Eve"}]})")});
    server.on("GET", "/v3/voices", {Reply::json(200, R"({"data":[{"voice_id":"c1","name":"Me"}]})")});
    server.on("POST", "/v3/text-to-speech/voice-clone",
              {Reply::json(200, R"({"success":true,"data":{"voice_id":"c9"}})")});
    server.on("DELETE", "/v3/text-to-speech/voice-clone/c9", {Reply::json(200, "{}")});
    // Deepgram gets a key, but the endpoint list below does not name it and the fake has no route
    // for it.
    for (const char* key : {"ELEVENLABS_API_KEY", "AI33_API_KEY", "DEEPGRAM_API_KEY"}) {
        auto set = testing::run_tool(
            home, "keychain_set " + testing::shell_quote(R"({"key":")" + std::string(key) + R"(","value":"k-1"})"));
        ASSERT_EQ(set.status, 0) << set.out;
    }
    std::string endpoints = "elevenlabs=" + server.url("") + ",ai33=" + server.url("");
    testing::ScopedEnv point("LUMARRO_ENDPOINTS", endpoints.c_str());
    fs::path sample = home / "take.mp3";
    // Three bytes are enough here, since the fake answers the clone request without looking at the
    // upload.
    testing::write_file(sample, "ID3");
    // The command is the whole argument line, shell quoting included; the answer is everything the
    // tool must print.
    struct Case {
        std::string command;
        std::string answer;
    };
    // The order matters: the second row can come from the cache only after the first has filled
    // it. Cloned voices carry a clone_ prefix outside the service: c1 is listed as clone_c1, and
    // deleting clone_c9 must reach the route ending in c9.
    const Case cases[] = {
        {R"(tts_provider_voices '{"provider":"elevenlabs"}')",
         R"([{"shortName":"e1","gender":"unknown","locale":"","friendly":"Eve"}])"},
        {R"(tts_provider_voices '{"provider":"elevenlabs"}')",  // from the cache
         R"([{"shortName":"e1","gender":"unknown","locale":"","friendly":"Eve"}])"},
        {R"(tts_provider_voices '{"provider":"ai33clone","refresh":true}')",
         R"([{"shortName":"clone_c1","gender":"","locale":"cloned","friendly":"Me"}])"},
        {"ai33_clone_create " + testing::shell_quote(R"({"name":"Me 2","audioPath":")" + sample.string() + R"("})"),
         R"({"shortName":"clone_c9","gender":"","locale":"cloned","friendly":"Me 2"})"},
        {R"(ai33_clone_delete '{"voiceId":"clone_c9"}')", "null"},
    };
    for (const auto& c : cases) {
        auto run = testing::run_tool(home, c.command);
        EXPECT_EQ(run.status, 0) << c.command << ": " << run.out;
        EXPECT_EQ(run.out, c.answer) << c.command;
    }
    // Two listings but one request: the cache has to survive between separate runs of the tool,
    // not just within one process.
    EXPECT_EQ(server.count("/v1/voices"), 1u);
    auto deepgram = testing::run_tool(home, R"(tts_provider_voices '{"provider":"deepgram"}')");
    ASSERT_EQ(deepgram.status, 0) << deepgram.out;
    EXPECT_EQ(nlohmann::json::parse(deepgram.out).size(), 368u);
    for (const char* key : {"ELEVENLABS_API_KEY", "AI33_API_KEY", "DEEPGRAM_API_KEY"})
        testing::run_tool(home, "keychain_delete " + testing::shell_quote(R"({"key":")" + std::string(key) + R"("})"));
}

}  // namespace
}  // namespace lumarro
