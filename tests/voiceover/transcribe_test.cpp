/*
 * Covers transcription from the single parts up to the whole command. Provider lookup, answer
 * parsing, refusal texts and the cutting of long recordings are checked as plain functions.
 * TranscribeFake then sends a small file to a local fake server through transcribe_file, with a
 * virtual clock wherever waits would be long. WhisperCommand builds on it and runs
 * whisper_transcribe through the dispatcher, with a real recording, a stored key and a workspace
 * of its own, so that clean-up and progress events can be seen too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "library/leftovers.hpp"
#include "library/paths.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/known_folders.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/transcribe/transcribe.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "voiceover/whisper.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using transcribe::TranscriptionProvider;
using Kind = TranscriptionProvider::Kind;
using Words = std::vector<render::WordTiming>;
using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

std::string words_text(const Words& words) { return words_json(words).dump(); }

TEST(TranscriptionProviders, AreLookedUpByTheirExactKey) {
    auto nova2 = transcribe::transcription_provider("deepgram-nova2");
    ASSERT_TRUE(nova2);
    EXPECT_EQ(nova2->name, "deepgram");
    EXPECT_EQ(nova2->model, "nova-2");
    EXPECT_EQ(nova2->key_name, "DEEPGRAM_API_KEY");
    EXPECT_EQ(transcribe::transcription_provider("groq")->model, "whisper-large-v3");
    EXPECT_EQ(transcribe::transcription_provider("openai")->model, "whisper-1");
    // The case counts: "Groq" is not "groq", and the error repeats the key as it was given.
    EXPECT_EQ(transcribe::transcription_provider("Groq").error(), "unknown transcription provider: Groq");
}

TEST(TranscriptionAnswers, AreReadIntoTextAndWords) {
    // The expected words are compared as JSON text, so field names, order and rounding to
    // milliseconds are checked along with the values.
    struct Case {
        Kind kind;
        const char* body;
        const char* text;
        const char* words;
    };
    // In the first answer 1.2345 s becomes 1235 ms, the negative start becomes 0 and the missing
    // end becomes 0. A word without punctuated_word falls back to its plain word, while one whose
    // punctuated_word is a number, a blank one and a bare string are dropped. In the OpenAI style,
    // segments supply the text only when there is no text field: an empty text still wins over
    // them. Words inside segments are used when the outer list is empty.
    const Case cases[] = {
        {Kind::Deepgram,
         R"({"results":{"channels":[{"alternatives":[{"transcript":" Hello, there ","words":[
            {"word":"hello","punctuated_word":"Hello,","start":1.2345,"end":1.5},
            {"word":"x","punctuated_word":3},{"word":"  "},{"word":"there","start":-0.5},"bad"]}]}]}})",
         "Hello, there", R"([{"word":"Hello,","startMs":1235,"endMs":1500},{"word":"there","startMs":0,"endMs":0}])"},
        {Kind::Deepgram, R"({"results":{"channels":[]}})", "", "[]"},
        {Kind::OpenAiStyle, R"({"text":"  hi  ","words":[{"word":"hi","start":0,"end":0.25}]})", "hi",
         R"([{"word":"hi","startMs":0,"endMs":250}])"},
        {Kind::OpenAiStyle,
         R"({"segments":[{"text":" Hello "},{"text":""},{"text":"world","words":[{"word":"world","start":2,"end":2.5}]}],
            "words":[]})",
         "Hello world", R"([{"word":"world","startMs":2000,"endMs":2500}])"},
        {Kind::OpenAiStyle, R"({"text":"","segments":[{"text":"ignored"}]})", "", "[]"},
        {Kind::OpenAiStyle, R"([1,2])", "", "[]"},
    };
    for (const auto& c : cases) {
        auto t = transcribe::parse_transcription(c.kind, c.body);
        ASSERT_TRUE(t) << c.body << ": " << t.error();
        EXPECT_EQ(t->text, c.text) << c.body;
        EXPECT_EQ(words_text(t->words), c.words) << c.body;
    }
    // Only text that is not JSON is an error here. Valid JSON of another shape, such as [1,2]
    // above, gives an empty transcript instead.
    auto bad = transcribe::parse_transcription(Kind::OpenAiStyle, "not json");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("unexpected transcription response: ")) << bad.error();
}

TEST(TranscriptionAnswers, DeepgramRefusalsAreWorded) {
    EXPECT_EQ(transcribe::deepgram_error_text(401, "{}"), "Deepgram refused the API key. Check it in Settings.");
    EXPECT_EQ(transcribe::deepgram_error_text(403, ""), "Deepgram refused the API key. Check it in Settings.");
    EXPECT_EQ(transcribe::deepgram_error_text(402, ""), "Deepgram: the account is out of credit.");
    // Deepgram's own message goes to the log.
    const std::string refused =
        "Deepgram turned the request down \u2014 try again in a few minutes, or choose another transcription service.";
    // The status alone picks the sentence: a body with a message, an empty message or 400 letters
    // of noise all lead to the same words.
    EXPECT_EQ(transcribe::deepgram_error_text(400, R"({"err_msg":"Bad Request","message":"m"})"), refused);
    EXPECT_EQ(transcribe::deepgram_error_text(400, R"({"err_msg":""})"), refused);
    EXPECT_EQ(transcribe::deepgram_error_text(418, std::string(400, 'z')), refused);
    EXPECT_EQ(transcribe::deepgram_error_text(404, "<html>Not Found</html>"),
              "Deepgram does not have the address or model the app asked for \u2014 try again in a few minutes, or "
              "choose another transcription service.");
}

TEST(TranscriptionPlan, CutsAtPausesNearEveryEightMinutes) {
    // Times are in milliseconds. A recording of 600'000 stays whole, and so does a last stretch of
    // 720'000, which is why 1'200'000 gives two parts and not three. At 6'000'000 eleven cuts,
    // 480'000 apart, leave a twelfth part of 720'000.
    EXPECT_EQ(plan_transcription_parts(600'000, {}), (Spans{{0, 600'000}}));
    EXPECT_EQ(plan_transcription_parts(1'200'000, {}), (Spans{{0, 480'000}, {480'000, 1'200'000}}));
    auto twelve = plan_transcription_parts(6'000'000, {});
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_EQ(twelve[10], (std::pair<uint64_t, uint64_t>{4'800'000, 5'280'000}));
    EXPECT_EQ(twelve.back(), (std::pair<uint64_t, uint64_t>{5'280'000, 6'000'000}));
    // The nearer of two equal distances is the earlier pause.
    EXPECT_EQ(plan_transcription_parts(1'000'000, {{379'000, 381'000}, {579'000, 581'000}})[0].second, 380'000u);
    // At most two minutes away; a pause's middle rounds down.
    EXPECT_EQ(plan_transcription_parts(1'000'000, {{599'000, 601'000}})[0].second, 600'000u);
    // The middle is 600'001, one millisecond beyond the 120'000 allowed around 480'000, so the
    // pause is passed over and the cut falls on the eight-minute mark itself.
    EXPECT_EQ(plan_transcription_parts(1'000'000, {{599'001, 601'001}})[0].second, 480'000u);
    // The middle of the first pause, 400'000.5, rounds down to 400'000. The second pause is far
    // outside the window, and the list need not be in time order.
    EXPECT_EQ(plan_transcription_parts(1'000'000, {{400'000, 400'001}, {4'000, 5'001}})[0].second, 400'000u);
}

// The order of the members matters: store must exist before scoped installs it, and server before
// the overrides ask for its URL. They are destroyed in reverse, so the overrides end while the
// server still stands.
struct TranscribeFake : ::testing::Test {
    testing::TestApp app;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    FakeServer server;
    endpoints::ScopedOverride groq{"groq", server.url("/openai/v1")};
    endpoints::ScopedOverride deepgram{"deepgram", server.url("")};
    fs::path audio = app.dir / "part.mp3";

    void SetUp() override { testing::write_file(audio, "mp3-bytes"); }
    // The key is handed over directly, so these tests never depend on what the store holds. The
    // provider must be a known one, because the lookup is dereferenced unchecked.
    Result<transcribe::Transcription> send(const char* provider, std::optional<std::string> language = {}) {
        return transcribe::transcribe_file(std::chrono::seconds(10), *transcribe::transcription_provider(provider),
                                           "k-123", audio, language);
    }
};

TEST_F(TranscribeFake, DeepgramGetsTheBytesWithItsQuery) {
    // One scripted reply serves both calls: the server repeats its last reply when the list runs
    // out. The tests that count retries rely on this as well.
    server.on("POST", "/v1/listen",
              {Reply::json(200, R"({"results":{"channels":[{"alternatives":[{"transcript":"hey"}]}]}})")});
    ASSERT_EQ(send("deepgram")->text, "hey");
    ASSERT_TRUE(send("deepgram-nova2", "pt BR"));
    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    // Without a language the service is asked to detect it; a given language takes the place of
    // that parameter, with its space written as "+".
    EXPECT_EQ(got[0].target, "/v1/listen?model=nova-3&smart_format=true&punctuate=true&detect_language=true");
    EXPECT_EQ(got[1].target, "/v1/listen?model=nova-2&smart_format=true&punctuate=true&language=pt+BR");
    EXPECT_EQ(got[0].header("Authorization"), "Token k-123");
    EXPECT_EQ(got[0].header("Content-Type"), "audio/mpeg");
    EXPECT_EQ(got[0].body, "mp3-bytes");
    EXPECT_FALSE(got[0].header("User-Agent").starts_with("Lumarro")) << got[0].header("User-Agent");
}

TEST_F(TranscribeFake, OpenAiStyleSendsAFormAndWaitsOutABusyService) {
    fakes::VirtualClock clock;
    server.on(
        "POST", "/openai/v1/audio/transcriptions",
        {Reply::json(503, "{}"), Reply::json(503, "{}"), Reply::json(503, "{}"), Reply::json(200, R"({"text":"ok"})")});
    auto t = send("groq");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->text, "ok");
    // Three busy answers mean three waits of 5 seconds, which the virtual clock records instead of
    // sleeping.
    EXPECT_EQ(clock.sleeps(), (std::vector<Clock::duration>(3, std::chrono::seconds(5))));
    auto got = server.received();
    ASSERT_EQ(got.size(), 4u);
    // The fourth request is the one examined, which shows that a retry carries the whole form
    // again, file included.
    EXPECT_EQ(got[3].header("Authorization"), "Bearer k-123");
    EXPECT_EQ(got[3].param("file"), "mp3-bytes");
    EXPECT_EQ(got[3].param("model"), "whisper-large-v3");
    EXPECT_EQ(got[3].param("response_format"), "verbose_json");
    EXPECT_EQ(got[3].param("timestamp_granularities[]"), "word");
    EXPECT_EQ(got[3].params.count("language"), 0u);
}

TEST_F(TranscribeFake, RefusalsAndExhaustedWaitsEndTheCall) {
    fakes::VirtualClock clock;
    server.on("POST", "/openai/v1/audio/transcriptions", {Reply::json(401, R"({"error":"bad key"})")});
    EXPECT_EQ(send("groq").error(), "Groq refused the API key. Check it in Settings.");
    server.on("POST", "/v1/listen", {Reply::json(401, "{}")});
    EXPECT_EQ(send("deepgram").error(), "Deepgram refused the API key. Check it in Settings.");

    server.on("POST", "/v1/listen", {Reply::json(500, "{}")});
    // The 401 above already went to this path, so the count starts from here. The 61 requests are
    // the first try and 60 retries, which over 300 seconds is one every 5 seconds.
    size_t before = server.count("/v1/listen");
    auto r = send("deepgram");
    ASSERT_FALSE(r);
    EXPECT_EQ(server.count("/v1/listen") - before, 61u);
    EXPECT_EQ(r.error(), "Deepgram kept answering 500 \u2014 it was still failing after 300s of retrying.");

    // The path is part of the message, and only its start is compared, since the reason after the
    // colon comes from the system.
    auto missing = transcribe::transcribe_file(std::chrono::seconds(1), *transcribe::transcription_provider("groq"),
                                               "k", app.dir / "absent.mp3", std::nullopt);
    EXPECT_TRUE(missing.error().starts_with("failed to read audio " + (app.dir / "absent.mp3").string() + ": "));
}

TEST_F(TranscribeFake, AnswersItCannotUseEndTheCallWithASentenceNamingTheService) {
    fakes::VirtualClock clock;
    // One byte over the cap, and labelled as JSON so that the size is the only thing wrong with
    // it.
    Reply huge = Reply::bytes(http::kLargeAnswerCap + 1);
    huge.content_type = "application/json";
    server.on("POST", "/openai/v1/audio/transcriptions", {huge});
    auto big = send("groq");
    ASSERT_FALSE(big);
    // An answer over its cap is final: asking again brings the same answer.
    EXPECT_EQ(server.count(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(big.error(),
              "Groq sent a transcript larger than 32 MB, more than the app can read \u2014 try a shorter recording, "
              "or another transcription service.");

    // A status of 200 is not enough: a web page in place of JSON has to end in a sentence for the
    // user, not in the parser's own error.
    server.on("POST", "/v1/listen", {Reply::text(200, "<html><body>Gateway</body></html>")});
    auto page = send("deepgram");
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(),
              "Deepgram answered with something that is not a transcript \u2014 try again in a few minutes, or "
              "choose another transcription service.");
}

TEST_F(TranscribeFake, AnUnreachableServiceIsNotWaitedOut) {
    fakes::VirtualClock clock;
    // Takes over from the fixture's groq address until the end of this test.
    endpoints::ScopedOverride gone{"groq", fakes::refused_url("/openai/v1")};
    auto r = send("groq");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Groq can't be reached \u2014 check your connection and try again.");
    // A refused connection gets two short waits, 6 seconds in all, against the 300 seconds granted
    // to a service that answers but is busy.
    EXPECT_EQ(clock.sleeps(), (std::vector<Clock::duration>{std::chrono::seconds(2), std::chrono::seconds(4)}));
}

// Runs the command as the app would, so the key comes from the store, under the name the provider
// gives. The variable is set after the folder is made and put back before the folder goes.
struct WhisperCommand : TranscribeFake {
    fs::path rec = app.dir / "take.wav";
    // A workspace of this test's own: test processes running side by side
    // would otherwise see each other's working files in the shared one.
    testing::TempDir runtime;
    testing::ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    // Replaces the base's SetUp, so part.mp3 is not written for these tests. The tone lasts 1.2
    // seconds, which is the 1200 ms that the answer must report.
    void SetUp() override {
        auto made = run_ffmpeg(app.host, {"-f", "lavfi", "-i", "sine=frequency=300:duration=1.2", rec.string()});
        ASSERT_TRUE(made && made->success);
        store->put_raw("GROQ_API_KEY", "gk");
    }
    // The extra text lands inside the req object and must begin with a comma. The recording's path
    // is pasted in unescaped, so it may hold no quote or backslash.
    testing::Answer transcribe(const std::string& extra = "") {
        return testing::call(app.dispatcher, "whisper_transcribe",
                             R"({"req":{"provider":"groq","audioPath":")" + rec.string() + "\"" + extra + "}}");
    }
    std::vector<fs::path> workspace_files() {
        std::vector<fs::path> out;
        // With the error code, a tmp folder that does not exist yet reads as an empty list instead
        // of throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(platform::workspace_root() / "tmp", ec)) out.push_back(e.path());
        return out;
    }
};

TEST_F(WhisperCommand, AnswersTheTranscriptAndCleansUp) {
    auto before = workspace_files();
    std::vector<std::string> sent_from;  // the workspace's files while the service is asked
    // The files are listed inside the handler because the part exists only while the request is
    // under way; after the call it is gone again.
    server.on("POST", "/openai/v1/audio/transcriptions", [&](const fakes::Received&) {
        for (const auto& f : workspace_files()) sent_from.push_back(f.filename().string());
        return Reply::json(200, R"({"text":" Hi there. ","words":[{"word":"Hi","start":0.1,"end":0.4},
                                    {"word":"there.","start":0.5,"end":0.9}]})");
    });
    auto a = transcribe(R"(,"language":"  ")");
    ASSERT_TRUE(a.ok) << a.text;
    // The text is trimmed, and the duration is that of the recording: the last word ends at 900
    // ms, yet 1200 is reported.
    EXPECT_EQ(a.text, R"({"text":"Hi there.","words":[{"word":"Hi","startMs":100,"endMs":400},)"
                      R"({"word":"there.","startMs":500,"endMs":900}],"durationMs":1200})");
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("Authorization"), "Bearer gk");
    EXPECT_EQ(got[0].params.count("language"), 0u);  // blank means none
    EXPECT_TRUE(got[0].param("file").starts_with("ID3") || got[0].param("file").size() > 1000);
    EXPECT_EQ(workspace_files(), before);
    // The part being sent carries this process's id: the start after a kill
    // removes it at once, and no start removes it while this process runs.
    ASSERT_EQ(sent_from.size(), before.size() + 1);
    const std::string self = std::to_string(::getpid());
    const auto now = fs::file_time_type::clock::now();
    // Each name is copied, because the loop rewrites it. With this process's id the file is kept
    // even seven hours on. With 2147483646 in its place it is stale at age zero, as that number is
    // above any process id Linux hands out.
    for (std::string name : sent_from) {
        if (std::ranges::find(before, platform::workspace_root() / "tmp" / name) != before.end()) continue;
        const size_t at = name.find(self);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_FALSE(is_stale_scratch_file(name, now, now + std::chrono::hours(7))) << name;
        EXPECT_TRUE(is_stale_scratch_file(name.replace(at, self.size(), "2147483646"), now, now)) << name;
    }

    std::vector<std::string> progress;
    // The host may carry other events, so they are filtered by name. The exact list also fixes the
    // order and rules out repeats.
    for (const auto& e : app.host.events())
        if (e.name == "voiceover://progress") progress.push_back(e.payload.dump());
    EXPECT_EQ(progress, (std::vector<std::string>{
                            R"({"phase":"preparing","value":0.04,"message":"Preparing the audio…"})",
                            R"({"phase":"transcribing","value":0.1,"message":"Transcribing the narration…"})",
                            R"({"phase":"transcribing","value":1.0,"message":"Transcribed."})"}));
}

TEST_F(WhisperCommand, RefusesSilenceMissingKeysAndBadRecordings) {
    auto before = workspace_files();
    // A successful answer with only blanks counts as no speech and becomes an error. The working
    // files must be gone after this failure, just as after a success.
    server.on("POST", "/openai/v1/audio/transcriptions", {Reply::json(200, R"({"text":"   "})")});
    EXPECT_EQ(transcribe().text, "we could not hear any speech in that recording");
    EXPECT_EQ(workspace_files(), before);

    server.on("POST", "/openai/v1/audio/transcriptions", {Reply::json(400, "nope")});
    EXPECT_EQ(
        transcribe().text,
        "Groq turned the request down \u2014 try again in a few minutes, or choose another transcription service.");
    EXPECT_EQ(workspace_files(), before);

    // There is no need for a recording at "/a": the unknown provider is reported before the path
    // matters.
    EXPECT_EQ(testing::call(app.dispatcher, "whisper_transcribe", R"({"req":{"provider":"x","audioPath":"/a"}})").text,
              "unknown transcription provider: x");
    testing::write_file(app.dir / "bad.wav", "not audio");
    auto bad = testing::call(app.dispatcher, "whisper_transcribe",
                             R"({"req":{"provider":"groq","audioPath":")" + (app.dir / "bad.wav").string() + "\"}}");
    EXPECT_TRUE(bad.text.starts_with("could not read the length of that audio: ")) << bad.text;
    // Removed last, since the earlier calls need it. The two requests counted below are the blank
    // transcript and the 400; the unknown provider, the unreadable recording and the missing key
    // each end before anything is sent.
    store->remove("GROQ_API_KEY");
    auto nokey = transcribe();
    EXPECT_FALSE(nokey.ok);
    EXPECT_EQ(server.count(), 2u);  // nothing sent without a key
}

}  // namespace
}  // namespace lumarro
