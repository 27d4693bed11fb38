#pragma once
// What every stock source search shares: the hit record handed to the
// interface, the arguments of one source's search, the text rules (search
// text, query and path encoding), the lenient readers of answer fields, one
// search request with its per-source error sentences, the per-item lookups
// and the small task helper that runs source searches and lookups side by side.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.hpp"
#include "core/runtime.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"

namespace lumarro::stock {

struct StockHit {
    std::string id;
    std::string kind;    // "image" or "video"
    std::string source;  // set by the fan-out
    std::string thumb_url;
    std::string full_url;
    uint32_t width = 0;
    uint32_t height = 0;
    float duration = 0;
    std::string attribution;
    std::string license;
    std::string source_url;
    std::string tags;
};
// Every field, in the interface's order; a duration that is not finite is null.
json::Out to_json(const StockHit& hit);

using Hits = Result<std::vector<StockHit>>;

// One source's search as the fan-out starts it.
struct SearchArgs {
    std::string key;  // empty for sources without a key
    std::string query;
    std::string kind;    // exactly "video" for clips, anything else for pictures
    std::string aspect;  // "16:9" or "9:16"
    uint32_t per_page = 12;
    uint32_t page = 1;
    // Polled while a request runs; true abandons it.
    std::function<bool()> stopped;

    bool video() const { return kind == "video"; }
    bool landscape() const { return aspect == "16:9"; }
};

// The pieces joined with one space, cut to at most 500 bytes without splitting
// a character, then trimmed.
std::string search_text(std::initializer_list<std::string_view> pieces);

// Query values: ASCII letters, digits and "-._~" kept, space as "+", every
// other byte as "%XX".
std::string encode_query_value(std::string_view text);
// URL path pieces: ASCII letters, digits and "-./_~" kept, every other byte as "%XX".
std::string encode_path(std::string_view text);

// `n` limited to 1..max (0 counts as 1).
uint32_t clamp_count(uint32_t n, uint32_t max);

// Answer field readers. A text counts only when it is a JSON string.
std::optional<std::string> text_of(const json::Value& object, std::string_view key);
std::string text_or(const json::Value& object, std::string_view key, std::string_view fallback = "");
// A non-negative JSON integer that fits 32 bits, else 0.
uint32_t dimension_of(const json::Value& object, std::string_view key);
// Any JSON number as a 32-bit float, else 0.
float number_of(const json::Value& object, std::string_view key);
// The decimal text of a non-negative JSON integer.
std::optional<std::string> id_of(const json::Value& object, std::string_view key);
// The string elements of an array joined with one space (empty for no array).
std::string joined_strings(const json::Value* array);
// The member when it is an array (or object), else nullptr.
const json::Value* array_of(const json::Value& object, std::string_view key);
const json::Value* object_of(const json::Value& object, std::string_view key);

// What the failure sentences of one source's search request say.
struct SourceTexts {
    std::string_view source;        // the source's id in the table of sources, whose label names it
    bool daily_limit_note = false;  // Openverse: a 429 is its daily limit
};

// One search request: GET with a 30-second client, the body read as UTF-8
// (invalid sequences replaced), the status checked before the body is parsed
// as JSON. A failure is one sentence naming the source by its label and
// saying what to do; what went wrong goes to the log.
Result<json::Value> fetch_json(const std::string& url, const std::vector<http::Header>& headers,
                               const SourceTexts& texts, const std::function<bool()>& stopped);

// One per-item lookup: GET with a 20-second client, a 2xx status and a JSON
// body, or nothing.
std::optional<json::Value> lookup_json(const std::string& url);

// Runs a job on the runtime's pool for blocking work and answers its future; a
// job that throws leaves the exception in the future.
template <class F>
auto start_task(F f) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    auto future = task->get_future();
    blocking_pool().post([task] { (*task)(); });
    return future;
}

// Starts one lookup per candidate at once, then waits for them in candidate
// order; candidates whose lookup answered nothing (or failed), and those that
// `build` turns down, are dropped.
template <class Candidate, class Lookup, class Build>
std::vector<StockHit> hits_from_lookups(const std::vector<Candidate>& candidates, Lookup lookup, Build build) {
    using Answer = std::invoke_result_t<Lookup, const Candidate&>;
    // Each lookup gets a thread of its own rather than a pool slot: the search
    // waiting here holds a pool slot itself, and many searches at once must
    // never leave their lookups queued behind them.
    std::vector<std::future<Answer>> pending;
    pending.reserve(candidates.size());
    for (const auto& c : candidates) {
        try {
            pending.push_back(std::async(std::launch::async, [lookup, c] { return lookup(c); }));
        } catch (const std::system_error&) {
            pending.emplace_back();  // no thread: this candidate is dropped
        }
    }
    std::vector<StockHit> hits;
    for (size_t i = 0; i < candidates.size(); ++i) {
        Answer answer;
        try {
            if (!pending[i].valid()) continue;
            answer = pending[i].get();
        } catch (...) {
            continue;
        }
        if (!answer) continue;
        if (std::optional<StockHit> hit = build(candidates[i], *answer)) hits.push_back(std::move(*hit));
    }
    return hits;
}

}  // namespace lumarro::stock
