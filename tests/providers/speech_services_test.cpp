// The speech services against loopback fakes: what each request carries,
// the sentences of their failures, task polling in virtual time, and the
// audio they answer with.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <cmath>
#include <list>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/task_poll.hpp"

namespace lumarro::speech {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using fakes::VirtualClock;
using std::chrono::seconds;

// The baseline request: a test changes just the fields it is about, and "k-1", "m1", "v1" and
// "Hello there." can be recognised in the headers and bodies checked later.
SpeechRequest narration(std::string voice = "v1", std::string model = "m1") {
    return SpeechRequest{.key = "k-1", .model = std::move(model), .voice = std::move(voice), .text = "Hello there."};
}

// One server stands in for five services, so the tests tell them apart by path. It is declared
// before the overrides, which take its address and are destroyed first.
struct SpeechFake : ::testing::Test {
    FakeServer server;
    // A list builds its entries in place and does not relocate them as it grows, so the overrides
    // need not be movable.
    std::list<endpoints::ScopedOverride> overrides;
    SpeechFake() {
        for (const char* name : {"elevenlabs", "fishaudio", "ttsninja", "ai33", "genaipro"})
            overrides.emplace_back(name, server.url(""));
    }
};

TEST(SpeechTable, KeysAndUnknownProviders) {
    EXPECT_EQ(tts_key_name("ai33clone"), "AI33_API_KEY");
    EXPECT_EQ(tts_key_name("fishaudio"), "FISH_AUDIO_API_KEY");
    // Providers that need no key have no key name either.
    EXPECT_EQ(tts_key_name("zeri"), std::nullopt);
    EXPECT_EQ(tts_key_name("edge"), std::nullopt);
    for (const char* keyless : {"edge", "zeri", "musaclone"}) EXPECT_TRUE(tts_keyless_provider(keyless)) << keyless;
    // Names are matched exactly, so "Edge" is not the keyless "edge", and an empty name does not
    // count as keyless.
    for (const char* keyed : {"ai33", "Edge", "elevenlabs", ""}) EXPECT_FALSE(tts_keyless_provider(keyed)) << keyed;
    // "edge" is a known keyless name, yet synthesize_speech does not serve it and reports it like
    // an invented one.
    for (const char* unknown : {"edge", "ElevenLabs", "x"})
        EXPECT_EQ(synthesize_speech(unknown, narration()).error(), fmt::format("unknown TTS provider: {}", unknown));
}

TEST(SpeechTable, TuningValuesAreClampedOnce) {
    // Values outside the range move to the nearest limit: 1.7 becomes 1, -0.2 becomes 0, and 0.5
    // stays. Temperature has a higher floor, so 0 becomes 0.1.
    SpeechRequest r = narration();
    r.stability = 1.7f;
    r.similarity = -0.2f;
    r.style = 0.5f;
    r.temperature = 0.0f;
    clamp_tuning(r);
    EXPECT_EQ(r.stability, 1.0f);
    EXPECT_EQ(r.similarity, 0.0f);
    EXPECT_EQ(r.style, 0.5f);
    EXPECT_FLOAT_EQ(r.temperature, 0.1f);
    SpeechRequest hot = narration();
    // NaN has to survive the clamping, because the request bodies turn it into null.
    hot.stability = NAN;
    hot.temperature = 3.0f;
    clamp_tuning(hot);
    EXPECT_TRUE(std::isnan(hot.stability));
    EXPECT_EQ(hot.temperature, 1.0f);
}

TEST_F(SpeechFake, ElevenLabsSendsTheVoiceEscapedAndGetsTheAudio) {
    // The fake matches routes on the decoded path; the target shows what was sent.
    server.on("POST", "/v1/text-to-speech/a/../b c", {Reply::bytes(2048)});
    // The slashes and the blank would change the path if they were sent as they are; ".." would
    // even point to a parent folder.
    SpeechRequest r = narration("a/../b c", "eleven_v3");
    r.stability = NAN;
    // 0.7 has no exact float form, so widening it to double gives the long number in the body
    // below.
    r.similarity = 0.7f;
    auto audio = synthesize_speech("elevenlabs", r);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->audio, std::string(2048, 'x'));
    EXPECT_EQ(audio->ext, "mp3");
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    // The slashes and the blank are escaped and the dots are not, which keeps the whole voice in
    // one path segment.
    EXPECT_EQ(got[0].target, "/v1/text-to-speech/a%2F..%2Fb%20c");
    EXPECT_EQ(got[0].header("xi-api-key"), "k-1");
    EXPECT_EQ(got[0].header("Accept"), "audio/mpeg");
    // Compared as text, so the order of the keys counts too: they are sorted by name. The NaN
    // stability shows up as null.
    EXPECT_EQ(got[0].body,
              R"({"model_id":"eleven_v3","text":"Hello there.","voice_settings":{"similarity_boost":0.699999988079071,)"
              R"("stability":null,"style":0.0,"use_speaker_boost":true}})");
}

TEST_F(SpeechFake, RefusalsAndTransferFailuresAreWorded) {
    struct Case {
        const char* provider;
        const char* path;
        Reply reply;
        const char* error;
    };
    // A 200 status is not enough for TTSNinja: "success" may be false, with or without a reason,
    // the data may lack the audio address, or the body may not be JSON at all. The first two name
    // the provider in lower case before the reason; the others use a full sentence, of which the
    // table holds just the start.
    const Case cases[] = {
        {"elevenlabs", "/v1/text-to-speech/v1", Reply::text(401, "bad"),
         "ElevenLabs refused the API key. Check it in Settings."},
        {"fishaudio", "/v1/tts", Reply::text(402, ""),
         "Fish Audio says this key has no credit left. Add credit to the account, or switch to another provider in "
         "Settings."},
        {"ttsninja", "/api/v1/tts/generate", Reply::text(500, std::string(1000, 'e')),
         "TTSNinja is having trouble right now \u2014 try again in a few minutes."},
        {"ttsninja", "/api/v1/tts/generate", Reply::json(200, R"({"success":false})"), "ttsninja: request rejected"},
        {"ttsninja", "/api/v1/tts/generate", Reply::json(200, R"({"success":false,"error":"no voice"})"),
         "ttsninja: no voice"},
        {"ttsninja", "/api/v1/tts/generate", Reply::json(200, R"({"success":true,"data":{}})"),
         "TTSNinja answered with something that is not the speech it was asked for \u2014 "},
        {"ttsninja", "/api/v1/tts/generate", Reply::text(200, "<html>"),
         "TTSNinja answered with something that is not the speech it was asked for \u2014 "},
    };
    for (const auto& c : cases) {
        // A new server and override for each case, layered over the fixture's own, so that replies
        // do not carry over.
        FakeServer fake;
        // The std::string makes this compare text; two plain character pointers would be compared
        // by address.
        endpoints::ScopedOverride point(c.provider == std::string("fishaudio")  ? "fishaudio"
                                        : c.provider == std::string("ttsninja") ? "ttsninja"
                                                                                : "elevenlabs",
                                        fake.url(""));
        fake.on("POST", c.path, {c.reply});
        auto audio = synthesize_speech(c.provider, narration());
        ASSERT_FALSE(audio) << c.error;
        EXPECT_TRUE(audio.error().starts_with(c.error)) << audio.error();
    }
    FakeServer fake;
    endpoints::ScopedOverride point("ttsninja", fake.url(""));
    // Compared in full, which shows that the thousand-character body stays out of the sentence.
    fake.on("POST", "/api/v1/tts/generate", {Reply::text(404, std::string(1000, 'e'))});
    EXPECT_EQ(
        synthesize_speech("ttsninja", narration()).error(),
        "TTSNinja does not have the address or model the app asked for \u2014 try again in a few minutes, or choose another "
        "voice.");
}

TEST_F(SpeechFake, FishAudioAsksForMp3AndNamesAVoiceOnlyWhenChosen) {
    server.on("POST", "/v1/tts", {Reply::bytes(10)});
    // "default" and an empty voice both mean no choice. The capitalised "Default" is taken as a
    // real voice id.
    for (const char* voice : {"default", "", "Default"}) ASSERT_TRUE(synthesize_speech("fishaudio", narration(voice)));
    auto got = server.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].header("Authorization"), "Bearer k-1");
    // Fish Audio gets the model as a header, so the body below has no model field.
    EXPECT_EQ(got[0].header("model"), "m1");
    EXPECT_EQ(got[0].body,
              R"({"format":"mp3","latency":"normal","mp3_bitrate":128,"normalize":true,"sample_rate":44100,)"
              R"("text":"Hello there."})");
    EXPECT_EQ(got[1].body, got[0].body);
    // The third request differs from the first two by naming its voice.
    EXPECT_NE(got[2].body.find(R"("reference_id":"Default")"), std::string::npos);
}

TEST_F(SpeechFake, AudioAnswersBeyondSixtyFourMegabytesAreRefused) {
    // One byte over the cap, the smallest answer that must be refused.
    server.on("POST", "/v1/tts", {Reply::bytes(http::kDownloadBytesCap + 1)});
    EXPECT_EQ(synthesize_speech("fishaudio", narration()).error(),
              "Fish Audio sent audio larger than 64 MB, more than the app can read \u2014 try a shorter scene, or "
              "choose another voice.");
    Reply endless = Reply::bytes(http::kDownloadBytesCap + 100000);
    // A chunked answer does not announce its length, so the limit has to act on the bytes as they
    // arrive.
    endless.chunked = true;
    server.on("POST", "/v1/text-to-speech/v1", {endless});
    EXPECT_EQ(synthesize_speech("elevenlabs", narration()).error(),
              "ElevenLabs sent audio larger than 64 MB, more than the app can read \u2014 try a shorter scene, or "
              "choose another voice.");
}

TEST_F(SpeechFake, TtsNinjaFetchesTheNamedAudioThroughTheWebOnly) {
    server.on(
        "POST", "/api/v1/tts/generate",
        {Reply::json(200, fmt::format(R"({{"success":true,"data":{{"audio_url":"{}"}}}})", server.url("/f/a.mp3")))});
    server.on("GET", "/f/a.mp3", {Reply::bytes(777)});
    SpeechRequest r = narration();
    // 1.25 is exact in binary, so it appears unchanged in the JSON text.
    r.speed = 1.25f;
    auto audio = synthesize_speech("ttsninja", r);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->audio.size(), 777u);
    auto got = server.received();
    // The model does not go to this service: "m1" is missing from the body.
    EXPECT_EQ(got[0].body, R"({"speed":1.25,"text":"Hello there.","voice":"v1"})");
    EXPECT_EQ(got[1].header("Authorization"), "") << "the download carries no key";

    // An address taken from an answer must be a complete web address. The last one is refused
    // although the fake does serve that path, because it names no scheme or host.
    for (const char* url : {"file:///etc/passwd", "ftp://host/a.mp3", "/f/a.mp3"}) {
        server.on("POST", "/api/v1/tts/generate",
                  {Reply::json(200, fmt::format(R"({{"success":true,"data":{{"audio_url":"{}"}}}})", url))});
        auto refused = synthesize_speech("ttsninja", r);
        ASSERT_FALSE(refused) << url;
        EXPECT_TRUE(refused.error().starts_with("download failed: ")) << refused.error();
    }
    server.on("POST", "/api/v1/tts/generate",
              {Reply::json(200, fmt::format(R"({{"success":true,"data":{{"audio_url":"{}"}}}})", server.url("/big")))});
    // The cap holds for the second request too, but the sentence is the downloader's general one
    // and does not name the provider.
    server.on("GET", "/big", {Reply::bytes(http::kDownloadBytesCap + 1)});
    EXPECT_EQ(synthesize_speech("ttsninja", r).error(),
              "the file is larger than 64 MB, too big to use \u2014 pick another");
}

// ---------------------------------------------------------------- task services

TEST(TaskRules, Ai33AndGenaiproReadTheirStatusAnswers) {
    // Feeds a status body straight to a rule, with no server or polling involved.
    auto state = [](const TaskRule& rule, const char* body) { return rule(*json::parse(body)); };
    // std::get throws when the state is not a failure, so a wrong kind of state fails the test.
    auto failed = [](const TaskState& s) { return std::get<TaskFailed>(s).message; };
    // An empty message is kept as it is; just a missing one is replaced by "task failed".
    EXPECT_EQ(failed(state(&ai33_task_state, R"({"status":"failed","error_message":""})")), "");
    EXPECT_EQ(failed(state(&ai33_task_state, R"({"status":"error"})")), "task failed");
    // For ai33, "done" without an address is a failure. The genaipro rule below treats "completed"
    // without one as still running, which lasts until the time budget ends.
    EXPECT_EQ(failed(state(&ai33_task_state, R"({"status":"done","metadata":{}})")),
              "task finished without an audio URL");
    EXPECT_EQ(
        std::get<TaskFinished>(state(&ai33_task_state, R"({"status":"done","metadata":{"audio_url":"u"}})")).audio_url,
        "u");
    EXPECT_TRUE(std::holds_alternative<TaskRunning>(state(&ai33_task_state, R"({"status":"processing"})")));
    // A body that is not an object counts as still running, not as an error.
    EXPECT_TRUE(std::holds_alternative<TaskRunning>(state(&ai33_task_state, "[1]")));

    // "error" comes before "error_message" even when it is not text: 7 gives the general wording,
    // and "m" is passed over.
    EXPECT_EQ(failed(state(&genaipro_task_state, R"({"status":"failed","error":7,"error_message":"m"})")),
              "task failed");
    EXPECT_EQ(failed(state(&genaipro_task_state, R"({"status":"error","error_message":"m"})")), "m");
    // The address at the top level is present but empty, and that ends the search: the one under
    // "data" is not used.
    EXPECT_TRUE(std::holds_alternative<TaskRunning>(
        state(&genaipro_task_state, R"({"status":"processing","audio_url":"","data":{"audio_url":"u"}})")));
    // An address is enough to finish, even without a status.
    EXPECT_EQ(std::get<TaskFinished>(state(&genaipro_task_state, R"({"metadata":{"audio_url":"m"}})")).audio_url, "m");
    EXPECT_TRUE(std::holds_alternative<TaskRunning>(state(&genaipro_task_state, R"({"status":"completed"})")));
}

TEST(TaskRules, GenaiproModelsNameTheirEngine) {
    // The name is cut at the first colon, so "a:b:c" leaves "b:c". Just the exact prefix "max"
    // selects that engine; "MAX" is dropped like other prefixes, and a name without a colon is the
    // id itself.
    struct Case {
        const char* model;
        bool max;
        const char* id;
    } cases[] = {{"labs:eleven_v3", false, "eleven_v3"},
                 {"max:speech-2.6-hd", true, "speech-2.6-hd"},
                 {"plain", false, "plain"},
                 {"MAX:x", false, "x"},
                 {"max:", true, ""},
                 {"a:b:c", false, "b:c"}};
    for (const auto& c : cases) {
        auto m = genaipro_model(c.model);
        EXPECT_EQ(m.max, c.max) << c.model;
        EXPECT_EQ(m.id, c.id) << c.model;
    }
}

// Adds a virtual clock, so waits between polls take no real time and can be read back from
// sleeps().
struct TaskFake : SpeechFake {
    VirtualClock clock;
    // Names a file on the fixture's server, so a test that uses it also needs a route for
    // /files/t.mp3.
    std::string done_answer() const {
        return fmt::format(R"({{"status":"done","metadata":{{"audio_url":"{}"}}}})", server.url("/files/t.mp3"));
    }
};

TEST_F(TaskFake, Ai33SubmitsAFormPollsEveryTwoSecondsAndDownloads) {
    // The task id holds a slash and a blank to show that it is escaped in the poll address.
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t/1 2"})")});
    Reply running = Reply::json(200, R"({"status":"processing"})");
    server.on("GET", "/v1/task/t/1 2", {running, running, running, running, Reply::json(200, done_answer())});
    server.on("GET", "/files/t.mp3", {Reply::bytes(4321)});
    SpeechRequest r = narration("abc");
    r.speed = 1.0f;
    auto audio = synthesize_speech("ai33", r);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->audio.size(), 4321u);
    auto got = server.received();
    // One submission, five polls and one download.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].header("xi-api-key"), "k-1");
    // A plain voice id gets the prefix "elevenlabs_" for ai33.
    EXPECT_EQ(got[0].param("voice_id"), "elevenlabs_abc");
    EXPECT_EQ(got[0].param("speed"), "1");
    EXPECT_EQ(got[0].param("with_transcript"), "false");
    EXPECT_EQ(got[1].header("xi-api-key"), "k-1");
    EXPECT_EQ(got[1].target, "/v1/task/t%2F1%202");
    // The first poll goes out at once, so five polls have four waits between them.
    EXPECT_EQ(clock.sleeps(), (std::vector<VirtualClock::duration>(4, seconds(2))));

    // The download route from above stays registered; just the submission and the status are set
    // anew.
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t/1 2"})")});
    server.on("GET", "/v1/task/t/1 2", {Reply::json(200, done_answer())});
    ASSERT_TRUE(synthesize_speech("ai33clone", narration("abc")));
    ASSERT_TRUE(synthesize_speech("ai33", narration("clone_abc")));
    got = server.received();
    // Each of these two runs makes three requests, so the submissions sit at 7 and 10. The
    // ai33clone provider adds "clone_" itself, while plain ai33 leaves a voice that already has it
    // alone.
    EXPECT_EQ(got[7].param("voice_id"), "clone_abc");
    EXPECT_EQ(got[10].param("voice_id"), "clone_abc");
}

TEST_F(TaskFake, Ai33SubmissionAnswersAreChecked) {
    struct Case {
        std::vector<Reply> replies;
        const char* error;
        std::vector<VirtualClock::duration> waits;
    };
    // A 503 is tried three times, after waits of 2 and 4 seconds. Answers with status 200 are not
    // repeated, whatever is wrong with them. "success" must be the JSON value true: the text
    // "true" is a rejection that quotes the body.
    const Case cases[] = {
        {{Reply::json(200, R"({"success":true})")},
         "AI33 answered with something that is not the speech it was asked for",
         {}},
        {{Reply::json(200, R"({"success":"true","task_id":"t"})")},
         R"(ai33 rejected the request: {"success":"true","task_id":"t"})",
         {}},
        {{Reply::json(503, "busy"), Reply::json(503, "busy"), Reply::json(503, "still")},
         "AI33 is having trouble right now \u2014 try again in a few minutes.",
         {seconds(2), seconds(4)}},
        {{Reply::json(200, "nope")}, "AI33 answered with something that is not the speech it was asked for", {}},
    };
    for (const auto& c : cases) {
        // A clock of its own for each case, so sleeps() holds just the waits of this submission.
        VirtualClock local;
        FakeServer fake;
        endpoints::ScopedOverride point("ai33", fake.url(""));
        fake.on("POST", "/v3/text-to-speech", c.replies);
        auto audio = synthesize_speech("ai33", narration());
        ASSERT_FALSE(audio) << c.error;
        EXPECT_TRUE(audio.error().starts_with(c.error)) << audio.error();
        EXPECT_EQ(local.sleeps(), c.waits) << c.error;
    }
}

TEST_F(TaskFake, PollMissesBackOffAndTheFifthEndsThePolling) {
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t1"})")});
    Reply bad = Reply::json(502, "gateway");
    // Four misses in a row are tolerated. The wait starts at the usual 2 seconds and doubles after
    // each miss: 2, 4, 8, 16.
    server.on("GET", "/v1/task/t1", {bad, bad, bad, bad, Reply::json(200, done_answer())});
    server.on("GET", "/files/t.mp3", {Reply::bytes(5)});
    ASSERT_TRUE(synthesize_speech("ai33", narration()));
    EXPECT_EQ(clock.sleeps(), (std::vector<VirtualClock::duration>{seconds(2), seconds(4), seconds(8), seconds(16)}));

    // The newer clock takes over from the fixture's and starts with no recorded waits.
    VirtualClock fresh;
    // A single reply repeats, so the polls keep missing: the fifth miss ends the job without
    // another wait, and the number of tries is added to the sentence.
    server.on("GET", "/v1/task/t1", {bad});
    EXPECT_EQ(synthesize_speech("ai33", narration()).error(),
              "AI33 is having trouble right now \u2014 try again in a few minutes. (after 5 tries)");
    EXPECT_EQ(fresh.sleeps(), (std::vector<VirtualClock::duration>{seconds(2), seconds(4), seconds(8), seconds(16)}));

    // A blank body counts as a miss even with status 200, but the sentence speaks of the job's
    // state instead of the speech.
    server.on("GET", "/v1/task/t1", {Reply::json(200, "   ")});
    EXPECT_EQ(synthesize_speech("ai33", narration()).error(),
              "AI33 answered with something that is not the state of the job \u2014 try again in a few minutes. (after "
              "5 tries)");

    // The count runs on from the polls above, so the difference is what matters: a refused key
    // ends the polling at the first answer.
    size_t before = server.count("/v1/task/t1");
    server.on("GET", "/v1/task/t1", {Reply::json(401, "no")});
    EXPECT_EQ(synthesize_speech("ai33", narration()).error(), "AI33 refused the API key. Check it in Settings.");
    EXPECT_EQ(server.count("/v1/task/t1"), before + 1);
}

TEST_F(TaskFake, Ai33BudgetGrowsWithTheTextAndEndsThePolling) {
    server.on("POST", "/v3/text-to-speech", {Reply::json(200, R"({"success":true,"task_id":"t9"})")});
    server.on("GET", "/v1/task/t9", {Reply::json(200, R"({"status":"processing"})")});
    SpeechRequest r = narration();
    // 4,000 characters give a budget of 500 seconds, the figure in the sentence below.
    r.text = std::string(4000, 'a');
    EXPECT_EQ(synthesize_speech("ai33", r).error(),
              "ai33: still generating after 500s (task t9). It may yet finish on ai33's side and use credits \u2014 "
              "check your ai33 history before retrying");
    // Polls at 0, 2, 4 and so on up to 498 seconds make 250; at 500 the budget is spent and no
    // further one is sent.
    EXPECT_EQ(server.count("/v1/task/t9"), 250u);
}

TEST_F(TaskFake, GenaiproCreatesATaskOnItsEngineAndPollsWithinTwoMinutes) {
    // The task id may be a number: 123 becomes the last part of the poll path.
    server.on("POST", "/api/v1/labs/task", {Reply::json(200, R"({"task_id":123})")});
    server.on("GET", "/api/v1/labs/task/123",
              {Reply::json(200, R"({"status":"processing"})"),
               Reply::json(200, fmt::format(R"({{"data":{{"audio_url":"{}"}}}})", server.url("/files/t.mp3")))});
    server.on("GET", "/files/t.mp3", {Reply::bytes(99)});
    SpeechRequest r = narration("voice-9", "labs:eleven_multilingual_v2");
    r.stability = NAN;
    r.similarity = 0.75f;
    r.style = 0.0f;
    auto audio = synthesize_speech("genaipro", r);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->audio.size(), 99u);
    auto got = server.received();
    EXPECT_EQ(got[0].header("Authorization"), "Bearer k-1");
    // The "labs:" prefix chooses the path and is cut from the model id. NaN becomes null here as
    // well.
    EXPECT_EQ(got[0].body,
              R"({"input":"Hello there.","model_id":"eleven_multilingual_v2","similarity":0.75,"speed":1.0,)"
              R"("stability":null,"style":0.0,"use_speaker_boost":true,"voice_id":"voice-9"})");
    EXPECT_EQ(got[1].header("Authorization"), "Bearer k-1");

    // The other engine has its own path and body, and its answer names the task "id" instead of
    // "task_id".
    server.on("POST", "/api/v1/max/tasks", {Reply::json(200, R"({"id":"a b"})")});
    // "done" without an address counts as running, so this job uses up its two minutes.
    server.on("GET", "/api/v1/max/tasks/a b", {Reply::json(200, R"({"status":"done"})")});
    auto slow = synthesize_speech("genaipro", narration("v", "max:speech-2.6-hd"));
    EXPECT_EQ(slow.error(),
              "genaipro: still generating after 120s (task a b). It may yet finish on genaipro's side "
              "and use credits \u2014 check your genaipro history before retrying");
    got = server.received();
    // The first run made four requests: submission, two polls and download. Request 4 is therefore
    // this submission and request 5 its first poll.
    EXPECT_EQ(got[5].target, "/api/v1/max/tasks/a%20b");
    EXPECT_EQ(got[4].body, R"({"is_clone":false,"language":"en","model_id":"speech-2.6-hd","pitch":0,"speed":1.0,)"
                           R"("text":"Hello there.","voice_id":"v","volume":1.0})");

    // "m1" has no prefix and goes to the labs path. A "task_id" of null is not made good by the
    // "id" beside it.
    server.on("POST", "/api/v1/labs/task", {Reply::json(200, R"({"task_id":null,"id":"x"})")});
    EXPECT_EQ(synthesize_speech("genaipro", narration()).error(),
              "GenAI Pro answered with something that is not the speech it was asked for \u2014 try again in a few "
              "minutes, or choose another voice.");
    server.on("POST", "/api/v1/labs/task", {Reply::json(200, R"({"task_id":"t"})")});
    server.on("GET", "/api/v1/labs/task/t", {Reply::json(200, R"({"status":"failed"})")});
    // The rule supplies "task failed" when no reason is given, and the provider's name is put in
    // front of it.
    EXPECT_EQ(synthesize_speech("genaipro", narration()).error(), "genaipro: task failed");
}

}  // namespace
}  // namespace lumarro::speech
