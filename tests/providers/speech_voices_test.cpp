// The voice lists of the speech providers against loopback fakes: the HTTP
// lists (ElevenLabs, genaipro, ZeriTTS), the paged ai33 catalogue under its
// budget in virtual time, ai33 voice cloning, the Edge voices through the
// real speech companion, and the providers' tuning fields and models.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/speech/companion.hpp"
#include "providers/speech/voices.hpp"
#include "providers/speech/zeri.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro::speech {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using nlohmann::json;

// These tests script a loopback server with canned replies, call the voice functions against it,
// and compare both the parsed voices and the requests the server recorded. Replies given for one
// method and path are handed out in order, one per request, and the last one repeats, so the order
// of the calls inside a test decides which answer each call sees. Scripting the same path again
// replaces its old replies, while the record of requests keeps growing over the whole test. The
// ai33 catalogue tests also put a virtual clock in place, so pauses and the time budget pass
// without real waiting.
std::vector<std::string> names(const std::vector<VoiceInfo>& voices) {
    std::vector<std::string> out;
    for (const auto& v : voices) out.push_back(v.short_name);
    return out;
}

// The server is declared first, so it is destroyed last, after the overrides and the stored
// address that point at it. A std::list builds each override in place and does not move it when
// another is added.
struct VoicesFake : ::testing::Test {
    FakeServer server;
    std::list<endpoints::ScopedOverride> overrides;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    testing::ScopedEnv no_url{"ZERI_TTS_URL", nullptr};
    VoicesFake() {
        // These three providers are redirected by endpoint name. ZeriTTS takes its address from
        // the credential store instead, which is why the next line writes it there.
        for (const char* name : {"elevenlabs", "genaipro", "ai33"}) overrides.emplace_back(name, server.url(""));
        store->write("ZERI_TTS_URL", server.url(""));
    }
};

TEST_F(VoicesFake, ElevenLabsAndGenaipro) {
    // One reply for each of the five ElevenLabs calls below. In the first body the entry whose
    // voice_id is the number 7 is dropped, as only string ids count here.
    server.on("GET", "/v1/voices",
              {Reply::json(200, R"({"voices":[{"voice_id":"a","name":"Ann"},{"voice_id":7,"name":"x"},
                                   {"voice_id":"b","name":"Bob","category":"cloned"}]})"),
               Reply::json(200, R"([{"voice_id":"c","name":"Cy"}])"), Reply::json(200, R"({"other":[]})"),
               Reply::json(401, "{}"), Reply::text(200, "nope")});
    auto first = fetch_provider_voices("elevenlabs", "el-1", "");
    ASSERT_TRUE(first) << first.error();
    // A voice without a category gets "unknown" in the second field. Bob's "cloned" shows that the
    // category goes into that same field.
    EXPECT_EQ(*first, (std::vector<VoiceInfo>{{"a", "unknown", "", "Ann"}, {"b", "cloned", "", "Bob"}}));
    EXPECT_EQ(server.received()[0].header("xi-api-key"), "el-1");
    // A bare top-level array is read the same way as an object with a "voices" array.
    EXPECT_EQ(names(*fetch_provider_voices("elevenlabs", "k", "")), (std::vector<std::string>{"c"}));
    // Valid JSON without a voice list is an empty answer, not an error. Only the body that is not
    // JSON, two calls later, gives the "not a list of voices" sentence.
    EXPECT_TRUE(fetch_provider_voices("elevenlabs", "k", "")->empty());
    EXPECT_EQ(fetch_provider_voices("elevenlabs", "k", "").error(),
              "ElevenLabs refused the API key. Check it in Settings.");
    EXPECT_EQ(fetch_provider_voices("elevenlabs", "k", "").error(),
              "ElevenLabs answered with something that is not a list of voices \u2014 try again in a few minutes, or "
              "choose another speech service.");

    // genaipro merges two lists. The first call meets 401 here and a good answer from the max
    // list, and still succeeds. The second meets 500 and 429, and the error it reports is the one
    // for 429, from the max list.
    server.on("GET", "/api/v1/labs/voices", {Reply::json(401, "{}"), Reply::json(500, "down")});
    server.on("GET", "/api/v1/max/voices",
              {Reply::json(200, R"({"data":[{"id":42},{"voice_id":"m1","name":""},{"name":"no id"},"x"]})"),
               Reply::json(429, "{}")});
    auto genaipro = fetch_provider_voices("genaipro", "g-1", "");
    ASSERT_TRUE(genaipro) << genaipro.error();
    // Unlike ElevenLabs, a numeric id is accepted and turned into text. A missing name falls back
    // to the id, so 42 is named "42", but a name that is present and empty stays empty. The entry
    // without an id and the bare string are dropped.
    EXPECT_EQ(*genaipro, (std::vector<VoiceInfo>{{"42", "", "max", "42"}, {"m1", "", "max", ""}}));
    EXPECT_EQ(server.received().back().header("Authorization"), "Bearer g-1");
    EXPECT_EQ(fetch_provider_voices("genaipro", "g-1", "").error(),
              "GenAI Pro is busy or is limiting requests \u2014 wait a few minutes and try again.");
}

TEST_F(VoicesFake, ZeriInstalledAndCloneVoices) {
    // Each entry covers one parsing rule: an empty id is skipped even with a name, the language
    // "Unknown" becomes "local", and a blend loses its gender and gains a suffix. An entry with
    // only a name uses it as its id, a plain string is a voice of its own, and the number is
    // dropped.
    server.on("GET", "/api/v1/voices",
              {Reply::json(200, R"({"voices":[{"id":"","name":"skipped"},{"id":"af_x","name":"X","gender":"Female",
                  "language":"Unknown"},{"voice_id":"mix","name":"Mix","type":"blend-2","gender":"Male"},
                  {"name":"only name","language":"en"},"plain",7]})")});
    auto zeri = fetch_provider_voices("zeri", "", "ignored");
    ASSERT_TRUE(zeri) << zeri.error();
    EXPECT_EQ(*zeri, (std::vector<VoiceInfo>{{"af_x", "Female", "local", "X"},
                                             {"mix", "", "local", "Mix (blend)"},
                                             {"only name", "", "en", "only name"},
                                             {"plain", "", "local", "plain"}}));

    // The second reply, a 500, answers each later presets request in this test. A preset counts as
    // present unless "downloaded" is false, so Emma, which has no such field, is listed and Gone
    // is not.
    server.on("GET", "/api/v1/voice-clone/presets",
              {Reply::json(200, R"({"presets":[{"name":"Emma"},{"name":"  Mine ","kind":"custom"},
                  {"name":"Gone","downloaded":false},{"name":"Here","downloaded":true}," Str "]})"),
               Reply::json(500, "{}")});
    server.on("GET", "/api/v1/voice-clone/voices", {Reply::json(200, R"(["clip1",{"name":" clip2 "},{"name":""}])")});
    auto clone = fetch_provider_voices("musaclone", "", "en us");
    ASSERT_TRUE(clone) << clone.error();
    // Custom presets come before the built-in ones whatever their order in the answer, and Voice
    // Store clips follow. Names are trimmed, and presets carry the "preset:" prefix that clips
    // lack, which is how later calls tell the two kinds apart.
    EXPECT_EQ(*clone, (std::vector<VoiceInfo>{{"preset:Mine", "", "custom", "Mine"},
                                              {"preset:Emma", "", "preset", "Emma"},
                                              {"preset:Here", "", "preset", "Here"},
                                              {"preset:Str", "", "preset", "Str"},
                                              {"clip1", "", "Voice Store", "clip1"},
                                              {"clip2", "", "Voice Store", "clip2"}}));
    // Request 0 was the zeri list above, so request 1 is the first one musaclone made. The space
    // in the language is sent as a plus sign in the query.
    EXPECT_EQ(server.received()[1].target, "/api/v1/voice-clone/presets?language=en+us");
    // One request failing leaves its part empty; both failing answers the clips' sentence.
    EXPECT_EQ(names(*fetch_provider_voices("musaclone", "", "")), (std::vector<std::string>{"clip1", "clip2"}));
    // Replaces only the clips' script. The presets path is still on its repeated 500, so now both
    // requests fail.
    server.on("GET", "/api/v1/voice-clone/voices", {Reply::json(500, R"({"error":"store broken"})")});
    EXPECT_EQ(fetch_provider_voices("musaclone", "", "").error(),
              "ZeriTTS is having trouble right now \u2014 try again in a few minutes.");
}

TEST_F(VoicesFake, BuiltInAndUnknownProviders) {
    // These lists are built into the program. The count of requests at the end of the test shows
    // that the server is not asked for any of them.
    EXPECT_EQ(fetch_provider_voices("ttsninja", "k", "")->size(), 54u);
    EXPECT_EQ(fetch_provider_voices("deepgram", "k", "")->size(), 368u);
    EXPECT_TRUE(fetch_provider_voices("fishaudio", "k", "")->empty());
    // This function does not serve Edge, whose voices come from sidecar_voices. Provider names are
    // matched exactly, so a different capital letter makes a name unknown too.
    EXPECT_EQ(fetch_provider_voices("edge", "", "").error(), "unknown TTS provider: edge");
    EXPECT_EQ(fetch_provider_voices("ElevenLabs", "", "").error(), "unknown TTS provider: ElevenLabs");
    EXPECT_EQ(server.received().size(), 0u);
}

// ---- ai33 catalogue -----------------------------------------------------------

json page_of(int from, int count, bool more) {
    // Builds a catalogue page with the ids v<from> up to v<from + count - 1>, so page_of(100, 37,
    // true) holds v100 to v136. Every voice has the same name, "N".
    json data = json::array();
    for (int i = from; i < from + count; ++i) data.push_back({{"voice_id", "v" + std::to_string(i)}, {"name", "N"}});
    return {{"data", data}, {"pagination", {{"has_more", more}}}};
}

TEST_F(VoicesFake, Ai33PagesShrinkAndEnginesKeepWhatTheyHave) {
    // Must exist before the catalogue is fetched, as the pauses between retries are taken from
    // this clock rather than from real time.
    fakes::VirtualClock clock;
    std::map<std::string, std::vector<std::string>> asked;  // engine → "page/size"
    // A handler instead of a reply list, because the answer depends on the engine and page in the
    // query. It holds references to locals of the test, so no request may reach it once the test
    // body has ended.
    server.on("GET", "/v3/voices", [&](const fakes::Received& r) {
        std::string engine = r.param("provider");
        int page = std::stoi(r.param("page"));
        asked[engine].push_back(r.param("page") + "/" + r.param("page_size"));
        // The second page still claims that more follows, but its 37 voices are fewer than the 100
        // asked for. A short page ends the listing, so page 3 is not requested.
        if (engine == "elevenlabs") {  // 100 and "has_more", then 37
            if (page == 1) return Reply::json(200, page_of(0, 100, true).dump());
            return Reply::json(200, page_of(100, 37, true).dump());
        }
        if (engine == "minimax") return Reply::json(503, "busy");  // every attempt, every size
        // A refused key is final for the engine: it is neither retried nor tried again with a
        // smaller page, as the single request counted below shows.
        if (engine == "fishaudio") return Reply::json(401, "{}");
        // Eight entries come in and five voices go out: the string and the entry without an id are
        // dropped, and so is the second of the two equal "y" entries.
        if (engine == "edge")  // has_more but a short page
            return Reply::json(200, R"({"data":[{"id":5,"voice_name":"E","language":"en-US","gender":"F"},
                {"voice_id":"edge_5","name":null,"voice_name":"dup"},{"voice_id":"y","name":"B"},
                {"voice_id":"y","name":"B"},{"voice_id":"x","name":"Z"},{"voice_id":"x","name":"A"},"junk",
                {"name":"no id"}],"pagination":{"has_more":true}})");
        // The id already starts with the engine's prefix, and the expected result below shows that
        // it is not added a second time. An answer without "pagination" is taken as the last page.
        if (engine == "kokoro") return Reply::json(200, R"({"data":[{"voice_id":"kokoro_k1","name":"K"}]})");
        return Reply::text(200, " ");  // vbee: empty bodies
    });
    // The call succeeds although two engines fail and one sends nothing usable, because the others
    // yielded voices.
    auto voices = ai33_voices("ai33", "a-1");
    ASSERT_TRUE(voices) << voices.error();
    // The page size stays at 100 as long as an engine answers. It shrinks only after the attempts
    // at one size are used up, as with minimax.
    EXPECT_EQ(asked["elevenlabs"], (std::vector<std::string>{"1/100", "2/100"}));
    // Three attempts at each of 100, 50 and 25, with a second's pause between attempts.
    EXPECT_EQ(asked["minimax"],
              (std::vector<std::string>{"1/100", "1/100", "1/100", "1/50", "1/50", "1/50", "1/25", "1/25", "1/25"}));
    EXPECT_EQ(asked["fishaudio"].size(), 1u);
    EXPECT_EQ(asked["edge"].size(), 1u);
    // Sorted by name; a repeat of the entry just before it is dropped, the
    // same id under names that sort apart stays.
    ASSERT_EQ(voices->size(), 137u + 5u + 1u);
    // Sorting happens within an engine, not over the whole list. The 137 ElevenLabs voices named
    // "N" therefore stay ahead of the Edge voice named "A".
    EXPECT_EQ(voices->front().short_name, "elevenlabs_v0");
    // Skips the 100 + 37 ElevenLabs voices and takes the five Edge ones that follow.
    std::vector<VoiceInfo> edge(voices->begin() + 137, voices->begin() + 142);
    // The names sort with capitals before small letters, so "edge_5" comes after "Z". That voice
    // had a null name, and the list falls back to its id, not to voice_name. Its language is
    // missing, so the label is the engine's name alone, while the other edge_5 has the language
    // added after a dot.
    EXPECT_EQ(edge, (std::vector<VoiceInfo>{{"edge_x", "", "Edge", "A"},
                                            {"edge_y", "", "Edge", "B"},
                                            {"edge_5", "F", "Edge \u00b7 en-US", "E"},
                                            {"edge_x", "", "Edge", "Z"},
                                            {"edge_5", "", "Edge", "edge_5"}}));
    EXPECT_EQ(voices->back(), (VoiceInfo{"kokoro_k1", "", "Kokoro", "K"}));
    EXPECT_EQ(server.received()[0].header("xi-api-key"), "a-1");
}

TEST_F(VoicesFake, Ai33FailsOnlyWhenNoEngineYieldedAndKeepsItsBudget) {
    fakes::VirtualClock clock;
    // A single reply repeats for every engine. The count of six below is therefore one request for
    // each engine, with no retry after a 401.
    server.on("GET", "/v3/voices", {Reply::json(401, "{}")});
    EXPECT_EQ(ai33_voices("ai33", "k").error(), "AI33 refused the API key. Check it in Settings.");
    EXPECT_EQ(server.received().size(), 6u);
    // The clone engine only, labelled "cloned".
    server.on("GET", "/v3/voices", {Reply::json(200, R"({"data":[{"voice_id":"c1","name":"Me","language":"de"}]})")});
    // The clone engine puts "cloned" where the others put their own name, and its ids get the
    // "clone_" prefix that ai33_clone_delete later takes off.
    EXPECT_EQ(*ai33_voices("ai33clone", "k"), (std::vector<VoiceInfo>{{"clone_c1", "", "cloned \u00b7 de", "Me"}}));
    EXPECT_EQ(server.received().back().param("provider"), "clone");
    // A service that keeps failing uses up the budget, then nothing more is asked.
    server.on("GET", "/v3/voices", [&](const fakes::Received&) {
        // Moves the clock while the request is being served, so each request costs 30 s of the
        // budget. After four requests at least 120 s are gone and a fifth may still start, and
        // after the fifth nothing is left of the 150 s.
        clock.advance(std::chrono::seconds(30));
        return Reply::json(503, "{}");
    });
    // 30 s a request: three attempts at 100 and two at 50 fit the 150 s, the
    // third at 50 is not made; the later engines are never asked.
    size_t before = server.received().size();
    // Running out of budget has its own sentence, which names the engine that was being asked. The
    // 503 behind it is not what gets reported.
    EXPECT_EQ(ai33_voices("ai33", "k").error(), "ai33 elevenlabs voices: gave up after 150s");
    EXPECT_EQ(server.received().size() - before, 5u);
    EXPECT_EQ(server.received().back().param("provider"), "elevenlabs");
}

TEST_F(VoicesFake, Ai33CloneCreateAndDelete) {
    constexpr const char* kAi33NoCredit =
        "AI33 says this key has no credit left. Add credit to the account, or switch to another provider in Settings.";
    testing::TempDir dir;
    // The capitals matter twice: the file name must reach the service unchanged, while the content
    // type is looked up without regard to case.
    fs::path take = dir / "Take.M4A";
    testing::write_file(take, "m4a-bytes");
    // One reply for each of the five calls that follow. The last one, 402, then repeats, and the
    // size check further down relies on that.
    server.on("POST", "/v3/text-to-speech/voice-clone",
              {Reply::json(200, R"({"success":true,"data":{"voice_id":123}})"),
               Reply::json(200, R"({"success":false,"error":"bad audio"})"),
               Reply::json(200, R"({"success":true,"data":{"voice_id":""}})"), Reply::text(200, "not json"),
               Reply::json(402, "{}")});
    auto made = ai33_clone_create("a-1", "  My Voice ", take.string());
    ASSERT_TRUE(made) << made.error();
    // The numeric id becomes text with the "clone_" prefix, and the name loses its outer spaces.
    // The same trimmed name is what was sent to the service.
    EXPECT_EQ(*made, (VoiceInfo{"clone_123", "", "cloned", "My Voice"}));
    // A copy, so the checks below keep looking at this request whatever is received later.
    const auto sent = server.received().back();
    EXPECT_EQ(sent.header("xi-api-key"), "a-1");
    EXPECT_EQ(sent.param("voice_name"), "My Voice");
    // Must stop the test when the part is missing, because the next line dereferences the result
    // of find without checking it.
    ASSERT_EQ(sent.parts.count("audio_file"), 1u);
    const auto& file = sent.parts.find("audio_file")->second;
    EXPECT_EQ(file.filename, "Take.M4A");
    EXPECT_EQ(file.content_type, "audio/mp4");
    EXPECT_EQ(file.content, "m4a-bytes");
    // The service can refuse with status 200, so "success" in the body decides. The whole body is
    // quoted in the error.
    EXPECT_EQ(ai33_clone_create("a-1", "V", take.string()).error(),
              R"(ai33 rejected the clone: {"success":false,"error":"bad audio"})");
    // An empty id counts as no id, although the service reported success.
    EXPECT_EQ(ai33_clone_create("a-1", "V", take.string()).error(), "ai33 cloned the voice but returned no id");
    EXPECT_EQ(ai33_clone_create("a-1", "V", take.string()).error(),
              "AI33 answered with something that is not a cloned voice \u2014 try again in a few minutes.");
    EXPECT_EQ(ai33_clone_create("a-1", "V", take.string()).error(), kAi33NoCredit);

    // Only the last extension counts, in any case, so "x.wav.txt" is judged by "txt". An unknown
    // or missing extension falls back to audio/mpeg.
    for (auto [file, type] : std::vector<std::pair<const char*, const char*>>{{"a.wav", "audio/wav"},
                                                                              {"Take.M4A", "audio/mp4"},
                                                                              {"x.mp4", "audio/mp4"},
                                                                              {"x.aac", "audio/aac"},
                                                                              {"x.oga", "audio/ogg"},
                                                                              {"x.opus", "audio/opus"},
                                                                              {"x.FLAC", "audio/flac"},
                                                                              {"x.webm", "audio/webm"},
                                                                              {"recording", "audio/mpeg"},
                                                                              {"x.mp3", "audio/mpeg"},
                                                                              {"x.wav.txt", "audio/mpeg"}})
        EXPECT_EQ(ai33_sample_type(file), type) << file;

    size_t before = server.received().size();
    fs::path exact = dir / "exact.mp3", over = dir / "over.mp3";
    testing::write_file(exact, "");
    // Growing an empty file gives it the wanted size without the test writing the bytes.
    fs::resize_file(exact, kAi33SampleLimit);
    testing::write_file(over, "");
    fs::resize_file(over, kAi33SampleLimit + 1);
    // One byte over the limit is refused. The message rounds the size to one decimal, which is why
    // it shows 10.0MB beside a limit of 10MB.
    EXPECT_EQ(ai33_clone_create("a-1", "V", over.string()).error(),
              "sample is 10.0MB \u2014 ai33 accepts at most 10MB");
    // A name of blanks is empty after trimming. Both this refusal and the one before it come
    // before any request, as the unchanged count shows.
    EXPECT_EQ(ai33_clone_create("a-1", "   ", take.string()).error(), "give the cloned voice a name");
    EXPECT_EQ(server.received().size(), before);
    // The limit itself is allowed. The 402 sentence can only come from the server, so receiving it
    // proves that the file passed the size check.
    EXPECT_EQ(ai33_clone_create("a-1", "V", exact.string()).error(), kAi33NoCredit);  // it was sent

    server.on("DELETE", "/v3/text-to-speech/voice-clone/abc", {Reply::json(200, "{}")});
    // The fake matches paths after decoding. The script is registered as a/b, while the request
    // itself carries a%2Fb, which keeps the id in one path segment.
    server.on("DELETE", "/v3/text-to-speech/voice-clone/a/b", {Reply::text(404, "no such voice")});
    // Outer spaces and the "clone_" prefix are taken off before the id goes into the path. The
    // next call shows that a bare id works as well.
    ASSERT_TRUE(ai33_clone_delete("a-1", " clone_abc "));
    EXPECT_EQ(server.received().back().target, "/v3/text-to-speech/voice-clone/abc");
    ASSERT_TRUE(ai33_clone_delete("a-1", "abc"));
    EXPECT_EQ(ai33_clone_delete("a-1", "a/b").error(),
              "AI33 does not have the address or model the app asked for \u2014 try again in a few minutes.");
    EXPECT_EQ(server.received().back().target, "/v3/text-to-speech/voice-clone/a%2Fb");
    before = server.received().size();
    // Nothing remains after trimming and removing the prefix. The call ends there, as a request
    // with an empty id would address the path above the single voices.
    EXPECT_EQ(ai33_clone_delete("a-1", "  clone_  ").error(), "no cloned voice to delete");
    EXPECT_EQ(server.received().size(), before);
}

// A voice sample that is not a regular file (a pipe, which would block the
// open until a writer came, or a folder) is refused before it is opened, by
// both cloning commands, and nothing is sent.
TEST_F(VoicesFake, CloneSamplesThatAreNotFilesAreRefusedUnopened) {
    testing::TempDir dir;
    // Named like a sound file, so that the refusal has to come from the kind of file and not from
    // its extension.
    const fs::path pipe = dir / "take.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.wav");
    using Clone = std::function<Result<VoiceInfo>(const std::string&)>;
    // Wraps both cloning functions in one signature, so that they go through the same loop and
    // must give the same sentence.
    const std::pair<const char*, Clone> commands[] = {
        {"ai33", [](const std::string& path) { return ai33_clone_create("a-1", "V", path); }},
        {"zeri", [](const std::string& path) { return zeri_clone_save("V", "", {path, std::nullopt}); }},
    };
    for (const auto& [label, clone] : commands) {
        for (const fs::path& sample : {pipe, dir / "folder.wav"}) {
            SCOPED_TRACE(std::string(label) + " " + sample.filename().string());
            // Runs on its own thread, so a command that blocks in open shows up as a failed test
            // and not as a hang.
            auto answer = std::async(std::launch::async, clone, sample.string());
            if (answer.wait_for(testing::hang_guard(std::chrono::seconds(5))) != std::future_status::ready) {
                ADD_FAILURE() << "the command waits on the sample";
                // A writer that comes and goes lets the waiting open return.
                int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                // A non-blocking open for writing fails at once when nobody has the pipe open for
                // reading. There may then be no descriptor to close.
                if (fd >= 0) ::close(fd);
            }
            // By now the command has either answered or been released by the writer above. Waiting
            // here without that release could block for good.
            auto result = answer.get();
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), "could not read " + sample.string() + ": not a regular file");
        }
    }
    EXPECT_EQ(server.received().size(), 0u);
}

// ---- the Edge voices ----------------------------------------------------------------

TEST(EdgeVoiceList, ComesFromTheCompanionEveryTime) {
    FakeServer service;
    // Two different answers, so a list remembered from the first call would show up as a wrong
    // result of the second.
    service.on("GET", "/readaloud/voices/list",
               {Reply::json(200, R"([{"ShortName":"en-US-AriaNeural","Gender":"Female","Locale":"en-US",
                   "FriendlyName":"Aria"},{"ShortName":"de-DE-KatjaNeural","Gender":"Female","Locale":"de-DE"}])"),
                Reply::json(200, "[]")});
    speech::ScopedCompanion companion{testing::sidecar_path()};
    // The override carries the /readaloud prefix, and the rest of the path, /voices/list, is added
    // on the way to the service.
    endpoints::ScopedOverride point("edge_tts", service.url("/readaloud"));
    auto voices = sidecar_voices();
    ASSERT_TRUE(voices) << voices.error();
    // The second voice has no FriendlyName and gets an empty name. There is no fallback to the id
    // here.
    EXPECT_EQ(*voices, (std::vector<VoiceInfo>{{"en-US-AriaNeural", "Female", "en-US", "Aria"},
                                               {"de-DE-KatjaNeural", "Female", "de-DE", ""}}));
    auto empty = sidecar_voices();
    ASSERT_TRUE(empty) << empty.error();
    // An empty array is a valid answer with no voices, unlike the answer without any array in the
    // next test.
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(service.received().size(), 2u);
}

TEST(EdgeVoiceList, AnswersWithoutAVoiceArrayAndOddEntries) {
    testing::TempDir dir;
    // Writes a shell script that takes the companion's place and prints one fixed answer. The
    // answer stands between single quotes in the script, so it must not contain one itself.
    auto stub = [&](const std::string& answer) {
        fs::path p = dir / "companion";
        testing::write_file(p, "#!/bin/sh\necho '" + answer + "'\n");
        ::chmod(p.c_str(), 0755);
        return p;
    };
    {
        // The inner block ends this companion before the next stub is written over the same file.
        speech::ScopedCompanion companion{stub(R"({"ok":true})")};
        EXPECT_EQ(sidecar_voices().error(), "sidecar returned no voices");
    }
    speech::ScopedCompanion companion{stub(R"({"ok":true,"voices":[{"shortName":"a","gender":null,"locale":"x"},
        {"shortName":5},"y",{"shortName":""}]})")};
    // Four entries come back as two voices. A null gender reads as empty, and one entry is kept
    // although its short name is empty.
    EXPECT_EQ(*sidecar_voices(), (std::vector<VoiceInfo>{{"a", "", "x", ""}, {"", "", "", ""}}));
}

// ---- tuning fields and models ---------------------------------------------------------

TEST(SpeechProviderTables, SettingsAndModels) {
    using Fields = std::vector<std::string_view>;
    EXPECT_EQ(tts_provider_settings("musaclone"), (Fields{"temperature"}));
    // The fields are compared as a list, so their order is checked along with their names.
    EXPECT_EQ(tts_provider_settings("elevenlabs"), (Fields{"stability", "similarity", "style", "speakerBoost"}));
    EXPECT_EQ(tts_provider_settings("genaipro"), tts_provider_settings("elevenlabs"));
    // Names are matched exactly here too. A provider without tuning fields and an unknown one both
    // give an empty list rather than an error.
    for (const char* none : {"ai33", "Elevenlabs", "edge", ""}) EXPECT_TRUE(tts_provider_settings(none).empty());
    struct Count {
        const char* provider;
        size_t models;
    };
    // Providers that offer no choice of model give an empty list. The name is printed with a
    // mismatch, since the loop checks ten of them.
    for (auto c :
         {Count{"ai33", 3}, Count{"elevenlabs", 4}, Count{"genaipro", 8}, Count{"fishaudio", 4}, Count{"musaclone", 8},
          Count{"deepgram", 50}, Count{"ai33clone", 0}, Count{"edge", 0}, Count{"zeri", 0}, Count{"ttsninja", 0}})
        EXPECT_EQ(tts_provider_models(c.provider).size(), c.models) << c.provider;
    auto deepgram = tts_provider_models("deepgram");
    // Comparing the text and not the parsed value also fixes the order of the keys: id, label,
    // description.
    EXPECT_EQ(
        providers::to_json(deepgram[0]).dump(),
        R"({"id":"flux-en","label":"Flux · English","description":"36 voices. Deepgram's newest and most natural."})");
    // The positions checked here and below pin the order of the table, from flux-en at 0 to
    // aura-1-en at 49, the last of the 50.
    EXPECT_EQ(deepgram[9].description, "19 voices.");
    EXPECT_EQ(deepgram[15].id, "flux-cs");
    // A single voice is written in the singular, and the early-access models carry an extra note
    // after the count.
    EXPECT_EQ(deepgram[15].description, "1 voice. Early access: write numbers and dates out in words.");
    EXPECT_EQ(deepgram[41].id, "flux-vi");
    EXPECT_EQ(deepgram[49].id, "aura-1-en");
    EXPECT_EQ(
        providers::to_json(tts_provider_models("ai33")[0]).dump(),
        R"({"id":"eleven_multilingual_v2","label":"Multilingual v2","description":"29 languages, very stable."})");
}

}  // namespace
}  // namespace lumarro::speech
