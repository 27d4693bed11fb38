// The narration commands that need no key, each through lumarro-cmd against
// its loopback fake: the Edge voices through the real speech companion, the
// provider tables, ZeriTTS's voice lists and its voice-clone engine (address
// from ZERI_TTS_URL in the environment).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using nlohmann::json;

// One server plays both the Edge service and ZeriTTS. Each case starts the tool as a new process,
// which finds the server through the two environment variables set below.
TEST(NarrationCommandTool, EveryKeyFreeCommandAnswers) {
    testing::TempDir home;
    FakeServer server;
    // The `/readaloud` part comes from the address given in LUMARRO_ENDPOINTS; the command adds
    // the rest.
    server.on("GET", "/readaloud/voices/list",
              {Reply::json(200, R"([{"ShortName":"en-US-AriaNeural","Gender":"Female","Locale":"en-US",
                  "FriendlyName":"Aria"}])")});
    server.on("GET", "/api/v1/voices", {Reply::json(200, R"({"voices":[{"id":"af_bella","name":"Bella"}]})")});
    server.on("GET", "/api/v1/voice-clone/presets", {Reply::json(200, R"(["Emma"])")});
    server.on("GET", "/api/v1/voice-clone/voices", {Reply::json(200, R"(["clip"])")});
    // The reply leaves out several fields on purpose. The expected status fills them in:
    // `modelLoaded` false, an empty `downloadedModels` and a null `error`.
    server.on("GET", "/api/v1/voice-clone/status", {Reply::json(200, R"({"engine_loaded":true,"model":"english"})")});
    server.on("POST", "/api/v1/voice-clone/load", {Reply::json(200, R"({"status":"ok"})")});
    server.on("POST", "/api/v1/voice-clone/models/download", {Reply::json(200, "{}")});
    server.on("POST", "/api/v1/voice-clone/presets/download", {Reply::json(200, "{}")});
    server.on("POST", "/api/v1/voice-clone/voices/save", {Reply::json(200, R"({"name":"Anna"})")});
    // The path holds the bare name: the `preset:` in front of the voice id is taken off before the
    // request.
    server.on("DELETE", "/api/v1/voice-clone/presets/Anna", {Reply::json(200, "{}")});
    testing::ScopedEnv endpoints("LUMARRO_ENDPOINTS", ("edge_tts=" + server.url("/readaloud")).c_str());
    // The address ends in a slash, yet the routes above have a single one, so the two must be
    // joined without doubling it.
    testing::ScopedEnv zeri("ZERI_TTS_URL", server.url("/").c_str());
    // Four bytes are enough for a sample, since the fake sends its set reply whatever is uploaded.
    fs::path sample = home / "take.wav";
    testing::write_file(sample, "RIFF");

    // `answer` is the tool's whole output, compared exactly, be it JSON or the text of a refusal.
    struct Case {
        const char* command;
        json args;
        std::string answer;
    };
    // nlohmann turns a list of pairs that each start with a string into an object, so the
    // arguments need no JSON text. Optional keys appear left out, null and set, and all three are
    // accepted. For musaclone the presets come first with `preset:` before their id, then the
    // saved clips under their plain names. The delete cases rest on that prefix: "preset:Anna" may
    // be deleted, "clip" may not.
    const Case cases[] = {
        {"tts_list_voices", json::object(),
         R"([{"shortName":"en-US-AriaNeural","gender":"Female","locale":"en-US","friendly":"Aria"}])"},
        {"tts_provider_voices",
         {{"provider", "edge"}, {"refresh", true}},
         R"([{"shortName":"en-US-AriaNeural","gender":"Female","locale":"en-US","friendly":"Aria"}])"},
        {"tts_provider_voices",
         {{"provider", "zeri"}},
         R"([{"shortName":"af_bella","gender":"","locale":"local","friendly":"Bella"}])"},
        {"tts_provider_voices",
         {{"provider", "musaclone"}, {"model", "english"}, {"refresh", nullptr}},
         R"([{"shortName":"preset:Emma","gender":"","locale":"preset","friendly":"Emma"},)"
         R"({"shortName":"clip","gender":"","locale":"Voice Store","friendly":"clip"}])"},
        {"tts_provider_voices", {{"provider", "nobody"}}, "unknown TTS provider: nobody"},
        {"tts_provider_settings", {{"provider", "musaclone"}}, R"(["temperature"])"},
        {"tts_provider_models", {{"provider", "ai33clone"}}, "[]"},
        {"tts_provider_models",
         {{"provider", "fishaudio"}},
         R"([{"id":"s2-pro","label":"Fish Speech S2-Pro","description":"Flagship. Multi-speaker, lowest latency."},)"
         R"({"id":"s1","label":"Fish Speech S1","description":"High quality (~0.4% CER)."},)"
         R"({"id":"speech-1.6","label":"Speech 1.6","description":"Previous generation."},)"
         R"({"id":"speech-1.5","label":"Speech 1.5","description":"Legacy."}])"},
        {"zeri_clone_status", json::object(),
         R"({"reachable":true,"engineLoaded":true,"modelLoaded":false,"model":"english","downloadedModels":[],"error":null})"},
        {"zeri_clone_load", {{"model", "english"}}, "null"},
        {"zeri_clone_download", {{"model", "english"}}, "null"},
        {"zeri_clone_download", json::object(),
         "invalid args `model` for command `zeri_clone_download`: command zeri_clone_download missing required key model"},
        {"zeri_clone_download_presets", json::object(), "null"},
        {"zeri_clone_save",
         {{"name", "Anna"}, {"audioPath", sample.string()}},
         R"({"shortName":"preset:Anna","gender":"","locale":"custom","friendly":"Anna"})"},
        {"zeri_clone_delete", {{"voiceId", "preset:Anna"}, {"model", nullptr}}, "null"},
        {"zeri_clone_delete", {{"voiceId", "clip"}}, "only custom voices can be deleted here"},
    };
    for (const auto& c : cases) {
        // The cases share one home and run in order, so a case may meet what an earlier one left
        // there.
        auto run = testing::run_tool(home, std::string(c.command) + " " + testing::shell_quote(c.args.dump()));
        // The expected exit status follows from the form of the answer. Text that is neither an
        // array, an object nor "null" counts as a refusal: "unknown TTS provider: nobody" expects
        // status 1, while "null" expects 0. A new case whose good answer is a bare string or
        // number would need this test changed.
        bool refusal = !c.answer.starts_with("[") && !c.answer.starts_with("{") && c.answer != "null";
        EXPECT_EQ(run.status, refusal ? 1 : 0) << c.command << " " << c.args.dump() << ": " << run.out;
        EXPECT_EQ(run.out, c.answer) << c.command << " " << c.args.dump();
    }
    // The last case is refused without a request, so the newest one is still the delete from the
    // case before it. Its path also shows that a null model adds nothing to the address.
    EXPECT_EQ(server.received().back().target, "/api/v1/voice-clone/presets/Anna");
}

}  // namespace
}  // namespace lumarro
