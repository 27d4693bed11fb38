// ai33's voice catalogue, engine by engine and page by page under one time
// budget, and the cloning of a voice from a sample.
#include <fmt/format.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::speech {

namespace {

// Shared by all engines of one ai33_voices call. It is checked between requests and does not
// interrupt one, so a page asked for shortly before the deadline can still finish after it.
constexpr std::chrono::seconds kBudget{150};
constexpr uint32_t kFirstPageSize = 100;
// Smallest page size that may still be halved. From 100 the sizes run 100, 50, 25; at 25 a failing
// page is given up.
constexpr uint32_t kSmallestHalvedSize = 26;
// Counts rounds of the page loop, including those lost to a halving, but not the repeated attempts
// inside a round. At 100 items a page this allows up to 20000 items.
constexpr uint32_t kRequestsPerEngine = 200;
constexpr int kAttempts = 3;
constexpr std::chrono::seconds kAttemptPause{1};
constexpr int kPageTimeout = 60;
// What a user can do when a clone's request fails.
constexpr std::string_view kCloneAdvice = "try again in a few minutes.";

struct EngineRow {
    std::string_view provider;
    std::vector<std::string_view> engines;
};

// The order of the engines is the order of the voices in the result, and it also decides which
// failure is reported when no engine delivers.
const std::vector<EngineRow>& engine_table() {
    static const std::vector<EngineRow> rows = {
        {.provider = "ai33", .engines = {"elevenlabs", "minimax", "fishaudio", "edge", "kokoro", "vbee"}},
        {.provider = "ai33clone", .engines = {"clone"}},
    };
    return rows;
}

std::string_view engine_label(std::string_view engine) {
    static const std::pair<std::string_view, std::string_view> labels[] = {{"edge", "Edge"},
                                                                           {"vbee", "Vbee"},
                                                                           {"kokoro", "Kokoro"},
                                                                           {"minimax", "MiniMax"},
                                                                           {"fishaudio", "Fish Audio"},
                                                                           {"elevenlabs", "ElevenLabs"}};
    for (auto [id, label] : labels)
        if (id == engine) return label;
    // Reached by the "clone" engine, and by any engine added to the table above without a label
    // here.
    return "cloned";
}

// A partly read catalogue is returned as a success, so what cut it short shows up only here, on
// stderr.
void diagnostic(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// `retryable` steers two decisions: page_with_attempts asks again for the same page, and
// list_engine then tries a smaller page size. When false, both are skipped.
struct PageFailure {
    std::string text;
    bool retryable = false;
};

std::string_view reason_phrase(long status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        default:
            return "";
    }
}

// Asks for one page a single time and sorts the outcome: a JSON value, or a failure marked as
// worth repeating or not.
std::expected<json::Value, PageFailure> page_once(std::string_view engine, std::string_view key, uint32_t page,
                                                  uint32_t size) {
    auto client = http::http_client(kPageTimeout);
    if (!client) return std::unexpected(PageFailure{client.error(), false});
    auto request = http::Request::get(
        fmt::format("{}/v3/voices?provider={}&page={}&page_size={}", endpoints::base("ai33"), engine, page, size));
    http::with_secret_header(request, "xi-api-key", key);
    // Raised for voice pages. A page that still exceeds the cap fails as retryable, which lets the
    // halving in list_engine bring it under the limit.
    request.answer_cap = http::kLargeAnswerCap;
    auto answer = client->send(request);
    if (!answer)
        return std::unexpected(PageFailure{voice_list_failure("ai33", answer.error(), request.answer_cap), true});
    if (!answer->success()) {
        long s = answer->status;
        // A 429 or a 5xx may pass, so it is retried; a refusal such as 401 would only repeat
        // itself and ends the engine at once.
        return std::unexpected(
            PageFailure{refused_voice_list("ai33", s, answer->body), s == 429 || (s >= 500 && s <= 599)});
    }
    // A body of nothing but whitespace is caught before the JSON parser, so that the detail names
    // the page and status, for example "page 3 came back empty (200 OK)". A status without a known
    // phrase shows the number alone.
    if (answer->body.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        std::string phrase(reason_phrase(answer->status));
        return std::unexpected(
            PageFailure{unusable_voice_list("ai33",
                                            fmt::format("{} voices: page {} came back empty ({}{}{})", engine, page,
                                                        answer->status, phrase.empty() ? "" : " ", phrase),
                                            answer->body),
                        true});
    }
    auto parsed = json::parse(answer->body);
    if (!parsed)
        return std::unexpected(PageFailure{
            unusable_voice_list("ai33", fmt::format("{} voices: {}", engine, parsed.error()), answer->body), true});
    return std::move(*parsed);
}

std::expected<json::Value, PageFailure> page_with_attempts(std::string_view engine, std::string_view key, uint32_t page,
                                                           uint32_t size, Clock::time_point deadline) {
    PageFailure last;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (attempt > 1) {
            // Tested only from the second attempt on: the first is always made, so `last` holds a
            // real failure whenever the loop is left.
            if (clock().now() >= deadline) break;
            clock().sleep_for(kAttemptPause);
        }
        auto answer = page_once(engine, key, page, size);
        if (answer) return answer;
        last = std::move(answer.error());
        if (!last.retryable) return std::unexpected(std::move(last));
    }
    // Only retryable failures get this far, which tells list_engine that a smaller page is worth
    // trying.
    return std::unexpected(std::move(last));
}

// Reads one catalogue entry leniently: only a missing or empty id drops it. "voice_name" is
// consulted only when there is no "name" at all; a name that is empty or not text falls back to
// the id. The engine's label stands in the locale, followed by the language when given, as in
// "Fish Audio · English".
std::optional<VoiceInfo> ai33_voice(const json::Value& item, std::string_view engine) {
    if (!item.is_object()) return std::nullopt;
    const json::Value* id_value = item.find("voice_id");
    if (!id_value) id_value = item.find("id");
    std::optional<std::string> id = id_value ? http::json_scalar_text(*id_value) : std::nullopt;
    if (!id || id->empty()) return std::nullopt;
    const json::Value* name = item.find("name");
    if (!name) name = item.find("voice_name");
    std::string friendly = name && name->is_string() && !name->as_string().empty() ? name->as_string() : *id;
    const json::Value* gender = item.find("gender");
    const json::Value* language = item.find("language");
    std::string locale(engine_label(engine));
    if (language && language->is_string() && !language->as_string().empty())
        locale = fmt::format("{} \u00b7 {}", locale, language->as_string());
    return VoiceInfo{http::ai33_voice_id(*id, engine), gender && gender->is_string() ? gender->as_string() : "",
                     std::move(locale), std::move(friendly)};
}

// Collects an engine's voices page by page. Once at least one voice is held, a failure or the
// deadline ends the list early but still returns it; an error comes back only while the list is
// empty.
Result<std::vector<VoiceInfo>> list_engine(std::string_view engine, std::string_view key, Clock::time_point deadline) {
    std::vector<VoiceInfo> voices;
    uint64_t count = 0;
    uint32_t size = kFirstPageSize;
    for (uint32_t requests = 0; requests < kRequestsPerEngine; ++requests) {
        if (clock().now() >= deadline) {
            if (voices.empty()) return fail(fmt::format("ai33 {} voices: gave up after {}s", engine, kBudget.count()));
            diagnostic(fmt::format("ai33 voices: {} out of time at {}", engine, count));
            return voices;
        }
        // The page number is derived from the items already received, so it stays right when the
        // size changes. After 200 items at size 100 the next page is 3; if that fails and the size
        // drops to 50, page 5 starts at the same item.
        uint32_t page = static_cast<uint32_t>(count / size + 1);
        auto answer = page_with_attempts(engine, key, page, size, deadline);
        if (!answer) {
            // The attempts for this page are used up, so the same stretch of the catalogue is
            // asked for again in smaller pieces. `count` is untouched, hence nothing is skipped or
            // read twice.
            if (answer.error().retryable && size >= kSmallestHalvedSize) {
                size /= 2;
                continue;
            }
            if (voices.empty()) return fail(answer.error().text);
            diagnostic(fmt::format("ai33 voices: {} stopped at {}: {}", engine, count, answer.error().text));
            return voices;
        }
        const json::Value* data = answer->is_object() ? answer->find("data") : nullptr;
        size_t items = 0;
        if (data && data->is_array()) {
            items = data->as_array().size();
            for (const json::Value& item : data->as_array())
                if (auto v = ai33_voice(item, engine)) voices.push_back(std::move(*v));
        }
        // Adds the entries the service sent, not the voices kept: its paging also counts those
        // that ai33_voice turned away.
        count += items;
        const json::Value* pagination = answer->is_object() ? answer->find("pagination") : nullptr;
        const json::Value* more = pagination && pagination->is_object() ? pagination->find("has_more") : nullptr;
        // Goes on only when the service says there is more and the page was full. With size 100, a
        // page of 99 items ends the list even if "has_more" is true, because the next page number
        // relies on full pages. This also stops the loop on an empty page.
        if (!(more && more->is_bool() && more->as_bool() && items >= size)) return voices;
    }
    return voices;
}

}  // namespace

Result<std::vector<VoiceInfo>> ai33_voices(std::string_view provider, std::string_view key) {
    // Fixed once before the first engine: time spent on one engine is missing for those after it.
    const auto deadline = clock().now() + kBudget;
    std::vector<VoiceInfo> all;
    std::vector<std::string> failures;
    for (const auto& row : engine_table()) {
        // A provider that matches no row leaves both lists empty and ends in "ai33 returned no
        // voices".
        if (row.provider != provider) continue;
        for (std::string_view engine : row.engines) {
            if (clock().now() >= deadline) {
                diagnostic(fmt::format("ai33 voices: out of time before {}", engine));
                break;
            }
            auto listed = list_engine(engine, key, deadline);
            if (!listed) {
                diagnostic(fmt::format("ai33 voices: {} skipped: {}", engine, listed.error()));
                failures.push_back(std::move(listed).error());
                // One failing engine does not spoil the others; its error is kept in case none of
                // them yields a voice.
                continue;
            }
            // Sorted within the engine, before joining the common list, so voices stay grouped by
            // engine. The stable sort keeps the service's order among equal names.
            std::stable_sort(listed->begin(), listed->end(),
                             [](const VoiceInfo& a, const VoiceInfo& b) { return a.friendly < b.friendly; });
            auto repeated = std::unique(listed->begin(), listed->end(), [](const VoiceInfo& a, const VoiceInfo& b) {
                return a.short_name == b.short_name;
            });
            listed->erase(repeated, listed->end());
            all.insert(all.end(), listed->begin(), listed->end());
        }
    }
    if (!all.empty()) return all;
    // The first failure, in table order, speaks for all; the others have gone to stderr.
    if (!failures.empty()) return fail(failures.front());
    return fail("ai33 returned no voices");
}

// ---- cloning ------------------------------------------------------------------

std::string_view ai33_sample_type(std::string_view file_name) {
    size_t dot = file_name.rfind('.');
    // Without a dot the whole name is taken as the extension: "take.wav" and a bare "wav" both
    // give audio/wav.
    std::string ext(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    static const std::pair<std::string_view, std::string_view> types[] = {
        {"wav", "audio/wav"},   {"m4a", "audio/mp4"},   {"mp4", "audio/mp4"},
        {"aac", "audio/aac"},   {"ogg", "audio/ogg"},   {"oga", "audio/ogg"},
        {"opus", "audio/opus"}, {"flac", "audio/flac"}, {"webm", "audio/webm"}};
    for (auto [e, type] : types)
        if (e == ext) return type;
    // Covers mp3 as well as every extension not in the table.
    return "audio/mpeg";
}

Result<VoiceInfo> ai33_clone_create(std::string_view key, std::string_view name, const std::string& audio_path) {
    std::string voice_name(trim_unicode(name));
    if (voice_name.empty()) return fail("give the cloned voice a name");
    auto sample = read_voice_sample(audio_path, kAi33SampleLimit);
    // Size is handled before the general read error because it has its own sentence, with the size
    // in units of 1048576 bytes: 12582912 bytes read "12.0MB".
    if (!sample && sample.error().too_large)
        return fail(fmt::format("sample is {:.1f}MB \u2014 ai33 accepts at most 10MB",
                                static_cast<double>(sample.error().size) / 1048576.0));
    if (!sample) return fail(fmt::format("could not read {}: {}", audio_path, sample.error().io_error));
    std::string file_name = std::filesystem::path(audio_path).filename().string();
    if (file_name.empty()) file_name = "sample.mp3";
    std::string type(ai33_sample_type(file_name));

    http::Client client = LUM_TRY(http::http_client(300));
    auto request = http::Request::post(endpoints::base("ai33") + "/v3/text-to-speech/voice-clone");
    http::with_secret_header(request, "xi-api-key", key);
    http::with_multipart(request, {http::MultipartPart{"voice_name", voice_name, {}, {}},
                                   http::MultipartPart{"audio_file", std::move(*sample), file_name, type}});
    // Sent once, without the attempts used for the listing: repeating a POST whose answer was lost
    // could create a second voice.
    auto answer = client.send(request);
    // Failures before the head, and answers over the cap, end here. An answer that broke off later
    // goes on with an empty body and is judged by the JSON parse below.
    if (!answer && (!answer.error().after_head || answer.error().kind == http::ErrorKind::TooLarge))
        return fail(providers::failed_exchange_text("ai33", answer.error(), "a cloned voice", request.answer_cap,
                                                    kCloneAdvice));
    std::string body = answer ? answer->body : std::string();
    if (answer && !answer->success())
        return fail(providers::refused_request_text("ai33", answer->status, body, kCloneAdvice));
    auto parsed = json::parse(body);
    if (!parsed)
        return fail(providers::unusable_answer_text("ai33", "a cloned voice", kCloneAdvice, parsed.error(), body));
    const json::Value* success = parsed->is_object() ? parsed->find("success") : nullptr;
    if (!success || !success->is_bool() || !success->as_bool())
        return fail(fmt::format("ai33 rejected the clone: {}", body));
    const json::Value* data = parsed->find("data");
    const json::Value* id = data && data->is_object() ? data->find("voice_id") : nullptr;
    std::optional<std::string> voice_id = id ? http::json_scalar_text(*id) : std::nullopt;
    if (!voice_id || voice_id->empty()) return fail("ai33 cloned the voice but returned no id");
    // Built with the same "clone" prefix as list_engine uses for that engine, so a new voice
    // carries the same form of id as in a later listing.
    return VoiceInfo{http::ai33_voice_id(*voice_id, "clone"), "", "cloned", voice_name};
}

Status ai33_clone_delete(std::string_view key, std::string_view voice_id) {
    std::string_view id = trim_unicode(voice_id);
    // Takes off the prefix the app puts before a clone's id, so "clone_abc" is deleted as "abc".
    // An id without it is used as it stands. The emptiness test has to follow, since "clone_"
    // alone leaves nothing to name.
    if (id.starts_with("clone_")) id.remove_prefix(6);
    if (id.empty()) return fail("no cloned voice to delete");
    http::Client client = LUM_TRY(http::http_client(30));
    // The id is one path segment: escaped, so that no id can reach another path.
    auto request = http::Request::make("DELETE", fmt::format("{}/v3/text-to-speech/voice-clone/{}",
                                                             endpoints::base("ai33"), http::encode_path_segment(id)));
    http::with_secret_header(request, "xi-api-key", key);
    auto answer = client.send(request);
    if (!answer && (!answer.error().after_head || answer.error().kind == http::ErrorKind::TooLarge))
        return fail(
            providers::failed_exchange_text("ai33", answer.error(), "an answer", request.answer_cap, kCloneAdvice));
    if (answer && !answer->success())
        return fail(providers::refused_request_text("ai33", answer->status, answer->body, kCloneAdvice));
    return {};
}

}  // namespace lumarro::speech
