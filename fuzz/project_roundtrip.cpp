// The project store: a document saved through project_save loads back equal
// (members sorted, numbers of the same kind and value), and its summary is
// listed.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.hpp"
#include "json/value.hpp"
#include "library/project_store.hpp"
#include "settings/settings.hpp"

using namespace lumarro;

namespace {

// The document as the store writes it: keys sorted, a repeated key's last value.
std::string stored_form(const json::Value& v) { return nlohmann::json(json::to_json(v)).dump(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        record_app_data_dir(fuzz::scratch_dir() / "data");
        return true;
    }();
    (void)ready;
    auto project = json::parse(fuzz::as_text(data, size));
    if (!project) return 0;
    json::Value summary(json::Value::Object{{"id", json::Value("fuzz")}, {"size", json::Value(uint64_t(size))}});
    auto saved = project_save("fuzz", *project, summary, 0);
    fuzz::check(saved.has_value(), "a parsed document can be saved");
    auto loaded = project_load("fuzz");
    fuzz::check(loaded.has_value(), "a saved document loads");
    fuzz::check(stored_form(*loaded) == stored_form(*project), "the loaded document equals the saved one");
    auto list = project_list();
    fuzz::check(list.size() == 1 && list[0] == summary, "the summary is listed");
    return 0;
}
