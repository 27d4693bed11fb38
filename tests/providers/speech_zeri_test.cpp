// ZeriTTS against a loopback fake: the client layer's address, key and
// failure sentences, its two kinds of speech with the engine load before a
// resend, and the voice-clone engine's requests. Long waits pass in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/zeri.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro::speech {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using nlohmann::json;

// The tests send ZeriTTS calls to a loopback server and check the requests it records, the values
// parsed from its answers and the exact error sentences. The fixture clears both environment
// variables and puts the server's address into an in-memory store. The client reads address and
// key from that store at each request, so a test can redirect it midway by writing a new address.
// Scripted replies are used in order and the last one repeats, while recorded requests are
// numbered from the start of the test over all paths. Calls that would block run on a second
// thread, and the test moves a virtual clock or sets a cancel flag only once the server reports
// that the request is waiting.
struct ZeriFake : ::testing::Test {
    FakeServer server;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    testing::ScopedEnv no_url{"ZERI_TTS_URL", nullptr};
    testing::ScopedEnv no_key{"ZERI_TTS_API_KEY", nullptr};
    ZeriFake() { store->write("ZERI_TTS_URL", server.url("")); }
    // The index counts every request of the test, not just those to one path. Asking for a request
    // that was not made throws, which fails the test.
    json body(size_t i) const { return json::parse(server.received().at(i).body); }
    SpeechRequest clone(std::string voice, std::string model = "", std::string text = "Hi.") {
        return SpeechRequest{.key = "", .model = std::move(model), .voice = std::move(voice), .text = std::move(text)};
    }
};

TEST_F(ZeriFake, AddressAndKeyAreReadAtEveryRequest) {
    // Spaces and all trailing slashes are taken off but the path prefix stays, so the paths added
    // later, which start with a slash, join without a double one.
    store->write("ZERI_TTS_URL", "  http://h:1/prefix/// ");
    EXPECT_EQ(zeri_base_url(), "http://h:1/prefix");
    EXPECT_EQ(zeri_url("/api/v1/voice-clone/status"), "http://h:1/prefix/api/v1/voice-clone/status");
    // A blank stored address counts as none, and the local default is used, just as when the entry
    // has been removed.
    store->write("ZERI_TTS_URL", "   ");
    EXPECT_EQ(zeri_base_url(), "http://127.0.0.1:7860");
    store->remove("ZERI_TTS_URL");
    EXPECT_EQ(zeri_base_url(), "http://127.0.0.1:7860");
    {
        // The environment variable is used once the store has no address. The block's end restores
        // the cleared state that the fixture set up.
        testing::ScopedEnv env("ZERI_TTS_URL", "http://e:2/");
        EXPECT_EQ(zeri_base_url(), "http://e:2");
    }
    store->write("ZERI_TTS_URL", server.url(""));
    server.on("GET", "/api/v1/voices", {Reply::json(200, "[]")});
    ASSERT_TRUE(zeri_voices());
    // Without a key the header is left out altogether and not sent empty.
    EXPECT_FALSE(server.received().back().has_header("X-API-Key"));
    // Takes effect on the very next request, with the spaces around the key removed.
    store->write("ZERI_TTS_API_KEY", " zeri_abc ");
    ASSERT_TRUE(zeri_voices());
    EXPECT_EQ(server.received().back().header("X-API-Key"), "zeri_abc");
}

TEST(ZeriClient, RefusalSentencesAndVoiceFields) {
    struct Case {
        long status;
        const char* body;
        const char* label;
        std::string error;
    };
    const std::string key_text =
        "zeri: API key rejected. Copy it again from ZeriTTS \u2192 Settings \u2192 API (it starts with zeri_) and paste "
        "it as the Zeri key in Settings";
    // Only 401 and 503 get sentences of their own. The 401 text is fixed and ignores the label,
    // while 503 starts with the label and adds the server's reason, or a hint when that reason is
    // blank. The other statuses get the general sentences, and an "error" that is a number does no
    // harm.
    const Case cases[] = {
        {401, R"({"error":"bad key"})", "zeri voice clone", key_text},
        {503, R"({"error":"   "})", "zeri voice clone",
         "zeri voice clone: the engine could not start: open ZeriTTS and finish its setup"},
        {503, R"({"error":"no GPU"})", "zeri", "zeri: the engine could not start: no GPU"},
        // ZeriTTS's own reason goes to the log.
        {500, R"({"error":"  out of memory "})", "zeri",
         "ZeriTTS is having trouble right now \u2014 try again in a few minutes."},
        {500, "plain text", "zeri", "ZeriTTS is having trouble right now \u2014 try again in a few minutes."},
        {400, R"({"error":"no such voice"})", "zeri voice clone",
         "ZeriTTS turned the request down \u2014 check that ZeriTTS is open and up to date, or choose another voice."},
        {403, R"({"error":7})", "zeri", "ZeriTTS refused the API key. Check it in Settings."},
    };
    for (const auto& c : cases) EXPECT_EQ(zeri_error_text(c.status, c.body, c.label), c.error) << c.status;
    using Field = std::pair<std::string, std::string>;
    // Splits a voice id into the request field and its value. Spaces are trimmed around the whole
    // id and again after the prefix.
    EXPECT_EQ(zeri_voice_field("  preset:  Emma "), (Field{"preset", "Emma"}));
    // The prefix is matched with its exact case, so this is an ordinary voice whose name happens
    // to contain a colon.
    EXPECT_EQ(zeri_voice_field("Preset:Emma"), (Field{"voice", "Preset:Emma"}));
    // A prefix with nothing after it still counts as a preset, with an empty name. Refusing it is
    // left to the callers, such as zeri_clone_tts and zeri_clone_delete.
    EXPECT_EQ(zeri_voice_field("preset:"), (Field{"preset", ""}));
    EXPECT_EQ(zeri_voice_field(" abc "), (Field{"voice", "abc"}));
}

TEST_F(ZeriFake, SpeechWithInstalledVoices) {
    server.on("POST", "/api/v1/synthesize", {Reply::text(200, "RIFF"), Reply::text(200, "")});
    // Both the blank voice and the speed are outside what is sent on: the voice is replaced by a
    // default and the speed is brought down.
    SpeechRequest r{.key = "", .model = "", .voice = "  ", .text = "Hello", .speed = 2.5f};
    auto audio = zeri_tts(r);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->audio, "RIFF");
    EXPECT_EQ(audio->ext, "wav");
    // The blank voice became af_bella and 2.5 was cut to 2.0. Parsed values are compared, so the
    // order of the keys does not matter.
    EXPECT_EQ(body(0), json::parse(R"({"text":"Hello","voice":"af_bella","speed":2.0,"preprocess":true,
                                      "response_format":"wav"})"));
    // The second reply has status 200 but no bytes. Empty audio is an error, not an empty clip.
    EXPECT_EQ(zeri_tts(r).error(),
              "ZeriTTS answered with something that is not the speech it was asked for \u2014 try again in a few "
              "minutes, or choose another voice.");
}

TEST_F(ZeriFake, CloneSpeechBodies) {
    server.on("POST", "/api/v1/voice-clone", {Reply::text(200, "RIFF")});
    struct Case {
        const char* voice;
        const char* model;
        const char* body;
    };
    // The long temperature is the float nearest to 0.7 written out as a double. Preprocessing is
    // on for English and when no language is given, and off for German. An empty model leaves the
    // language out of the body.
    const Case cases[] = {
        {"preset:  Emma ", "english-us",
         R"({"text":"Hi.","temperature":0.699999988079071,"preprocess":true,"response_format":"wav","preset":"Emma","language":"english-us"})"},
        {"abc", "German",
         R"({"text":"Hi.","temperature":0.699999988079071,"preprocess":false,"response_format":"wav","voice":"abc","language":"German"})"},
        {"abc", "",
         R"({"text":"Hi.","temperature":0.699999988079071,"preprocess":true,"response_format":"wav","voice":"abc"})"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(zeri_clone_tts(clone(cases[i].voice, cases[i].model))) << cases[i].voice;
        // Each round makes exactly one request, so the index of the case is also the index of its
        // request.
        EXPECT_EQ(body(i), json::parse(cases[i].body)) << cases[i].voice;
    }
    // Refused before anything is sent, as the count on the next lines confirms.
    EXPECT_EQ(zeri_clone_tts(clone("preset:")).error(),
              "zeri voice clone: pick a voice first: a preset, one of your custom voices, or a Voice Store clip");
    EXPECT_EQ(server.received().size(), std::size(cases));
}

TEST_F(ZeriFake, AnUnloadedEngineIsLoadedOnceThenTheCloneIsSentAgain) {
    // The first attempt meets 503 and the second gets audio, with the engine load expected between
    // them.
    server.on("POST", "/api/v1/voice-clone", {Reply::json(503, R"({"error":"not loaded"})"), Reply::text(200, "RIFF")});
    server.on("POST", "/api/v1/voice-clone/load", {Reply::json(200, R"({"status":"ok"})")});
    auto audio = zeri_clone_tts(clone("abc", "english"));
    ASSERT_TRUE(audio) << audio.error();
    auto got = server.received();
    // Three requests in a fixed order: the speech, the load, the speech again. The indexes below
    // depend on it.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].path, "/api/v1/voice-clone/load");
    EXPECT_EQ(json::parse(got[1].body), json({{"model", "english"}}));
    // The resend is the same text byte for byte, so loading the engine changes nothing in the
    // request.
    EXPECT_EQ(got[2].body, got[0].body);

    // A failed load ends it: no resend.
    FakeServer failing;
    // A second server starts with an empty record, so its counts begin at zero. Writing its
    // address to the store is enough to redirect the client.
    store->write("ZERI_TTS_URL", failing.url(""));
    failing.on("POST", "/api/v1/voice-clone", {Reply::json(503, "{}")});
    // The load fails with HTTP status 200. The failure is told by "status" in the body, and its
    // message ends up in the error.
    failing.on("POST", "/api/v1/voice-clone/load", {Reply::json(200, R"({"status":"error","message":"no weights"})")});
    EXPECT_EQ(zeri_clone_tts(clone("abc")).error(), "zeri voice clone: engine did not load: no weights");
    // The speech request and the load, and no third one. As the 503 would repeat, a resend would
    // show up in this count.
    EXPECT_EQ(failing.received().size(), 2u);
    // Without a language the load body is an empty object, not one with an empty model.
    EXPECT_EQ(failing.received()[1].body, "{}");
}

TEST_F(ZeriFake, LoadAnswers) {
    struct Case {
        const char* answer;
        const char* error;  // "" for success
    };
    // When "status" is there, it must be exactly "ok", so "OK" fails. A "message" that is present
    // but not text hides "error", which is used only when there is no message and is then quoted
    // with its spaces. An answer without a status, or one that is not a JSON object, counts as
    // loaded.
    const Case cases[] = {
        {R"({"status":"ok"})", ""},
        {R"({"status":"OK"})", "zeri voice clone: engine did not load: no reason given"},
        {R"({"status":"error"})", "zeri voice clone: engine did not load: no reason given"},
        {R"({"status":"error","message":5,"error":"x"})", "zeri voice clone: engine did not load: no reason given"},
        {R"({"status":"error","error":" disk full "})", "zeri voice clone: engine did not load:  disk full "},
        {R"({"loaded":true})", ""},
        {"not json", ""},
        {"[1]", ""},
    };
    for (const auto& c : cases) {
        // Replaces the script in each round, so every case meets its own answer first.
        server.on("POST", "/api/v1/voice-clone/load", {Reply::json(200, c.answer)});
        auto loaded = zeri_clone_load("");
        // Success is turned into an empty string, so both outcomes can be compared with one
        // expected text.
        EXPECT_EQ(loaded ? std::string() : loaded.error(), c.error) << c.answer;
    }
}

TEST_F(ZeriFake, UnreachableAndSilentServersAreToldApart) {
    fakes::VirtualClock clock;
    store->write("ZERI_TTS_URL", fakes::refused_url(""));
    auto refused = zeri_clone_load("english");
    const std::string base = zeri_base_url();
    // Only the beginning is compared, because the text in the brackets is the detail of the failed
    // connection. This hint to turn the API server on differs from the one for a server that stops
    // answering.
    EXPECT_TRUE(refused.error().starts_with("zeri is not reachable at " + base +
                                            ": open ZeriTTS and turn the API server on in Settings \u2192 API ("))
        << refused.error();

    // Accepted but never answered: the 600 s wait ends with the time-out hint.
    store->write("ZERI_TTS_URL", server.url(""));
    server.on("POST", "/api/v1/voice-clone/load", {Reply::held(Reply::json(200, "{}"))});
    // The call blocks until the virtual time-out, so it needs its own thread while the test moves
    // the clock.
    auto load = std::async(std::launch::async, [] { return zeri_clone_load("english"); });
    // The clock may move only once the request is being held. Moved earlier, the time could pass
    // before the wait had begun.
    ASSERT_TRUE(server.wait_for_waiting(1));
    clock.advance(std::chrono::seconds(599));
    // 599 s is still within the limit, so the call must not have ended. The 300 ms are real time,
    // given to the other thread to end too early if it is going to.
    EXPECT_EQ(load.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Brings the total to 601 s, just past the 600 s limit.
    clock.advance(std::chrono::seconds(2));
    auto silent = load.get();
    EXPECT_TRUE(silent.error().starts_with("zeri is not reachable at " + server.url("") + ": it stopped answering ("))
        << silent.error();
}

TEST_F(ZeriFake, ACancelStopsAHeldDownload) {
    server.on("POST", "/api/v1/voice-clone/models/download", {Reply::held(Reply::json(200, "{}"))});
    // Atomic because this thread sets it while the download's thread reads it through the
    // callback.
    std::atomic<bool> cancel{false};
    auto download = std::async(std::launch::async,
                               [&] { return zeri_clone_download("english", true, [&] { return cancel.load(); }); });
    // Makes sure the cancel arrives in the middle of the request and not before it is sent.
    ASSERT_TRUE(server.wait_for_waiting(1));
    cancel = true;
    // The held reply is not released in this test, so get can return only because of the cancel.
    // The error is the bare word, without a hint about the server.
    EXPECT_EQ(download.get().error(), "cancelled");
}

TEST_F(ZeriFake, StatusAnswers) {
    struct Case {
        Reply reply;
        const char* status;
    };
    // In the first case "yes" is not a true boolean and reads as false, and an empty model becomes
    // null. The downloaded list takes plain strings and the text of "name" or "model", and drops
    // the bare 7 and the numeric name. Any answer at all makes the server reachable, even one that
    // is not JSON or a 500, though only the 500 fills in "error".
    const Case cases[] = {
        {Reply::json(200, R"({"engine_loaded":"yes","model_loaded":true,"model":"",
            "downloaded_models":["english",{"name":"french"},{"model":"german"},7,{"name":3}]})"),
         R"({"reachable":true,"engineLoaded":false,"modelLoaded":true,"model":null,
            "downloadedModels":["english","french","german"],"error":null})"},
        {Reply::json(200, R"({"engine_loaded":true,"model":"english"})"),
         R"({"reachable":true,"engineLoaded":true,"modelLoaded":false,"model":"english","downloadedModels":[],"error":null})"},
        {Reply::text(200, "not json"),
         R"({"reachable":true,"engineLoaded":false,"modelLoaded":false,"model":null,"downloadedModels":[],"error":null})"},
        {Reply::json(500, R"({"error":"broken"})"),
         R"({"reachable":true,"engineLoaded":false,"modelLoaded":false,"model":null,"downloadedModels":[],
            "error":"ZeriTTS is having trouble right now — try again in a few minutes."})"},
    };
    for (const auto& c : cases) {
        server.on("GET", "/api/v1/voice-clone/status", {c.reply});
        // Parsed before comparing, so the spacing and key order of the expected text do not matter
        // here.
        EXPECT_EQ(json::parse(to_json(zeri_clone_status()).dump()), json::parse(c.status)) << c.status;
    }
    // Position 1 is directly after the opening brace, so "reachable" has to be the first key
    // written.
    EXPECT_EQ(to_json(zeri_clone_status()).dump().find(R"("reachable":true)"), 1u) << "keys in order";
    store->write("ZERI_TTS_URL", fakes::refused_url(""));
    // A server that is not running is a normal state: "reachable" is false and "error" stays null.
    EXPECT_EQ(
        to_json(zeri_clone_status()).dump(),
        R"({"reachable":false,"engineLoaded":false,"modelLoaded":false,"model":null,"downloadedModels":[],"error":null})");
}

TEST_F(ZeriFake, DownloadBodies) {
    server.on("POST", "/api/v1/voice-clone/models/download", {Reply::json(200, R"({"started":1})")});
    server.on("POST", "/api/v1/voice-clone/presets/download", {Reply::json(200, "{}")});
    ASSERT_TRUE(zeri_clone_download("english", true));
    ASSERT_TRUE(zeri_clone_download("english", false));
    // A single blank is not trimmed and is sent as it is. Only the empty string is refused,
    // further down.
    ASSERT_TRUE(zeri_clone_download(" ", true));
    ASSERT_TRUE(zeri_clone_download_presets(""));
    ASSERT_TRUE(zeri_clone_download_presets("german"));
    // The flag chooses between the two values of "voices": true sends "all" and false sends
    // "default".
    EXPECT_EQ(body(0), json({{"model", "english"}, {"voices", "all"}}));
    EXPECT_EQ(body(1), json({{"model", "english"}, {"voices", "default"}}));
    EXPECT_EQ(body(2), json({{"model", " "}, {"voices", "all"}}));
    // Presets are requested with "all" set to true in both calls, and the language is added only
    // when one is given.
    EXPECT_EQ(body(3), json({{"all", true}}));
    EXPECT_EQ(body(4), json({{"all", true}, {"language", "german"}}));
    EXPECT_EQ(zeri_clone_download("", true).error(), "zeri voice clone: choose a language to download");
    // The five downloads above and nothing for the refused one.
    EXPECT_EQ(server.received().size(), 5u);
}

TEST_F(ZeriFake, SavingACustomVoice) {
    testing::TempDir dir;
    fs::path sample = dir / "take.wav";
    testing::write_file(sample, "RIFFdata");
    // In the first answer the server gives the voice another name than the one asked for. The
    // second, without a name, repeats for later saves.
    server.on("POST", "/api/v1/voice-clone/voices/save",
              {Reply::json(200, R"({"name":"Anna 2"})"), Reply::json(200, "{}")});
    server.on("POST", "/api/v1/voice-clone/load", {Reply::json(200, R"({"status":"ok"})")});
    auto saved = zeri_clone_save(" Anna ", "english", {sample.string(), std::nullopt});
    ASSERT_TRUE(saved) << saved.error();
    // The name the server answers with wins over the requested one, in the id as well, since that
    // is the name under which it keeps the voice.
    EXPECT_EQ(*saved, (VoiceInfo{"preset:Anna 2", "", "custom", "Anna 2"}));
    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    // With a language given, the engine is loaded first and the sample is sent afterwards.
    EXPECT_EQ(got[0].path, "/api/v1/voice-clone/load");
    // The sample travels inside the JSON as base64: the eight bytes "RIFFdata" become
    // "UklGRmRhdGE=". The name is sent without its outer spaces.
    EXPECT_EQ(json::parse(got[1].body),
              json({{"name", "Anna"}, {"reference_audio", "UklGRmRhdGE="}, {"language", "english"}}));
    // A blank path counts as no file, so the clip name is used, trimmed. It is sent as "voice" in
    // place of "reference_audio".
    auto clip = zeri_clone_save("Anna", "", {"  ", "  narrator_clip "});
    ASSERT_TRUE(clip) << clip.error();
    // The answer held no name, so the requested one is used.
    EXPECT_EQ(clip->short_name, "preset:Anna");
    EXPECT_EQ(json::parse(server.received().back().body), json({{"name", "Anna"}, {"voice", "narrator_clip"}}));

    struct Case {
        const char* name;
        ZeriCloneSample sample;
        std::string error;
    };
    // The order of the checks shows in the first case: name and sample are both blank, and the
    // complaint is about the sample. A clip that is given but blank has its own sentence.
    const Case refusals[] = {
        {"  ", {"  ", std::nullopt}, "choose a voice sample to clone"},
        {"  ", {sample.string(), std::nullopt}, "give the custom voice a name"},
        {"A", {std::nullopt, " "}, "pick a Voice Store clip to save"},
        {"A",
         {(dir / "missing.wav").string(), std::nullopt},
         "could not read " + (dir / "missing.wav").string() + ": No such file or directory"},
    };
    size_t before = server.received().size();
    for (const auto& c : refusals) EXPECT_EQ(zeri_clone_save(c.name, "english", c.sample).error(), c.error);
    // A language was given each time, yet not even the load was sent. The checks, including
    // reading the file, come before the first request.
    EXPECT_EQ(server.received().size(), before);
}

TEST_F(ZeriFake, ASampleAboveTheLimitIsRefusedUnread) {
    testing::TempDir dir;
    server.on("POST", "/api/v1/voice-clone/voices/save", {Reply::json(200, "{}")});
    fs::path exact = dir / "exact.wav";
    fs::path over = dir / "over.wav";
    // Sparse files: the size is there without the bytes being written.
    testing::write_file(exact, "");
    fs::resize_file(exact, kZeriSampleLimit);
    // A file of exactly the limit is accepted. With no language there is also no engine load, so
    // this save makes a single request.
    ASSERT_TRUE(zeri_clone_save("A", "", {exact.string(), std::nullopt}));
    testing::write_file(over, "");
    fs::resize_file(over, kZeriSampleLimit + 1);
    // One byte more is refused, and the size rounded to one decimal still reads 36.0MB.
    EXPECT_EQ(zeri_clone_save("A", "", {over.string(), std::nullopt}).error(),
              "sample is 36.0MB, and Zeri accepts at most 36MB. A clean 5\u201315 second clip works best");
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(ZeriFake, DeletingEncodesTheNameAsOnePathSegment) {
    struct Case {
        const char* id;
        const char* model;
        const char* target;
    };
    // A space becomes %20 in the path but a plus sign in the query, and a letter outside ASCII is
    // encoded byte by byte from its UTF-8 form. In the last name the slashes are encoded too, so
    // "/../" remains part of the name and cannot lead to another path.
    const Case cases[] = {
        {"preset:My Voice", "english", "/api/v1/voice-clone/presets/My%20Voice?language=english"},
        {"preset:Zo\u00eb", "", "/api/v1/voice-clone/presets/Zo%C3%AB"},
        {"preset:a/../b+c", "en us", "/api/v1/voice-clone/presets/a%2F..%2Fb%2Bc?language=en+us"},
    };
    // The fake looks paths up in decoded form, so the names are written plainly here. The encoded
    // form is checked through the recorded target. The 204 shows that success does not need status
    // 200.
    server.on("DELETE", "/api/v1/voice-clone/presets/My Voice", {Reply::json(200, "")});
    server.on("DELETE", "/api/v1/voice-clone/presets/Zo\u00eb", {Reply::json(204, "")});
    server.on("DELETE", "/api/v1/voice-clone/presets/a/../b+c", {Reply::json(404, R"({"error":"no such voice"})")});
    for (const auto& c : cases) {
        auto deleted = zeri_clone_delete(c.id, c.model);
        EXPECT_EQ(server.received().back().target, c.target);
        EXPECT_EQ(server.received().back().method, "DELETE");
        // The name with slashes is the one scripted with 404, so it must fail while the other two
        // succeed.
        if (std::string_view(c.id).find('/') != std::string_view::npos)
            EXPECT_TRUE(deleted.error().starts_with("ZeriTTS does not have")) << deleted.error();
        else
            EXPECT_TRUE(deleted) << c.id << ": " << deleted.error();
    }
    size_t before = server.received().size();
    // An id without the prefix belongs to a clip and not to a custom voice. With nothing but
    // blanks after the prefix, the path would end at the list of presets, so that is refused as
    // well.
    for (const char* id : {"narrator_clip", "preset:", "  preset:  "})
        EXPECT_EQ(zeri_clone_delete(id, "").error(), "only custom voices can be deleted here") << id;
    EXPECT_EQ(server.received().size(), before);
}

}  // namespace
}  // namespace lumarro::speech
