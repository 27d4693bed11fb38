/*
 * Sends one audio file to a transcription service and turns the answer into trimmed text and words
 * timed in milliseconds. transcription_provider picks the service, and transcribe_file builds a
 * request in the form that service takes, sends it, and hands a successful body to
 * parse_transcription. The sending loop ends only by returning: refused connections get a few
 * tries, busy answers are waited out against a running total, and other refusals fail at once. No
 * state outlives a call.
 */
#include "providers/transcribe/transcribe.hpp"

#include <fmt/format.h>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/ratelimit.hpp"
#include "providers/service_text.hpp"
#include "providers/stock/hit.hpp"

namespace lumarro::transcribe {

namespace {

using Kind = TranscriptionProvider::Kind;

// Tries of a service whose connection is refused.
constexpr uint32_t kConnectTries = 3;
// What a user can do about a transcript that did not come.
constexpr std::string_view kTranscriptAdvice = "try again in a few minutes, or choose another transcription service.";
using nlohmann::json;

std::string trimmed(std::string_view s) { return std::string(trim_unicode(s)); }

// Negative times become 0, and the rest round to the nearest millisecond: 1.2346 s gives 1235.
// std::max returns its first argument when a comparison with NaN is false, so NaN gets through to
// the check below. Values from 2^64 up, infinity included, are capped because converting them to
// uint64_t would be undefined.
uint64_t seconds_to_ms(double seconds) {
    double ms = std::round(std::max(seconds, 0.0) * 1000.0);
    if (std::isnan(ms)) return 0;
    if (ms >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(ms);
}

// One word object; `punctuated` also takes "punctuated_word" before "word".
std::optional<WordTiming> read_word(const json& w, bool punctuated) {
    // An entry without usable text is dropped, while one without usable times is kept. A missing
    // start counts as 0 and a missing end as the start, so {"word": "hi", "start": 1.5} becomes
    // "hi" from 1500 to 1500.
    if (!w.is_object()) return std::nullopt;
    const char* key = punctuated && w.contains("punctuated_word") ? "punctuated_word" : "word";
    auto it = w.find(key);
    if (it == w.end() || !it->is_string()) return std::nullopt;
    std::string word = trimmed(it->get_ref<const std::string&>());
    if (word.empty()) return std::nullopt;
    double start = 0;
    if (auto s = w.find("start"); s != w.end() && s->is_number()) start = s->get<double>();
    double end = start;
    if (auto e = w.find("end"); e != w.end() && e->is_number()) end = e->get<double>();
    return WordTiming{word, seconds_to_ms(start), seconds_to_ms(end)};
}

// Appends to `out` rather than replacing it, so the words of several segments can be gathered by
// repeated calls. Bad entries are skipped without failing the rest.
void read_words(const json& array, bool punctuated, std::vector<WordTiming>& out) {
    if (!array.is_array()) return;
    for (const json& w : array)
        if (auto word = read_word(w, punctuated)) out.push_back(std::move(*word));
}

// Null for a missing key and for a value that is not an object, so callers need no type check
// first. The pointer leads into `object` and holds only while that document lives unchanged.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

Result<http::Request> build_request(const TranscriptionProvider& p, const std::string& key, const std::string& bytes,
                                    const std::optional<std::string>& language) {
    // Deepgram takes its options in the query and the raw audio as the body. Model and language
    // are encoded because they become part of the address. Without a language the service is asked
    // to detect it.
    if (p.kind == Kind::Deepgram) {
        std::string url =
            p.endpoint + "?model=" + stock::encode_query_value(p.model) + "&smart_format=true&punctuate=true";
        url += language ? "&language=" + stock::encode_query_value(*language) : "&detect_language=true";
        http::Request r = http::Request::post(url);
        r.headers.push_back({"Authorization", "Token " + key, true});
        http::with_header(r, "Content-Type", "audio/mpeg");
        r.body = bytes;
        return r;
    }
    // The other services take a multipart form. Word timestamps need both the verbose_json format
    // and the "word" granularity, and parse_transcription reads its "words" from that answer. The
    // language part is left out when none is given.
    http::Request r = http::Request::post(p.endpoint);
    http::with_bearer(r, key);
    std::vector<http::MultipartPart> parts = {
        {"file", bytes, "audio.mp3", "audio/mpeg"},
        {"model", p.model, "", ""},
        {"response_format", "verbose_json", "", ""},
        {"timestamp_granularities[]", "word", "", ""},
    };
    if (language) parts.push_back({"language", *language, "", ""});
    http::with_multipart(r, std::move(parts));
    return r;
}

}  // namespace

// Both Deepgram keys give the same name, endpoint and credential key and differ only in the model,
// so messages and stored keys are shared between them.
Result<TranscriptionProvider> transcription_provider(std::string_view key) {
    if (key == "groq")
        return TranscriptionProvider{"groq", endpoints::base("groq") + "/audio/transcriptions", "whisper-large-v3",
                                     "GROQ_API_KEY", Kind::OpenAiStyle};
    if (key == "openai")
        return TranscriptionProvider{"openai", endpoints::base("openai") + "/audio/transcriptions", "whisper-1",
                                     "OPENAI_API_KEY", Kind::OpenAiStyle};
    if (key == "deepgram" || key == "deepgram-nova2")
        return TranscriptionProvider{"deepgram", endpoints::base("deepgram") + "/v1/listen",
                                     key == "deepgram" ? "nova-3" : "nova-2", "DEEPGRAM_API_KEY", Kind::Deepgram};
    return fail(fmt::format("unknown transcription provider: {}", key));
}

// Fails only when the body is not JSON. Valid JSON of another shape gives an empty Transcription
// and counts as success, so a caller must be ready for empty text and no words.
Result<Transcription> parse_transcription(Kind kind, std::string_view body) {
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception& e) {
        return fail(fmt::format("unexpected transcription response: {}", e.what()));
    }
    Transcription out;
    if (kind == Kind::Deepgram) {
        // at() throws when any step of the path is absent, for instance when there are no
        // channels. The catch leaves `alt` null, and the answer is then read as an empty
        // transcript.
        const json* alt = nullptr;
        try {
            alt = &doc.at(json::json_pointer("/results/channels/0/alternatives/0"));
        } catch (const json::exception&) {
        }
        if (!alt || !alt->is_object()) return out;
        if (const json* t = member(*alt, "transcript"); t && t->is_string()) out.text = trimmed(t->get<std::string>());
        if (const json* w = member(*alt, "words")) read_words(*w, true, out.words);
        return out;
    }
    if (!doc.is_object()) return out;
    const json* segments = member(doc, "segments");
    // The whole text wins when it is there, even if it is empty. Only without it are the segment
    // texts joined, each trimmed and parted by one space: " Hello" and " world " give "Hello
    // world".
    if (const json* t = member(doc, "text"); t && t->is_string()) {
        out.text = trimmed(t->get<std::string>());
    } else if (segments && segments->is_array()) {
        for (const json& s : *segments) {
            const json* t2 = member(s, "text");
            if (!t2 || !t2->is_string()) continue;
            std::string piece = trimmed(t2->get<std::string>());
            if (piece.empty()) continue;
            if (!out.text.empty()) out.text += ' ';
            out.text += piece;
        }
    }
    if (const json* w = member(doc, "words")) read_words(*w, false, out.words);
    // Segment words are read only when the top level gave none, so an answer carrying both does
    // not list its words twice.
    if (out.words.empty() && segments && segments->is_array())
        for (const json& s : *segments)
            if (const json* w = member(s, "words")) read_words(*w, false, out.words);
    return out;
}

// Status 402 gets its own sentence because waiting does not help an empty account. The start of
// the service's answer goes to the log, and the returned sentence leaves it out.
std::string deepgram_error_text(uint16_t status, std::string_view body) {
    if (status != 402) return providers::refused_request_text("deepgram", status, body, kTranscriptAdvice);
    providers::log_service_detail("deepgram", fmt::format("no credit left: {}", http::first_chars(body, 300)));
    return "Deepgram: the account is out of credit.";
}

Result<Transcription> transcribe_file(std::chrono::seconds timeout, const TranscriptionProvider& provider,
                                      const std::string& key, const std::filesystem::path& audio,
                                      const std::optional<std::string>& language) {
    // The file is read once, before the loop, and every try sends these same bytes.
    auto bytes = platform::read_file_bytes(audio);
    if (!bytes) return fail(fmt::format("failed to read audio {}: {}", path_text(audio), bytes.error().message()));
    http::ClientOptions options;
    options.timeout = timeout;  // no product User-Agent on these requests
    http::Client client = LUM_TRY(http::Client::build(options));

    const std::string service = providers::service_label(provider.name);
    // Waits within the shared budget, each reported to the interface first.
    auto wait_again = [&](providers::Seconds wait, providers::Seconds& total, uint32_t attempt) {
        // The report carries the wait that the budget grants, which may differ from the one asked
        // for, and the number of the coming try. The return value tells the loop whether to send
        // again.
        if (auto granted = providers::granted_wait(wait, total))
            providers::report_service_wait({service, attempt + 1, granted->count(), "busy"});
        return providers::wait_before_retry(wait, total);
    };
    // `waited` is the running total for busy waits and is named in the final message. `attempt`
    // counts every send, whatever the reason for the repeat.
    providers::Seconds waited{0};
    for (uint32_t attempt = 1;; ++attempt) {
        // The request is built anew for each try, from the same key, bytes and language.
        http::Request request = LUM_TRY(build_request(provider, key, *bytes, language));
        request.answer_cap = http::kLargeAnswerCap;  // word timings of a long recording
        auto answer = client.send(request);
        if (!answer) {
            const http::Error& e = answer.error();
            // A request that could not be put together would fail the same way again, so it is not
            // repeated.
            if (e.kind == http::ErrorKind::Builder) return fail(providers::request_failure_text(provider.name, e));
            // An answer over its cap comes back the same however often it is asked for.
            if (e.kind == http::ErrorKind::TooLarge) {
                providers::log_service_detail(provider.name, e.text);
                return fail(
                    providers::oversized_answer_text(provider.name, "a transcript", request.answer_cap,
                                                     "try a shorter recording, or another transcription service."));
            }
            // A refused connection is not waited out like a busy service.
            if (e.kind == http::ErrorKind::Connect) {
                // With three tries, refusals on sends 1 and 2 are followed by a growing delay and
                // a refusal on send 3 ends the call. These delays are not added to `waited`.
                if (attempt < kConnectTries) {
                    auto wait = http::retry_backoff_delay(attempt);
                    providers::report_service_wait(
                        {service, attempt + 1, std::chrono::duration<double>(wait).count(), "unreachable"});
                    clock().sleep_for(wait);
                    continue;
                }
                return fail(providers::request_failure_text(provider.name, e));
            }
            // Other transport failures are treated like a busy service: five seconds each, until
            // the budget refuses.
            if (wait_again(providers::Seconds(5), waited, attempt)) continue;
            return fail(providers::failed_exchange_text(provider.name, e, "a transcript", request.answer_cap,
                                                        kTranscriptAdvice));
        }
        const http::Response& r = *answer;
        // The JSON parser rejects malformed UTF-8, so the body is repaired first. The same text
        // then serves the error messages below.
        std::string body = utf8_lossy(r.body);
        if (r.success()) {
            // A successful status with an unreadable body is not asked for again; the reader's
            // error and the body go into the message.
            auto read = parse_transcription(provider.kind, body);
            if (read) return read;
            return fail(
                providers::unusable_answer_text(provider.name, "a transcript", kTranscriptAdvice, read.error(), body));
        }
        // Timeouts, rate limits and server errors may pass, so they are retried. Anything else,
        // such as 401, falls through to the refusals below.
        if (r.status == 408 || r.status == 429 || (r.status >= 500 && r.status <= 599)) {
            providers::Headers headers;
            for (const auto& h : r.headers) headers.emplace_back(h.name, h.value);
            // The service's own hint decides the wait when it gives one, otherwise five seconds: a
            // 503 without a hint asks for 5. The hint is kept for the message once the budget is
            // used up.
            auto hint = providers::retry_wait_hint(headers, body);
            if (wait_again(hint.value_or(providers::Seconds(5)), waited, attempt)) continue;
            return fail(providers::retry_exhausted_message(provider.name, static_cast<uint16_t>(r.status), hint,
                                                           static_cast<uint64_t>(waited.count())));
        }
        if (provider.kind == Kind::Deepgram) return fail(deepgram_error_text(static_cast<uint16_t>(r.status), body));
        return fail(providers::refused_request_text(provider.name, r.status, body, kTranscriptAdvice));
    }
}

}  // namespace lumarro::transcribe
