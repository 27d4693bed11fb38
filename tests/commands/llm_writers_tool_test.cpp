// Every script-direction command through the command-line tool, against a
// loopback fake model that answers each request by what it asks for. Keys
// are not readable here (no Secret Service): the model is reached as a
// local Ollama server, and the commands that need a stored key answer what
// they answer without one.

#include <gtest/gtest.h>

#include "fakes/fake_server.hpp"
#include "fakes/writer_model.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Received;
using testing::ScopedEnv;

// The first table pairs commands with the exact text they print on success, the second with the
// start of a refusal. Comparing the whole output pins key order, nulls and spacing as well as
// values, so adding a field to an answer means changing its string here.
TEST(LlmWritersTool, EveryCommandAnswers) {
    FakeServer fake;
    // One handler serves every command: the reply is chosen from the request itself, so the cases
    // need no reply queue and may be reordered.
    fake.on("POST", "/v1/chat/completions", [](const Received& r) { return fakes::writer_reply(r); });
    // The bus address names a socket that does not exist, so reading a key fails the same way on a
    // desktop with an unlocked keyring as on a bare build machine. The refusal for a groq key
    // below depends on that failure.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumarro-test-bus");
    // Sends the tool's ollama requests to the fake instead of a model that may be running on the
    // machine.
    ScopedEnv url("OLLAMA_URL", fake.url().c_str());
    ScopedEnv no_key("OLLAMA_API_KEY", nullptr);
    ScopedEnv no_trace("LUMARRO_TRACE", nullptr);
    testing::TempDir home;
    // This piece has no braces and no comma at its end: each case puts it straight after the
    // opening brace of req and goes on with its own comma.
    const std::string m = R"("provider":"ollama","model":"llama3")";
    struct Case {
        std::string command;
        // The whole argument object as JSON text, quoted for the shell just before the run.
        std::string args;
        std::string answer;  // the whole standard output
    };
    // Requests are given both as named fields and as bare arrays in field order, and
    // llm_revise_shots mixes the two in one list. Some answers can be followed by hand: of three
    // narrations the blank one is dropped, so two visuals come back, and 40 scenes in batches of 5
    // make 8 calls. The bible's 200 prompt and 40 completion tokens are the sum over its 2 calls.
    const std::vector<Case> cases = {
        {"llm_story_bible", R"({"req":{)" + m + R"(,"scenes":["It began at the quay.","Then the war came."]}})",
         R"({"bible":{"logline":"A war story.","locations":[{"id":"L1","name":"Quay","desc":"stone"}],)"
         R"("scenes":[{"n":1,"role":"opening","show":{"kind":"card","what":"It began"}}]},"calls":2,"chunked":false,)"
         R"("usage":{"promptTokens":200,"cachedTokens":0,"completionTokens":40}})"},
        {"llm_revise_shots",
         R"({"req":{)" + m +
             R"(,"items":[{"footage":"ai-image","words":"w","narration":"n","avoid":["x"]},["stock-video","w","n",[]]]}})",
         R"([{"visualPrompt":"a new view"},{"visualPrompt":"a new view"}])"},
        {"llm_generate_visuals", R"({"req":{)" + m + R"(,"sourceMode":"ai-image","narrations":["One.","  ","Two."]}})",
         R"([{"narration":"One.","visualPrompt":"a quiet harbour at dawn"},{"narration":"Two.","visualPrompt":"a quiet harbour at dawn"}])"},
        {"llm_screen_text", R"({"req":{)" + m + R"(,"mode":"roman","items":["a","b","c"]}})",
         R"(["converted","converted","converted"])"},
        {"llm_whiteboard_brief", R"({"req":["ollama","llama3","The canal opened."]})",
         R"("World of the video: \nWhat words mean here: \nThe one idea: Water carries trade.\nVisual thread: \nFigures to write: ")"},
        {"llm_whiteboard_plan",
         R"({"req":{)" + m + R"(,"boards":[{"narration":"In 1869 it opened.","wordMs":[0,500,900,1400]}]}})",
         R"([[{"word":0,"kind":"text","text":"1869"}]])"},
        {"llm_write_heading",
         R"({"req":{)" + m +
             R"(,"style":"bold","styleHint":"big","text":{"label":"Heading","maxWords":4},"shotWords":"the war","narration":"Then the war came."}})",
         R"([{"text":"The war"}])"},
        {"llm_write_hook", R"({"req":{)" + m + R"(,"narration":"It began at the quay."}})",
         R"({"style":"statement","lead":"It","punch":"began"})"},
        {"llm_director_plan", R"({"query":["ollama","llama3",40,40000,false]})",
         R"({"tier":"unknown","tpm":null,"batch":5,"parallel":1,"calls":8,"countedTokens":40280})"},
        {"llm_key_plan", R"({"provider":"gemini","model":null,"probeNow":true})",
         R"({"tier":"unknown","tpm":null,"rpd":null,"checkedAt":null})"},
    };
    for (const auto& c : cases) {
        auto run = testing::run_tool(home, c.command + " " + testing::shell_quote(c.args));
        // The output goes into the message because a refusal is printed there too, and its
        // sentence tells more than the status.
        EXPECT_EQ(run.status, 0) << c.command << ": " << run.out;
        EXPECT_EQ(run.out, c.answer) << c.command;
    }
    // Refusals answer their sentences with status 1.
    const std::vector<Case> refusals = {
        {"vision_find_things", R"({"req":{"items":[{"id":"a","path":"/nowhere.png"}]}})",
         "Finding things in pictures needs a Gemini, Groq or OpenAI key \u2014 add one in Settings."},
        {"vision_find_things", R"({"req":{"items":[]}})", "no pictures to look at"},
        // The key cannot be read here: the sentence says why.
        {"llm_key_plan", R"({"provider":"groq","probeNow":true})", "failed to read GROQ_API_KEY: "},
        {"llm_director_plan", R"({"query":{"provider":"groq","model":"m","scenes":4294967295,"chars":1,"bible":true}})",
         "The plan can estimate a project of at most 100000 scenes; this one has 4294967295."},
        {"llm_story_bible", R"({"req":{)" + m + R"(,"scenes":[" "]}})", "There is no narration to read."},
        {"llm_write_hook", R"({"req":{"provider":"ollama","model":"m"}})",
         "invalid args `req` for command `llm_write_hook`: missing field `narration`"},
    };
    // The scene count of 4294967295 is the largest unsigned 32-bit number. It must get past
    // argument reading and be turned down by the 100000 limit, with the number repeated unchanged
    // in the sentence.
    for (const auto& c : refusals) {
        auto run = testing::run_tool(home, c.command + " " + testing::shell_quote(c.args));
        EXPECT_EQ(run.status, 1) << c.command << ": " << run.out;
        // Only the start is compared, because the sentence about the unreadable key goes on with a
        // reason that comes from the credential store. The other sentences are written out in
        // full.
        EXPECT_TRUE(run.out.starts_with(c.answer)) << c.command << ": " << run.out;
    }
}

}  // namespace
}  // namespace lumarro
