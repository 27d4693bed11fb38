/*
 * Checks how Ollama's JSON becomes model options and how options become JSON again, with no server
 * involved. Single entries go through `ollama_model_option`, whole answers through
 * `ollama_models_from_tags`, which also drops unusable entries and sorts the rest, and finished
 * lists through `model_options_json`. The last test covers the base address used to reach the
 * server. The tests share no state, but the locale test changes the calling thread's number format
 * and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>

#include <locale.h>

#include "json/value.hpp"
#include "providers/ollama.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro::providers {
namespace {

// Entries must be valid JSON. The check is an EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
std::optional<ModelOption> option_of(std::string_view entry) {
    auto v = json::parse(entry);
    EXPECT_TRUE(v) << entry;
    return ollama_model_option(*v);
}

TEST(OllamaModels, EntryToModelOption) {
    struct Case {
        const char* entry;
        // Empty means the entry must yield no option at all; otherwise this is both the id and the
        // label.
        std::optional<std::string> name;
        // Sizes round in powers of 1024: 4683087332 / 1024^3 is 4.36, so "4.4 GB", and 274302450 /
        // 1024^2 is 261.6, so "262 MB". Exactly 1024^3 already counts as "1.0 GB". Zero is shown,
        // but a negative, fractional-form or missing size is left out, as are details of the wrong
        // type.
        const char* description;
    } cases[] = {
        {R"({"name":"llama3.1:8b","model":"llama3.1:8b","size":4920753328,
             "details":{"parameter_size":"8.0B","quantization_level":"Q4_K_M","family":"llama"}})",
         "llama3.1:8b", "8.0B \u00B7 Q4_K_M \u00B7 4.6 GB"},
        {R"({"model":"a","size":4683087332})", "a", "4.4 GB"},
        {R"({"model":"a","size":274302450})", "a", "262 MB"},
        {R"({"model":"a","size":1073741824})", "a", "1.0 GB"},
        {R"({"model":"a","size":0})", "a", "0 MB"},
        {R"({"model":"a","size":-5,"details":{"quantization_level":"Q8_0"}})", "a", "Q8_0"},
        {R"({"model":"a","size":4.5e9,"details":{"parameter_size":7}})", "a", ""},
        {R"({"model":"a","details":"big"})", "a", ""},
        {R"({"model":"a"})", "a", ""},
        // `name` is used only when `model` is absent.
        {R"({"name":"b"})", "b", ""},
        {R"({"model":"","name":"b"})", std::nullopt, ""},
        {R"({"model":null,"name":"b"})", std::nullopt, ""},
        {R"({"name":7})", std::nullopt, ""},
        {R"({})", std::nullopt, ""},
        {R"("llama3")", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto o = option_of(c.entry);
        ASSERT_EQ(o.has_value(), c.name.has_value()) << c.entry;
        // The assertion above made both sides agree, so past this line `c.name` holds a value too.
        if (!o) continue;
        EXPECT_EQ(o->id, *c.name);
        EXPECT_EQ(o->label, *c.name);
        EXPECT_EQ(o->description, c.description) << c.entry;
        EXPECT_FALSE(o->maxRefs);
        EXPECT_FALSE(o->costPer1k);
    }
}

TEST(OllamaModels, TagsAnswerSortedAndChecked) {
    // Five entries, three options: the empty name and the bare 5 are dropped without failing the
    // list. The order is by byte value, which puts "Zephyr" before "gemma:2b" because capitals
    // come before small letters.
    auto r = ollama_models_from_tags(
        R"({"models":[{"model":"llama3:latest"},{"model":""},{"model":"gemma:2b"},{"model":"Zephyr"},5]})");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].id, "Zephyr");
    EXPECT_EQ((*r)[1].id, "gemma:2b");
    EXPECT_EQ((*r)[2].id, "llama3:latest");

    const std::string nothing = "ollama is running but has nothing pulled — run `ollama pull <model>` first";
    // All of these parse as JSON but hold no usable model, so a wrong shape reads the same as an
    // empty list; only a body that does not parse gets the other sentence below.
    for (const char* body : {R"({"models":[]})", R"({})", R"({"models":{}})", R"([1,2])", R"({"models":[{}]})"})
        EXPECT_EQ(ollama_models_from_tags(body).error(), nothing) << body;

    auto bad = ollama_models_from_tags("<html>");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("Ollama answered with something that is not a list of models \u2014 "))
        << bad.error();
}

TEST(OllamaModels, ModelOptionsJson) {
    std::vector<ModelOption> list = {
        {"a", "A", "", std::nullopt, std::nullopt},
        {"b", "B", "two refs", 2u, 30.0f},
        {"c", "C", "", std::nullopt, 0.1f},
        {"d", "D", "", std::nullopt, 0.0035f},
        {"e", "E", "", std::nullopt, std::numeric_limits<float>::quiet_NaN()},
        {"f", "F", "", std::nullopt, std::numeric_limits<float>::infinity()},
    };
    // Unset optionals leave their key out, while NaN and infinity, which JSON cannot express,
    // become null. The float 0.1f must print as 0.1, not as the longer digits it gets when widened
    // to double.
    EXPECT_EQ(model_options_json(list),
              R"([{"id":"a","label":"A","description":""},)"
              R"({"id":"b","label":"B","description":"two refs","maxRefs":2,"costPer1k":30.0},)"
              R"({"id":"c","label":"C","description":"","costPer1k":0.1},)"
              R"({"id":"d","label":"D","description":"","costPer1k":0.0035},)"
              R"({"id":"e","label":"E","description":"","costPer1k":null},)"
              R"({"id":"f","label":"F","description":"","costPer1k":null}])");
    EXPECT_EQ(model_options_json({}), "[]");
}

// A desktop session in a language that writes decimals with a comma sets the
// process's number format at start-up (the window toolkit does); the written
// prices must not depend on it.
TEST(OllamaModels, ModelOptionsJsonIgnoresTheNumberFormatOfTheSession) {
    testing::TempDir dir;
    // Builds the locale inside the temporary directory, so the test does not need a German locale
    // installed.
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no localedef to build a comma-decimal locale";
    // Has to be set before `newlocale`, which looks for the locale under this path.
    testing::ScopedEnv locpath("LOCPATH", dir.path().c_str());
    locale_t german = ::newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
    if (!german) GTEST_SKIP() << "the built locale does not load";
    // `uselocale` affects just this thread. The old locale is put back before the German one is
    // freed, since a locale in use must not be freed.
    locale_t previous = ::uselocale(german);
    std::string text = model_options_json({{"c", "C", "", std::nullopt, 0.1f}, {"b", "B", "", 2u, 2.5f}});
    ::uselocale(previous);
    ::freelocale(german);
    // With the session's format applied, 0.1 would come out as 0,1 and break the JSON.
    EXPECT_EQ(text, R"([{"id":"c","label":"C","description":"","costPer1k":0.1},)"
                    R"({"id":"b","label":"B","description":"","maxRefs":2,"costPer1k":2.5}])");
}

TEST(OllamaModels, BaseAddress) {
    // No configured address gives the loopback default; trailing slashes are cut, but a path such
    // as "/ollama" stays.
    EXPECT_EQ(ollama_base_url_from(std::nullopt), "http://127.0.0.1:11434");
    EXPECT_EQ(ollama_base_url_from("http://box:11434//"), "http://box:11434");
    EXPECT_EQ(ollama_base_url_from("http://box:11434/ollama"), "http://box:11434/ollama");
}

}  // namespace
}  // namespace lumarro::providers
