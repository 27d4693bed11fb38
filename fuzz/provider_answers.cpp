// Answers of remote services as the readers meet them: chat completions,
// transcriptions (both wire forms) and Deepgram refusals, the Ollama model
// list, rate-limit texts and the key-limits file, and the stock sources'
// item readers applied to every value of the answer.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"
#include "providers/llm_chat.hpp"
#include "providers/ollama.hpp"
#include "providers/ratelimit.hpp"
#include "providers/service_text.hpp"
#include "providers/stock/archive.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/keywords.hpp"
#include "providers/stock/nasa.hpp"
#include "providers/stock/openverse.hpp"
#include "providers/stock/pexels.hpp"
#include "providers/stock/wikimedia.hpp"
#include "providers/transcribe/transcribe.hpp"

using namespace lumarro;

namespace {

// Takes one value of any JSON type, so each reader also meets types it was not written for, such
// as a number where it wants an object. The results are dropped: the test is that every call
// returns.
void read_stock_item(const json::Value& v) {
    (void)stock::pick_pexels_file(v);
    (void)stock::archive_file_of(v);
    (void)stock::archive_length(&v);
    // Kept in a variable because the attribution reader below takes the licence text as its second
    // argument.
    std::string license = stock::openverse_license_text(v);
    (void)stock::openverse_attribution(v, license);
    (void)stock::extmetadata_text(v, "Artist");
    (void)stock::json_name_text(v);
    (void)http::json_scalar_text(v);
    (void)stock::text_of(v, "url");
    (void)stock::dimension_of(v, "width");
    (void)stock::number_of(v, "duration");
    (void)stock::id_of(v, "id");
    (void)stock::joined_strings(&v);
    (void)providers::ollama_model_option(v);
    // Elements that are not strings are left out, so [1, "a", null] gives one link and [] gives an
    // empty list, which the picker must also accept. Both values of its flag are tried on the same
    // list.
    if (v.is_array()) {
        std::vector<std::string> links;
        for (const auto& e : v.as_array())
            if (e.is_string()) links.push_back(e.as_string());
        (void)stock::pick_manifest_url(links, true);
        (void)stock::pick_manifest_url(links, false);
    }
    if (v.is_string()) {
        (void)stock::nasa_safe_id(v.as_string());
        (void)stock::wikimedia_file_name(v.as_string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = fuzz::as_text(data, size);
    auto chat = providers::parse_chat_answer(body);
    if (!chat) fuzz::check(!chat.error().empty(), "a refused chat answer says why");
    for (auto kind :
         {transcribe::TranscriptionProvider::Kind::OpenAiStyle, transcribe::TranscriptionProvider::Kind::Deepgram})
        (void)transcribe::parse_transcription(kind, body);
    (void)transcribe::deepgram_error_text(400, body);
    (void)providers::ollama_models_from_tags(body);
    (void)providers::parse_key_limits_file(body);
    (void)providers::retry_wait_hint({{"retry-after", std::string(body.substr(0, 40))}}, body);
    (void)providers::too_large_limits(body, std::nullopt, 0);
    (void)providers::duration_text(body);
    // The same call with an empty body serves as the expected answer, so any trace of the
    // service's body in the sentence fails the check.
    for (long status : {401L, 404L, 422L, 500L})
        fuzz::check(providers::refused_request_text("Service", status, body, "try again.") ==
                        providers::refused_request_text("Service", status, "", "try again."),
                    "a refusal's sentence is the same whatever the body");

    // Text that is not JSON ends the run here. The readers above take the raw text and have
    // already run on it.
    auto parsed = json::parse(body);
    if (!parsed) return 0;
    // Holds pointers into `parsed`, which must stay alive and unchanged during the walk. An
    // explicit stack replaces recursion in the walk, so deep nesting uses heap memory here and not
    // call frames.
    std::vector<const json::Value*> todo{&*parsed};
    while (!todo.empty()) {
        const json::Value* v = todo.back();
        todo.pop_back();
        read_stock_item(*v);
        // Member names are not visited, only values: {"a": [1, 2]} gives four calls, for the
        // object, the array, 2 and then 1.
        if (v->is_array())
            for (const auto& e : v->as_array()) todo.push_back(&e);
        else if (v->is_object())
            for (const auto& m : v->as_object()) todo.push_back(&m.second);
    }
    return 0;
}
