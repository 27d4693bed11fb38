/*
 * Fetches the models an Ollama server has pulled, turns them into model options, and writes option
 * lists as JSON text. A listing starts with the HTTP request, where transport and status failures
 * become sentences for the user, then passes the body to a parser that keeps the usable entries,
 * sorts them and treats an empty result as a failure. The JSON writers work on options from any
 * source and need no server. Nothing here keeps state between calls.
 */
#include "providers/ollama.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"

namespace lumarro::providers {

namespace {

// What a user can do when the Ollama server's answer cannot be used.
constexpr std::string_view kOllamaAdvice = "check the Ollama address in Settings, and that Ollama is running there.";

// A 32-bit float as the double that its shortest text reads back as, so that
// 0.1f is written 0.1 rather than 0.10000000149011612.
json::Out float_json(float f) {
    // JSON has no notation for infinity or NaN, so these become null.
    if (!std::isfinite(f)) return nullptr;
    char buf[64];
    // The shortest form of a float fits well within 64 characters, so the result needs no check
    // for a full buffer.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    // Read back with from_chars: strtod follows the session's number format,
    // which the window toolkit sets from the user's language ("0,1").
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

// Null stands for both a missing member and one that is not a string. The pointer refers into the
// given object and must not outlive it.
const std::string* string_member(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    return (v && v->is_string()) ? &v->as_string() : nullptr;
}

// Divides by powers of 1024: 4661224676 bytes give "4.3 GB" and 524288000 give "500 MB". Anything
// below a full 1024^3 bytes stays in MB.
std::string size_text(uint64_t bytes) {
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    constexpr double kMiB = 1024.0 * 1024.0;
    double b = static_cast<double>(bytes);
    if (b / kGiB >= 1.0) return fmt::format("{:.1f} GB", b / kGiB);
    return fmt::format("{:.0f} MB", b / kMiB);
}

}  // namespace

json::Out to_json(const ModelOption& option) {
    json::Out o = json::Out::object();
    o["id"] = option.id;
    o["label"] = option.label;
    o["description"] = option.description;
    // Unknown values leave their key out altogether, whereas a known but non-finite cost keeps its
    // key with null.
    if (option.maxRefs) o["maxRefs"] = *option.maxRefs;
    if (option.costPer1k) o["costPer1k"] = float_json(*option.costPer1k);
    return o;
}

json::Out model_options_value(const std::vector<ModelOption>& options) {
    json::Out list = json::Out::array();
    for (const auto& o : options) list.push_back(to_json(o));
    return list;
}

std::string model_options_json(const std::vector<ModelOption>& options) {
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return model_options_value(options).dump(-1, ' ', false, json::Out::error_handler_t::replace);
}

std::string ollama_base_url_from(const std::optional<std::string>& configured) {
    if (!configured) return endpoints::base("ollama");
    // Callers append a path that begins with "/", so slashes at the end would be doubled.
    std::string url = *configured;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string ollama_base_url() { return ollama_base_url_from(keychain::provider_key("OLLAMA_URL")); }

std::optional<ModelOption> ollama_model_option(const json::Value& entry) {
    if (!entry.is_object()) return std::nullopt;
    const json::Value* name = entry.find("model");
    // "name" is consulted only when "model" is absent. A "model" that is present but empty or not
    // a string rejects the entry.
    if (!name) name = entry.find("name");
    if (!name || !name->is_string() || name->as_string().empty()) return std::nullopt;

    // The parts keep this order and missing ones are skipped, giving for example "8.0B · Q4_0 ·
    // 4.3 GB", or an empty description when there are none.
    std::vector<std::string> parts;
    if (const json::Value* details = entry.find("details"); details && details->is_object()) {
        if (const auto* p = string_member(*details, "parameter_size")) parts.push_back(*p);
        if (const auto* q = string_member(*details, "quantization_level")) parts.push_back(*q);
    }
    // The kind is checked before as_uint, so a negative, fractional or textual size is left out.
    if (const json::Value* size = entry.find("size"); size && size->kind() == json::Kind::Uint)
        parts.push_back(size_text(size->as_uint()));

    ModelOption option;
    option.id = name->as_string();
    option.label = name->as_string();
    option.description = fmt::format("{}", fmt::join(parts, " \u00B7 "));
    return option;
}

Result<std::vector<ModelOption>> ollama_models_from_tags(std::string_view body) {
    auto parsed = json::parse(body);
    // Only text that is not JSON fails here. Valid JSON without a "models" array leaves the list
    // empty and ends in the "nothing pulled" sentence below.
    if (!parsed) return fail(unusable_answer_text("ollama", "a list of models", kOllamaAdvice, parsed.error(), body));
    std::vector<ModelOption> options;
    if (const json::Value* models = parsed->find("models"); models && models->is_array())
        for (const auto& entry : models->as_array())
            if (auto option = ollama_model_option(entry)) options.push_back(std::move(*option));
    // Labels compare byte by byte, so capitals come before small letters; equal labels keep the
    // server's order.
    std::stable_sort(options.begin(), options.end(),
                     [](const ModelOption& a, const ModelOption& b) { return a.label < b.label; });
    if (options.empty()) return fail("ollama is running but has nothing pulled — run `ollama pull <model>` first");
    return options;
}

Result<std::vector<ModelOption>> ollama_list_models(const std::string& base_url) {
    auto client = LUM_TRY(http::http_client(10));
    // The model list is public on the server: OLLAMA_API_KEY is not sent here.
    auto answer = client.send(http::Request::get(base_url + "/api/tags"));
    if (!answer) {
        // An answer whose body could not be read is read as an empty body.
        if (answer.error().after_head) return ollama_models_from_tags("");
        return fail(fmt::format("ollama is not reachable at {} — start Ollama first ({})",
                                http::displayable_url(base_url), answer.error().text));
    }
    // Converted once, before the status check, because the refusal sentence and the parser both
    // take this text.
    const std::string body = utf8_lossy(answer->body);
    if (!answer->success()) return fail(refused_request_text("ollama", answer->status, body, kOllamaAdvice));
    return ollama_models_from_tags(body);
}

}  // namespace lumarro::providers
