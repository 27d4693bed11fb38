// What the HTTP layer promises every service, checked through the services
// themselves against one loopback fake: an answer without end stops at the
// cap of what it holds, with a sentence that names the service, and a key the
// service echoes never reaches an error sentence or the log.
#include <gtest/gtest.h>

#include <functional>
#include <list>

#include "core/log.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/voices.hpp"
#include "support/setup_app.hpp"
#include "updater/check.hpp"

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Received;
using fakes::Reply;

constexpr std::string_view kKey = "sk-live-0123456789abcdef";

struct ServiceAnswers : ::testing::Test {
    // The services' own time limits run on this clock, which stands still: an endless answer reaches its cap
    // however slowly a busy machine moves it along.
    fakes::VirtualClock clock;
    testing::SetUpApp app;
    FakeServer server;
    std::list<endpoints::ScopedOverride> overrides;
    ServiceAnswers() {
        for (const char* name : {"update", "elevenlabs", "replicate", "deepgram", "together", "runware", "ai33"})
            overrides.emplace_back(name, server.url(""));
    }

    images::ImageJob job(std::string model) const {
        return images::ImageJob{
            .setting = std::string(kKey), .model = std::move(model), .prompt = "a fox", .aspect_ratio = "16:9"};
    }
    speech::SpeechRequest narration() const {
        return speech::SpeechRequest{
            .key = std::string(kKey), .model = "", .voice = "aura-2-thalia-en", .text = "Hello."};
    }
};

Reply endless_json() {
    Reply r = Reply::bytes(uint64_t(1) << 40);
    r.chunked = true;
    r.content_type = "application/json";
    return r;
}

TEST_F(ServiceAnswers, AnAnswerWithoutEndStopsAtItsCapWithASentence) {
    for (auto [method, path] :
         std::vector<std::pair<const char*, const char*>>{{"POST", "/api/app/version"},
                                                          {"GET", "/v1/voices"},
                                                          {"POST", "/v1/models/owner/model/predictions"},
                                                          {"POST", "/v1/speak"},
                                                          {"POST", "/v1/images/generations"}})
        server.on(method, path, {endless_json()});
    struct Case {
        const char* what;
        std::function<Result<std::string>()> run;
        const char* sentence;
    };
    auto error_of = [](auto result) -> Result<std::string> {
        if (result) return std::string("answered");
        return fail(result.error());
    };
    const Case cases[] = {
        {"update check", [&] { return error_of(updater::check_for_update()); },
         "The update server sent an answer larger than 8 MB; this version can't read it."},
        {"voice list", [&] { return error_of(speech::fetch_provider_voices("elevenlabs", kKey, "")); },
         "ElevenLabs sent a list of voices larger than 32 MB, more than the app can read \u2014 try again in a few "
         "minutes, or choose another speech service."},
        {"replicate", [&] { return images::generate_image("replicate", job("owner/model")); },
         "Replicate sent an answer larger than 8 MB, more than the app can read \u2014 try again, or choose another "
         "image service."},
        {"deepgram speech", [&] { return error_of(speech::deepgram_tts(narration())); },
         "Deepgram sent audio larger than 64 MB, more than the app can read \u2014 try a shorter scene, or choose "
         "another voice."},
        {"together", [&] { return images::generate_image("together", job("black-forest-labs/FLUX.1-schnell")); },
         "Together AI sent an answer larger than 90 MB, more than the app can read \u2014 try again, or choose another "
         "image service."},
    };
    for (const auto& c : cases) {
        auto result = c.run();
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.sentence) << c.what;
    }
}

TEST_F(ServiceAnswers, AnEchoedKeyNeverReachesAnErrorSentence) {
    auto echo = [](const Received& r) {
        std::string key = r.header("xi-api-key");
        std::string auth = r.header("Authorization");
        return Reply::json(400, R"({"detail":"invalid key )" + key + auth + R"(","key":")" +
                                    (key.empty() ? auth.substr(auth.find(' ') + 1) : key) + "\"}");
    };
    server.on("POST", "/v1/text-to-speech/v1", echo);  // ElevenLabs speech, read as a stream
    server.on("GET", "/v1/voices", echo);              // the ElevenLabs voice list
    server.on("POST", "/v1", echo);                    // Runware pictures
    server.on("POST", "/v1/speak", echo);              // Deepgram speech
    struct Case {
        const char* what;
        std::function<std::string()> error;
    };
    speech::SpeechRequest eleven = narration();
    eleven.voice = "v1";
    const Case cases[] = {
        {"elevenlabs speech", [&] { return speech::elevenlabs_tts(eleven).error(); }},
        {"elevenlabs voices", [&] { return speech::fetch_provider_voices("elevenlabs", kKey, "").error(); }},
        {"runware", [&] { return images::generate_image("runware", job("runware:100@1")).error(); }},
        {"deepgram", [&] { return speech::deepgram_tts(narration()).error(); }},
    };
    // What the service sent goes to the log, the key hidden there too.
    ASSERT_TRUE(log::init({app.dir / "log", "Lumarro", 5'242'880, false, {}}));
    for (const auto& c : cases) {
        const size_t logged_before = testing::read_file(log::current_file()).size();
        std::string sentence = c.error();
        EXPECT_EQ(sentence.find(kKey), std::string::npos) << c.what << ": " << sentence;
        std::string logged = testing::read_file(log::current_file()).substr(logged_before);
        EXPECT_EQ(logged.find(kKey), std::string::npos) << c.what << ": " << logged;
        EXPECT_NE(logged.find("invalid key [hidden]"), std::string::npos) << c.what << ": " << logged;
    }
    log::shutdown();
    EXPECT_EQ(server.count(), 4u);
}

}  // namespace
}  // namespace lumarro
