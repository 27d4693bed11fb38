// The sentences a user reads when a service answers with something the app
// cannot use (a body that is not JSON, a web page, JSON of another shape), a
// refused key, or an answer past its size cap: per family of services, the
// sentence names the service as the app shows it and says what to do, and the
// log keeps what the service sent.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>

#include "core/log.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/providers.hpp"
#include "providers/llm_chat.hpp"
#include "providers/ollama.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/voices.hpp"
#include "providers/stock/search.hpp"
#include "providers/transcribe/transcribe.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "updater/check.hpp"

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// One key is used for the calls that take one, so a single search of a sentence or the log shows
// whether it leaked.
constexpr const char* kServiceKey = "sk-live-0123456789abcdef";
// Its title doubles as the detail looked for in the log, while "<html" must stay out of the
// sentence. Several cases send it with a success status, so there the body alone gives the failure
// away.
constexpr const char* kWebPage = "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>";

Reply service_text_endless(std::string content_type) {
    // 2^40 bytes is far above the caps tested here, which run from 8 MB to 90 MB. The cast comes
    // before the shift because shifting a 32-bit int by 40 is undefined.
    Reply r = Reply::bytes(uint64_t(1) << 40);
    // A chunked answer announces no length, so the cap has to be noticed while the body is being
    // read.
    r.chunked = true;
    r.content_type = std::move(content_type);
    return r;
}

// An answer whose connection closes partway through its body.
Reply service_text_cut_short() {
    // 4096 bytes are set up and the connection drops after 100, so the client sees a started
    // answer that does not finish.
    Reply r = Reply::bytes(4096);
    r.drop_after = 100;
    return r;
}

// One row of the tables below. `expect_sentences` installs `reply` for `method` and `path`, runs
// `error`, then looks for `service` and `advice` in the sentence and for `logged` in the log file.
struct ServiceSentence {
    const char* what;  // the family and what the service answered
    const char* method;
    const char* path;
    Reply reply;
    // Kept as a callable because the request may only go out once the row's reply is in place.
    std::function<std::string()> error;
    const char* service;  // the display name the sentence opens with
    const char* advice;   // what the sentence tells the user to do
    const char* logged;   // the detail the log keeps
};

// Turns the services to local fakes and gives them keys, an audio file and a log. Member order
// matters: `audio` is built from `dir`, and the overrides, declared after the servers, are
// destroyed before them. The helpers return the error text, or "answered" on success, so an
// unexpected success fails the search for the service's name.
struct ServiceSentences : ::testing::Test {
    // Busy answers are waited out on this clock, which stands still.
    fakes::VirtualClock clock;
    testing::TempDir dir;
    FakeServer server;
    // A server that closes every connection before answering.
    fakes::ClosingServer closing;
    // Addresses and keys are read from this in-memory store, which the constructor fills.
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    // With nullptr the variable is unset for the test, so settings of the machine running it
    // cannot change the outcome.
    testing::ScopedEnv no_zeri_url{"ZERI_TTS_URL", nullptr};
    testing::ScopedEnv no_zeri_key{"ZERI_TTS_API_KEY", nullptr};
    // A list builds its elements in place and does not move them as it grows, so the guards stay
    // where they were made.
    std::list<endpoints::ScopedOverride> overrides;
    std::filesystem::path audio = dir / "part.mp3";

    ServiceSentences() {
        for (const char* name : {"together", "replicate", "runware", "elevenlabs", "ai33", "genaipro", "pexels",
                                 "openverse", "nasa", "deepgram", "update"})
            overrides.emplace_back(name, server.url(""));
        // Groq's base address carries a path, which is why its transcription cases expect
        // "/openai/v1/audio/transcriptions". The chat cases are not affected, as they pass a full
        // address themselves.
        overrides.emplace_back("groq", server.url("/openai/v1"));
        // ZeriTTS takes its address from the store, not from an endpoint override like the
        // services above.
        store->write("ZERI_TTS_URL", server.url(""));
        // The stock search request is given no key, so the Pexels key has to be found in the
        // store.
        store->write("PEXELS_API_KEY", kServiceKey);
        testing::write_file(audio, "mp3-bytes");
    }
    // Done here and not in the constructor because ASSERT macros return early, which a constructor
    // cannot do; a fatal failure here also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(log::init({dir / "log", "Lumarro", 5'242'880, false, {}})); }
    // Runs before the members are destroyed, so the log is closed while `dir` still exists.
    void TearDown() override { log::shutdown(); }

    // A call made with the service's address turned to the closing server.
    std::function<std::string()> closed(const char* service, const char* prefix, std::function<std::string()> call) {
        // The two pointers are captured as they are, so they must outlive the returned function;
        // the string literals passed below do.
        return [this, service, prefix, call = std::move(call)] {
            // The override exists just for this one call. `prefix` has to repeat the path the
            // constructor gave the service, such as "/openai/v1" for Groq.
            endpoints::ScopedOverride there(service, closing.url(prefix));
            return call();
        };
    }

    // Takes the complete address, so the test can send it to either server without an override.
    // Chat errors are a structure, hence `.message` where the other helpers return the error
    // itself.
    std::string chat(const std::string& address) const {
        auto r = providers::chat_with_messages(address, "groq", "llama-3.3-70b", {{"user", "Plan."}}, kServiceKey, 0.7f,
                                               100);
        return r ? std::string("answered") : r.error().message;
    }
    // The key travels in `setting`. For Replicate the model becomes part of the request path:
    // "owner/model" is asked for at "/v1/models/owner/model/predictions".
    static std::string picture(const char* provider, std::string model) {
        auto r = images::generate_image(
            provider, images::ImageJob{.setting = kServiceKey, .model = std::move(model), .prompt = "a fox"});
        return r ? std::string("answered") : r.error();
    }
    // The provider lookup is dereferenced unchecked, so the name must be one the table knows. The
    // audio file holds plain text, as the fake server does not decode it.
    std::string transcript() const {
        auto r = transcribe::transcribe_file(std::chrono::seconds(30), *transcribe::transcription_provider("groq"),
                                             kServiceKey, audio, std::nullopt);
        return r ? std::string("answered") : r.error();
    }
    // The voice "v1" ends up in ElevenLabs' path: in "/v1/text-to-speech/v1" the first part is the
    // API version and the last is this voice.
    static std::string speech(const char* provider) {
        auto r = speech::synthesize_speech(
            provider, speech::SpeechRequest{.key = kServiceKey, .model = "", .voice = "v1", .text = "Hello."});
        return r ? std::string("answered") : r.error();
    }
    static std::string voices(const char* provider) {
        auto r = speech::fetch_provider_voices(provider, kServiceKey, "");
        return r ? std::string("answered") : r.error();
    }
    // Takes several sources so that one search can fail in more than one of them and the errors
    // can be read together.
    static std::string stock(std::vector<std::string> sources) {
        stock::StockSearchRequest request;
        request.sources = std::move(sources);
        request.kind = "image";
        request.query = "red fox";
        request.aspect_ratio = "16:9";
        auto r = stock::stock_search_sources(request);
        return r ? std::string("answered") : r.error();
    }

    // Runs the rows in order against the one server and the one log file, both of which carry over
    // from row to row. The expectations do not stop the loop, so one run reports all the rows that
    // fail.
    void expect_sentences(const std::vector<ServiceSentence>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Must come before `c.error()`. Rows often reuse a path, and the reply set here takes
            // over from the previous row's.
            server.on(c.method, c.path, {c.reply});
            const std::string sentence = c.error();
            // Here the name has to open the sentence; the refusal test further down accepts it
            // anywhere.
            EXPECT_TRUE(sentence.starts_with(c.service)) << sentence;
            EXPECT_NE(sentence.find(c.advice), std::string::npos) << sentence;
            // Wording from parsers, the HTTP layer and internal errors. Some of it is wanted on
            // the other side: "parse error" and "Empty reply" must be in the log for the rows that
            // cause them, yet not in the sentence.
            for (const char* inner :
                 {"parse", "read failed", "unexpected", "returned 401", "<html", "syntax error",
                  "failed:", "request to", "out of credits", "rate limited", "no output", "Empty reply"})
                EXPECT_EQ(sentence.find(inner), std::string::npos) << sentence;
            EXPECT_EQ(sentence.find(kServiceKey), std::string::npos) << sentence;
            // Read from disk after the call, so the detail has to be written by the time the error
            // is returned.
            const std::string logged = testing::read_file(log::current_file());
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
            EXPECT_EQ(logged.find(kServiceKey), std::string::npos);
        }
    }
};

// The advice follows the cause. An unusable or oversized answer suggests another model, 401 points
// to the key in Settings, 402 asks for credit, and a closed connection asks the user to check
// theirs. In the first row the array and the outer object are left open, which makes it a parse
// error, whereas `{"usage":null}` parses but lacks `choices`. The last row's reply goes unused, as
// its call is sent to the closing server.
TEST_F(ServiceSentences, TheLanguageModelsFailuresNameTheServiceAndSayWhatToDo) {
    auto run = [this] { return chat(server.url("/llm")); };
    const char* model = "pick another model in Settings";
    expect_sentences({
        {"chat: not JSON", "POST", "/llm", Reply::json(200, R"({"choices":[{"message":{"content":"x"}})"), run, "Groq",
         model, "parse error"},
        {"chat: a web page", "POST", "/llm", Reply::text(200, kWebPage), run, "Groq", model, "502 Bad Gateway"},
        {"chat: another shape", "POST", "/llm", Reply::json(200, R"({"usage":null})"), run, "Groq", model,
         "missing field `choices`"},
        {"chat: no content", "POST", "/llm", Reply::json(200, R"({"choices":[]})"), run, "Groq", model, "no content"},
        {"chat: refused key", "POST", "/llm", Reply::json(401, R"({"error":{"message":"Invalid API Key"}})"), run,
         "Groq", "Check it in Settings", "Invalid API Key"},
        {"chat: endless", "POST", "/llm", service_text_endless("application/json"), run, "Groq", model,
         "larger than 8 MB"},
        {"chat: no credit", "POST", "/llm", Reply::json(402, R"({"error":{"message":"Payment required"}})"), run,
         "Groq", "Add credit to the account", "Payment required"},
        {"chat: closed before answering", "POST", "/llm", Reply::json(200, "{}"),
         [this] { return chat(closing.url("/llm")); }, "Groq", "check your connection", "Empty reply"},
    });
}

// Covers replies that look like success but give no picture: an empty `data`, a job marked
// succeeded with no output or an empty one, and a started job with no address to poll. For these
// the log keeps the body itself. AI33's 401 may mean the key or the credit, so that row asks for
// no more than "Settings". The cap here is 90 MB, against 8 MB for chat.
TEST_F(ServiceSentences, TheImageServicesFailuresNameTheServiceAndSayWhatToDo) {
    auto together = [] { return picture("together", "black-forest-labs/FLUX.1-schnell"); };
    auto replicate = [] { return picture("replicate", "owner/model"); };
    auto runware = [] { return picture("runware", "runware:100@1"); };
    const char* other = "choose another image service";
    const char* generations = "/v1/images/generations";
    const char* predictions = "/v1/models/owner/model/predictions";
    expect_sentences({
        {"together: not JSON", "POST", generations, Reply::json(200, R"({"data":[{"url":)"), together, "Together AI",
         other, "parse error"},
        {"together: a web page", "POST", generations, Reply::text(200, kWebPage), together, "Together AI", other,
         "502 Bad Gateway"},
        {"together: another shape", "POST", generations, Reply::json(200, R"({"data":[]})"), together, "Together AI",
         other, R"({"data":[]})"},
        {"together: refused key", "POST", generations, Reply::json(401, R"({"error":"invalid api key"})"), together,
         "Together AI", "Check it in Settings", "invalid api key"},
        {"together: endless", "POST", generations, service_text_endless("application/json"), together, "Together AI",
         other, "larger than 90 MB"},
        {"replicate: a web page", "POST", predictions, Reply::text(201, kWebPage), replicate, "Replicate", other,
         "502 Bad Gateway"},
        {"replicate: refused key", "POST", predictions, Reply::json(401, R"({"detail":"Unauthenticated"})"), replicate,
         "Replicate", "Check it in Settings", "Unauthenticated"},
        {"runware: not JSON", "POST", "/v1", Reply::text(200, "nope"), runware, "Runware", other, "nope"},
        {"runware: refused key", "POST", "/v1", Reply::json(401, R"({"errors":[{"message":"Invalid key"}]})"), runware,
         "Runware", "Check it in Settings", "Invalid key"},
        {"runware: no credit", "POST", "/v1", Reply::json(402, R"({"errors":[{"message":"Insufficient"}]})"), runware,
         "Runware", "Add credit to the account", "Insufficient"},
        {"replicate: no output", "POST", predictions, Reply::json(201, R"({"status":"succeeded"})"), replicate,
         "Replicate", other, R"({"status":"succeeded"})"},
        {"replicate: an empty output", "POST", predictions, Reply::json(201, R"({"status":"succeeded","output":[]})"),
         replicate, "Replicate", other, R"("output":[])"},
        {"replicate: no poll address", "POST", predictions, Reply::json(201, R"({"status":"starting"})"), replicate,
         "Replicate", other, R"({"status":"starting"})"},
        {"replicate: no credit", "POST", predictions, Reply::json(402, R"({"detail":"Payment required"})"), replicate,
         "Replicate", "Add credit to the account", "Payment required"},
        {"replicate: busy", "POST", predictions, Reply::json(429, R"({"detail":"throttled"})"), replicate, "Replicate",
         "wait a few minutes", "throttled"},
        {"ai33: key or credit", "POST", "/v1i/task/generate-image", Reply::json(401, R"({"message":"denied"})"),
         [] { return picture("ai33", "m"); }, "AI33", "Settings", "denied"},
        {"together: closed before answering", "POST", generations, Reply::json(200, "{}"),
         closed("together", "", together), "Together AI", "check your connection", "Empty reply"},
    });
}

// These rows go through the Groq override rather than a passed address, so the closed row repeats
// the "/openai/v1" prefix. "Groq" is the display name for chat as well, but the advice here is
// about another transcription service.
TEST_F(ServiceSentences, TranscriptionFailuresNameTheServiceAndSayWhatToDo) {
    auto run = [this] { return transcript(); };
    const char* path = "/openai/v1/audio/transcriptions";
    const char* other = "another transcription service";
    expect_sentences({
        {"groq: a web page", "POST", path, Reply::text(200, kWebPage), run, "Groq", other, "502 Bad Gateway"},
        {"groq: refused key", "POST", path, Reply::json(401, R"({"error":{"message":"Invalid API Key"}})"), run, "Groq",
         "Check it in Settings", "Invalid API Key"},
        {"groq: endless", "POST", path, service_text_endless("application/json"), run, "Groq", other,
         "larger than 32 MB"},
        {"groq: closed before answering", "POST", path, Reply::json(200, "{}"), closed("groq", "/openai/v1", run),
         "Groq", "check your connection", "Empty reply"},
    });
}

// The cap depends on what is fetched: 64 MB for speech audio, 32 MB for the voice list. Two
// ZeriTTS rows fail despite a success status: one body stops after 100 of 4096 bytes, the other is
// empty, and the log tells them apart as "the answer broke off" and "no audio".
TEST_F(ServiceSentences, SpeechFailuresNameTheServiceAndSayWhatToDo) {
    auto eleven = [] { return speech("elevenlabs"); };
    auto ai33 = [] { return speech("ai33"); };
    auto genaipro = [] { return speech("genaipro"); };
    expect_sentences({
        {"elevenlabs: refused key", "POST", "/v1/text-to-speech/v1",
         Reply::json(401, R"({"detail":"invalid_api_key"})"), eleven, "ElevenLabs", "Check it in Settings",
         "invalid_api_key"},
        {"elevenlabs: endless", "POST", "/v1/text-to-speech/v1", service_text_endless("audio/mpeg"), eleven,
         "ElevenLabs", "choose another voice", "larger than 64 MB"},
        {"ai33: not JSON", "POST", "/v3/text-to-speech", Reply::json(200, R"({"success":tru)"), ai33, "AI33",
         "choose another voice", "parse error"},
        {"genaipro: a web page", "POST", "/api/v1/labs/task", Reply::text(200, kWebPage), genaipro, "GenAI Pro",
         "choose another voice", "502 Bad Gateway"},
        {"elevenlabs: no credit", "POST", "/v1/text-to-speech/v1", Reply::json(402, R"({"detail":"quota"})"), eleven,
         "ElevenLabs", "Add credit to the account", "quota"},
        {"elevenlabs: busy", "POST", "/v1/text-to-speech/v1", Reply::json(429, R"({"detail":"too_many"})"), eleven,
         "ElevenLabs", "wait a few minutes", "too_many"},
        {"elevenlabs voices: endless", "GET", "/v1/voices", service_text_endless("application/json"),
         [] { return voices("elevenlabs"); }, "ElevenLabs", "try again", "larger than 32 MB"},
        {"zeri: cut short", "POST", "/api/v1/synthesize", service_text_cut_short(), [] { return speech("zeri"); },
         "ZeriTTS", "choose another voice", "the answer broke off"},
        {"zeri: no audio", "POST", "/api/v1/synthesize", Reply::text(200, ""), [] { return speech("zeri"); }, "ZeriTTS",
         "choose another voice", "no audio"},
    });
}

// The last row searches two sources and expects one text that opens with Pexels and also holds
// NASA's sentence. It sets a reply for "/search" alone, so what Pexels gets on "/v1/search"
// depends on the rows before it; keep it after them. The 502 page counts as trouble that passes,
// hence the advice to try again in a few minutes.
TEST_F(ServiceSentences, StockSearchFailuresNameTheSourceAndSayWhatToDo) {
    auto pexels = [] { return stock({"pexels"}); };
    const char* later = "try again in a few minutes";
    expect_sentences({
        {"pexels: not JSON", "GET", "/v1/search", Reply::json(200, R"({"photos":[)"), pexels, "Pexels", later,
         "parse error"},
        {"pexels: cut short", "GET", "/v1/search", service_text_cut_short(), pexels, "Pexels", later,
         "the answer broke off"},
        {"pexels: refused key", "GET", "/v1/search", Reply::json(401, R"({"error":"bad key"})"), pexels, "Pexels",
         "Check it in Settings", "bad key"},
        {"pexels: a web page", "GET", "/v1/search", Reply::text(502, kWebPage), pexels, "Pexels", later,
         "502 Bad Gateway"},
        {"openverse: closed before answering", "GET", "/v1/images/", Reply::json(200, "{}"),
         closed("openverse", "", [] { return stock({"openverse"}); }), "Openverse", "check your connection",
         "Empty reply"},
        {"two sources at once", "GET", "/search", Reply::text(200, "nope"), [] { return stock({"pexels", "nasa"}); },
         "Pexels", "NASA answered with something that is not a list of results", "nope"},
    });
}

// A service that turns a request down, whatever it sends with the status,
// reads as one sentence that names the service and says what to do; the
// status and what the service sent go to the log.
TEST_F(ServiceSentences, EveryFamilysRefusalReadsAsOneSentenceWhateverTheBody) {
    // One kind of request that a service can refuse. `advice` applies to refusals that are neither
    // about the key nor a 5xx; the loop below picks other advice for those, except for the update
    // check.
    struct Family {
        const char* name;
        const char* method;
        const char* path;
        std::function<std::string()> call;
        const char* service;  // the display name the sentence holds
        const char* advice;   // what it tells the user to do
        bool retries_5xx;     // a 5xx is waited out, so it is no refusal here
        bool names_status;    // the update check names the status, as its users are told to quote it
    };
    // Like `transcript()`, but through Deepgram, which has its own path and reply handling.
    auto deepgram_transcript = [this] {
        auto r = transcribe::transcribe_file(std::chrono::seconds(30), *transcribe::transcription_provider("deepgram"),
                                             kServiceKey, audio, std::nullopt);
        return r ? std::string("answered") : r.error();
    };
    // Ollama is handed its address directly, so it needs no override and no key.
    auto ollama = [this] {
        auto r = providers::ollama_list_models(server.url(""));
        return r ? std::string("answered") : r.error();
    };
    auto update = [] {
        auto r = updater::check_for_update();
        return r ? std::string("answered") : r.error();
    };
    // A new service needs its row here and, unless it takes its address directly, an address in
    // the fixture's constructor. Chat, Together AI and both transcription services are marked as
    // retrying a 5xx.
    const Family families[] = {
        {"language model", "POST", "/llm", [this] { return chat(server.url("/llm")); }, "Groq",
         "pick another model in Settings", true, false},
        {"image: Together AI", "POST", "/v1/images/generations",
         [] { return picture("together", "black-forest-labs/FLUX.1-schnell"); }, "Together AI",
         "choose another image service", true, false},
        {"image: Replicate", "POST", "/v1/models/owner/model/predictions",
         [] { return picture("replicate", "owner/model"); }, "Replicate", "choose another image service", false, false},
        {"image: Runware", "POST", "/v1", [] { return picture("runware", "runware:100@1"); }, "Runware",
         "choose another image service", false, false},
        {"image: AI33", "POST", "/v1i/task/generate-image", [] { return picture("ai33", "m"); }, "AI33",
         "choose another image service", false, false},
        {"speech: ElevenLabs", "POST", "/v1/text-to-speech/v1", [] { return speech("elevenlabs"); }, "ElevenLabs",
         "choose another voice", false, false},
        {"speech: AI33", "POST", "/v3/text-to-speech", [] { return speech("ai33"); }, "AI33", "choose another voice",
         false, false},
        {"speech: GenAI Pro", "POST", "/api/v1/labs/task", [] { return speech("genaipro"); }, "GenAI Pro",
         "choose another voice", false, false},
        {"speech: Deepgram", "POST", "/v1/speak", [] { return speech("deepgram"); }, "Deepgram", "choose another voice",
         false, false},
        {"transcription: Groq", "POST", "/openai/v1/audio/transcriptions", [this] { return transcript(); }, "Groq",
         "another transcription service", true, false},
        {"transcription: Deepgram", "POST", "/v1/listen", deepgram_transcript, "Deepgram",
         "another transcription service", true, false},
        {"stock: Pexels", "GET", "/v1/search", [] { return stock({"pexels"}); }, "Pexels", "pick another source", false,
         false},
        {"voice list: ElevenLabs", "GET", "/v1/voices", [] { return voices("elevenlabs"); }, "ElevenLabs",
         "choose another speech service", false, false},
        {"ZeriTTS", "POST", "/api/v1/synthesize", [] { return speech("zeri"); }, "ZeriTTS",
         "check that ZeriTTS is open", false, false},
        {"Ollama", "GET", "/api/tags", ollama, "Ollama", "check the Ollama address in Settings", false, false},
        {"updates", "POST", "/api/app/version", update, "update server", "try again later", false, true},
    };
    struct Body {
        const char* what;
        // Points at `Reply::json` or `Reply::text`, so a row fixes the content type while the
        // status is filled in later by the loop.
        Reply (*reply)(int status, std::string body);
        std::string text;
        std::vector<std::string> inner;  // what of it must not reach the sentence
    };
    // Made-up words such as "quux" and "xyzzy" cannot turn up in a sentence by chance, so finding
    // one proves that the body leaked. An empty body has nothing to leak but must still give a
    // full sentence and a log entry.
    const Body bodies[] = {
        {"a web page", Reply::text, "<html><body><h1>404 Not Found</h1></body></html>", {"<", "Not Found"}},
        {"a JSON error",
         Reply::json,
         R"({"error":{"message":"quux-model is gone","code":"E_QUUX"}})",
         {"quux", "E_QUUX", "{"}},
        {"plain text", Reply::text, "refused by xyzzy gateway", {"xyzzy"}},
        {"nothing", Reply::text, "", {}},
    };
    // 16 families, 7 statuses and 4 bodies make 448 combinations; the four families that retry a
    // 5xx skip 500 with its 4 bodies, which leaves 432.
    for (const auto& family : families) {
        // 402 and 429 are not in the list because they have advice of their own, about credit and
        // waiting, which the tests above check.
        for (int status : {400, 401, 403, 404, 410, 422, 500}) {
            if (status >= 500 && family.retries_5xx) continue;
            for (const auto& body : bodies) {
                SCOPED_TRACE(fmt::format("{}, {}, {}", family.name, status, body.what));
                server.on(family.method, family.path, {body.reply(status, body.text)});
                // Remembers where the log ends before the call. The same status and body come back
                // for family after family, so without this an earlier entry could satisfy the log
                // check below.
                const size_t logged_before = testing::read_file(log::current_file()).size();
                const std::string sentence = family.call();
                EXPECT_NE(sentence.find(family.service), std::string::npos) << sentence;
                // The update check asks with no key, and its sentences all say to try again later.
                const char* advice = family.names_status              ? family.advice
                                     : status == 401 || status == 403 ? "Settings"
                                     : status >= 500                  ? "try again in a few minutes"
                                                                      : family.advice;
                // For Pexels, 403 must mention "Settings", 500 "try again in a few minutes" and
                // 404 "pick another source". The update check expects "try again later" for all of
                // them.
                EXPECT_NE(sentence.find(advice), std::string::npos) << sentence;
                for (const auto& inner : body.inner) EXPECT_EQ(sentence.find(inner), std::string::npos) << sentence;
                // Signs of a raw error passed through: ": {" would mean that a JSON body was
                // pasted behind a colon.
                for (const char* raw : {"returned", "answered something", ": {", "HTTP"})
                    EXPECT_EQ(sentence.find(raw), std::string::npos) << sentence;
                // Compares the digits of the status, so advice that contained the same number
                // would fail here too.
                if (!family.names_status)
                    EXPECT_EQ(sentence.find(std::to_string(status)), std::string::npos) << sentence;
                EXPECT_EQ(sentence.find(kServiceKey), std::string::npos) << sentence;
                // Keeps just what this call wrote. The offset holds as long as the log stays in
                // the same file; `substr` throws if it lies past the end.
                const std::string logged = testing::read_file(log::current_file()).substr(logged_before);
                // Status and body must stand together, as in "404: refused by xyzzy gateway"; with
                // the empty body the search is for "404: ".
                EXPECT_NE(logged.find(fmt::format("{}: {}", status, body.text)), std::string::npos)
                    << "the log lacks the status and the body: " << logged;
                EXPECT_EQ(logged.find(kServiceKey), std::string::npos);
            }
        }
    }
}

// Calls `refused_request_text` directly, without a server, to pin the exact sentences. It needs a
// running log because the function writes the refusal there itself.
TEST(RefusedRequestText, OneSentencePerKindOfRefusal) {
    testing::TempDir dir;
    ASSERT_TRUE(log::init({dir / "log", "Lumarro", 5'242'880, false, {}}));
    // Appended after the dash for a missing address or model and for a request turned down. The
    // key, credit, busy and 5xx sentences carry advice of their own and ignore it.
    const char* advice = "try again, or choose another image service.";
    struct Case {
        long status;
        std::string sentence;
        // True unless a row says otherwise. The last row sets it to false, and 403 then reads like
        // 400 instead of blaming a key that was not sent.
        bool keyed = true;
    } cases[] = {
        {401, "AI33 refused the API key. Check it in Settings."},
        {403, "AI33 refused the API key. Check it in Settings."},
        {402,
         "AI33 says this key has no credit left. Add credit to the account, or switch to another provider in "
         "Settings."},
        {429, "AI33 is busy or is limiting requests \u2014 wait a few minutes and try again."},
        {500, "AI33 is having trouble right now \u2014 try again in a few minutes."},
        {404,
         "AI33 does not have the address or model the app asked for \u2014 try again, or choose another image service."},
        {410,
         "AI33 does not have the address or model the app asked for \u2014 try again, or choose another image service."},
        {301,
         "AI33 does not have the address or model the app asked for \u2014 try again, or choose another image service."},
        {400, "AI33 turned the request down \u2014 try again, or choose another image service."},
        {422, "AI33 turned the request down \u2014 try again, or choose another image service."},
        // A service asked without a key refuses none.
        {403, "AI33 turned the request down \u2014 try again, or choose another image service.", false},
    };
    for (const auto& c : cases) {
        // The service is passed by its id "ai33" and shown as "AI33". Comparing whole sentences
        // also proves that "<p>teapot</p>" stays out of them.
        EXPECT_EQ(providers::refused_request_text("ai33", c.status, "<p>teapot</p>", advice, c.keyed), c.sentence)
            << c.status;
        // The log line keeps the id, the status and the body untouched, for example "ai33: refused
        // with 404: <p>teapot</p>".
        EXPECT_NE(
            testing::read_file(log::current_file()).find(fmt::format("ai33: refused with {}: <p>teapot</p>", c.status)),
            std::string::npos)
            << c.status;
    }
    // There is no fixture here to close the log, so it is closed by hand before `dir` goes out of
    // scope.
    log::shutdown();
}

}  // namespace
}  // namespace lumarro
