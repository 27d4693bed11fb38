/*
 * Turns the answers of the sources into parsed JSON, reads their loosely typed fields, and writes
 * finished hits out as JSON. A search request goes through fetch_json, which stops at the first
 * failure and returns one sentence for the user; a per-item lookup goes through lookup_json, which
 * drops the reason and returns nothing. The field readers then work on the parsed value and
 * replace a missing or wrongly typed member with a default, so one odd field does not fail a whole
 * search. The functions keep no state between calls.
 */
#include "providers/stock/hit.hpp"

#include <fmt/format.h>
#include <cmath>
#include <limits>

#include "core/utf8.hpp"
#include "providers/service_text.hpp"
#include "providers/stock/sources.hpp"

namespace lumarro::stock {

namespace {

constexpr size_t kSearchTextBytes = 500;

// Written as plain range checks so the result does not depend on the C locale; bytes from 0x80 up
// match none of them and get escaped.
bool plain_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works on single bytes, so a character of several bytes yields several escapes: "é" is C3 A9 in
// UTF-8 and becomes "%C3%A9".
void append_escape(std::string& out, unsigned char c) { out += fmt::format("%{:02X}", c); }

// What a search asks for, and what a user can do when it fails.
constexpr std::string_view kResults = "a list of results";
constexpr std::string_view kSearchAdvice = "try again in a few minutes.";
constexpr std::string_view kRefusedSearchAdvice = "try again later, or pick another source.";

// The sentence of a search the source refused with `status`.
std::string search_refusal(std::string_view name, const StockSourceSpec* row, const SourceTexts& texts, long status,
                           std::string_view body) {
    // Without daily_limit_note a 429 takes the general path below. The first part of the body goes
    // to the log here, while the sentence for the user is fixed text.
    if (status == 429 && texts.daily_limit_note) {
        providers::log_service_detail(name, fmt::format("daily limit: {}", http::first_chars(body, 300)));
        return fmt::format(
            "{} has reached its daily limit of searches \u2014 it resets tomorrow; until then, pick another source.",
            name);
    }
    // `row` is null when the source id is not in the table; the last argument is then false.
    return providers::refused_request_text(name, status, body, kRefusedSearchAdvice, row && row->key_name);
}

}  // namespace

json::Out to_json(const StockHit& hit) {
    json::Out o = json::Out::object();
    o["id"] = hit.id;
    o["kind"] = hit.kind;
    o["source"] = hit.source;
    o["thumbUrl"] = hit.thumb_url;
    o["fullUrl"] = hit.full_url;
    o["width"] = hit.width;
    o["height"] = hit.height;
    // JSON has no notation for NaN or infinity, so such a duration is written as null and the key
    // stays present.
    if (std::isfinite(hit.duration))
        o["duration"] = hit.duration;
    else
        o["duration"] = nullptr;
    o["attribution"] = hit.attribution;
    o["license"] = hit.license;
    o["sourceUrl"] = hit.source_url;
    o["tags"] = hit.tags;
    return o;
}

std::string search_text(std::initializer_list<std::string_view> pieces) {
    std::string joined;
    bool first = true;
    for (auto p : pieces) {
        // A flag rather than a test for empty text: an empty piece still gets its separator, so
        // "a", "" and "b" give two spaces between the letters. Spaces at the outer ends go in the
        // final trim.
        if (!first) joined += ' ';
        joined += p;
        first = false;
    }
    if (joined.size() > kSearchTextBytes) {
        // joined[cut] is the first byte to be dropped. If a two-byte character sits at 499 and
        // 500, byte 500 is a continuation byte, so the cut moves to 499 and the whole character
        // goes.
        size_t cut = kSearchTextBytes;
        // Step back over continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(joined[cut]) & 0xC0) == 0x80) --cut;
        joined.resize(cut);
    }
    // Trimming comes after the cut because the cut can leave a space at the end.
    return std::string(trim_unicode(joined));
}

std::string encode_query_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // A literal "+" is not in the kept set, so it becomes "%2B" and cannot be mistaken for an
        // encoded space: "a+b c" gives "a%2Bb+c".
        if (plain_ascii(c))
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            append_escape(out, c);
    }
    return out;
}

std::string encode_path(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // A space becomes "%20" here, since "+" stands for itself in a path. "%" is escaped as
        // well, so the text must not be encoded yet: "%20" would turn into "%2520".
        if (plain_ascii(c) || c == '/')
            out += static_cast<char>(c);
        else
            append_escape(out, c);
    }
    return out;
}

uint32_t clamp_count(uint32_t n, uint32_t max) { return n == 0 ? 1 : std::min(n, max); }

std::optional<std::string> text_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->as_string();
}

// The fallback covers a missing or non-string member only; an empty string in the answer is
// returned as it is.
std::string text_or(const json::Value& object, std::string_view key, std::string_view fallback) {
    auto t = text_of(object, key);
    return t ? *t : std::string(fallback);
}

uint32_t dimension_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v || v->kind() != json::Kind::Uint) return 0;
    uint64_t n = v->as_uint();
    // Too large a number counts as unknown instead of wrapping: 4294967297 would otherwise become
    // a width of 1.
    return n > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(n);
}

float number_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v || !v->is_number()) return 0;
    return static_cast<float>(v->as_number());
}

std::optional<std::string> id_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v || v->kind() != json::Kind::Uint) return std::nullopt;
    return std::to_string(v->as_uint());
}

// Accepts null so that the result of find() can be passed straight in. Elements that are not
// strings are skipped, and the rest still count.
std::string joined_strings(const json::Value* array) {
    std::string out;
    if (!array || !array->is_array()) return out;
    for (const auto& v : array->as_array()) {
        if (!v.is_string()) continue;
        if (!out.empty()) out += ' ';
        out += v.as_string();
    }
    return out;
}

// The result points into `object`, so it must not be used after that value is gone.
const json::Value* array_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    return v && v->is_array() ? v : nullptr;
}

const json::Value* object_of(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    return v && v->is_object() ? v : nullptr;
}

Result<json::Value> fetch_json(const std::string& url, const std::vector<http::Header>& headers,
                               const SourceTexts& texts, const std::function<bool()>& stopped) {
    http::Client client = LUM_TRY(http::http_client(30));
    http::Request request = http::Request::get(url);
    for (const auto& h : headers) {
        // Comparing the count before and after shows whether a header was added. Without it the
        // flag could land on the preceding header, or back() could be called on an empty list.
        size_t before = request.headers.size();
        http::with_header(request, h.name, h.value);
        // A refused value adds nothing and marks the request failed instead.
        if (request.headers.size() > before) request.headers.back().sensitive = h.sensitive;
    }
    request.cancelled = stopped;
    request.answer_cap = http::kLargeAnswerCap;
    const StockSourceSpec* row = stock_source(texts.source);
    const std::string_view name = row ? row->label : texts.source;
    auto answer = client.send(request);
    if (!answer)
        return fail(providers::failed_exchange_text(name, answer.error(), kResults, request.answer_cap, kSearchAdvice));
    // Decoded before the status check because the refusal sentence and the log use the body too.
    // The status then comes before parsing, so an error page that is not JSON is reported as a
    // refusal and not as an unusable answer.
    std::string body = utf8_lossy(answer->body);
    if (!answer->success()) return fail(search_refusal(name, row, texts, answer->status, body));
    auto parsed = json::parse(body);
    if (!parsed) return fail(providers::unusable_answer_text(name, kResults, kSearchAdvice, parsed.error(), body));
    return std::move(*parsed);
}

// Takes no stop callback, so stopping the search does not cut short a lookup that is already
// running.
std::optional<json::Value> lookup_json(const std::string& url) {
    auto client = http::http_client(20);
    if (!client) return std::nullopt;
    http::Request request = http::Request::get(url);
    request.answer_cap = http::kLargeAnswerCap;  // an item's whole file list
    auto answer = client->send(request);
    if (!answer || !answer->success()) return std::nullopt;
    auto parsed = json::parse(utf8_lossy(answer->body));
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

}  // namespace lumarro::stock
