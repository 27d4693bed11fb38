/*
 * Sends chat requests to language-model services and turns their answers, refusals and broken
 * connections into results a caller can act on. llm_chat and the shared ChatClient both go through
 * llm_chat_provider, which settles the address and the key; chat_with_messages then builds the
 * JSON messages, and chat_completion runs the loop of sending, waiting and judging. The count of
 * tries and the time waited live in that loop, so one call does not use up the patience of
 * another. The helpers at the end tidy the text of replies and refusals.
 */
#include "providers/llm_chat.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "json/read.hpp"
#include "keychain/keys.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/ollama.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"

namespace lumarro::providers {

namespace {

constexpr std::string_view kLlmChatLog = "lumarro_lib::providers";

// The wait after a failed send or a refusal that names no wait of its own.
constexpr Seconds kDefaultWait{5};

// Whole-request time-out of a chat request.
constexpr std::chrono::seconds kChatTimeout{90};

// Tries of a service whose connection is refused.
constexpr uint32_t kConnectTries = 3;

// What a user can do about an answer the app cannot use.
constexpr std::string_view kModelAdvice = "try again, or pick another model in Settings.";

// wait_before_retry, with the granted wait reported to the interface first.
bool wait_reported(std::string_view provider, uint32_t attempt, Seconds wait, Seconds& waited) {
    // granted_wait sees the same values as the real wait below, so the interface is told the time
    // that will be granted, not the time asked for. When nothing is granted, nothing is reported.
    // The number sent is that of the coming try: after try 1 it is 2.
    if (auto granted = granted_wait(wait, waited))
        report_service_wait({service_label(provider), attempt + 1, granted->count(), "busy"});
    return wait_before_retry(wait, waited);
}

// Changes A to Z only and ignores the locale. Bytes of 0x80 and above pass unchanged, so UTF-8
// text stays intact.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

bool trace_to_stderr() {
    const char* v = std::getenv("LUMARRO_TRACE");
    // Only the exact value "1" turns tracing on; an unset variable gives a null pointer, which is
    // tested first.
    return v && std::string_view(v) == "1";
}

// Writes a provider line to the log and, when tracing, to standard error.
void provider_line(const std::string& line) {
    log::info(kLlmChatLog, "{}", line);
    if (trace_to_stderr()) {
        std::fputs((line + "\n").c_str(), stderr);
        std::fflush(stderr);
    }
}

// The length of a Unicode white-space character at the front of s, or 0.
size_t space_at(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if ((b(0) >= 0x09 && b(0) <= 0x0D) || b(0) == 0x20) return 1;
    // U+0085 and U+00A0, the white space that takes two bytes in UTF-8.
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    // The characters tested from here on take three bytes each, so a shorter rest cannot hold one
    // and must not be indexed.
    if (s.size() < 3) return 0;
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    // U+2000 to U+200A, U+2028, U+2029 and U+202F. The zero-width space U+200B lies just outside
    // the range and does not separate words.
    if (b(0) == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;
    // U+205F here and U+3000 below.
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    return 0;
}

}  // namespace

// ---- answer shapes ----------------------------------------------------------

namespace wire {

struct ApiPromptDetails {
    std::optional<uint32_t> cached_tokens;
};
struct ApiUsage {
    // The counts fall back to 0 when the service leaves them out, so a sparse usage block does not
    // spoil a good reply.
    uint32_t prompt_tokens = 0;
    uint32_t completion_tokens = 0;
    std::optional<ApiPromptDetails> prompt_tokens_details;
};
struct ApiMessage {
    // Optional, so that a message without text can still be read; parse_chat_answer then refuses
    // it with "no content".
    std::optional<std::string> content;
};
struct ApiChoice {
    ApiMessage message;
    std::optional<std::string> finish_reason;
};
struct ApiResponse {
    // The one field an answer must have. An empty list passes the reader and is refused later, by
    // parse_chat_answer.
    std::vector<ApiChoice> choices;
    std::optional<ApiUsage> usage;
};

// Readers of the answer shapes (found by argument-dependent lookup).
Result<ApiPromptDetails> read_json(const json::Value& v, json::Tag<ApiPromptDetails>) {
    ApiPromptDetails out;
    json::Record r(v, "ApiPromptDetails");
    r.optional("cached_tokens", out.cached_tokens);
    // The field calls return the record for chaining, so a failure shows only in finish(); it has
    // to be checked before the value is returned, here and in the readers below.
    LUM_CHECK(r.finish());
    return out;
}
Result<ApiUsage> read_json(const json::Value& v, json::Tag<ApiUsage>) {
    ApiUsage out;
    json::Record r(v, "ApiUsage");
    r.with_default("prompt_tokens", out.prompt_tokens, 0u)
        .with_default("completion_tokens", out.completion_tokens, 0u)
        .optional("prompt_tokens_details", out.prompt_tokens_details);
    LUM_CHECK(r.finish());
    return out;
}
Result<ApiMessage> read_json(const json::Value& v, json::Tag<ApiMessage>) {
    ApiMessage out;
    json::Record r(v, "ApiMessage");
    r.optional("content", out.content);
    LUM_CHECK(r.finish());
    return out;
}
Result<ApiChoice> read_json(const json::Value& v, json::Tag<ApiChoice>) {
    ApiChoice out;
    json::Record r(v, "ApiChoice");
    r.required("message", out.message).optional("finish_reason", out.finish_reason);
    LUM_CHECK(r.finish());
    return out;
}
Result<ApiResponse> read_json(const json::Value& v, json::Tag<ApiResponse>) {
    ApiResponse out;
    json::Record r(v, "ApiResponse");
    r.required("choices", out.choices).optional("usage", out.usage);
    LUM_CHECK(r.finish());
    return out;
}

}  // namespace wire

using wire::ApiChoice;
using wire::ApiResponse;

// ---- providers and model families --------------------------------------------

namespace {

// The remote providers; each one's base address is the row of the same name
// in the endpoints table, below which all of them answer "/chat/completions".
struct ProviderRow {
    std::string_view name;
    std::string_view keyName;
};

// "ollama" has no row: llm_chat_provider handles it before it looks here. The second column is the
// name under which the key is stored.
constexpr ProviderRow kProviders[] = {
    {"openai", "OPENAI_API_KEY"},
    {"groq", "GROQ_API_KEY"},
    {"gemini", "GEMINI_API_KEY"},
    {"deepseek", "DEEPSEEK_API_KEY"},
};

}  // namespace

// The name has to match exactly, case included. The result owns its strings, so it does not depend
// on the table or on the caller's text.
std::optional<LlmProvider> find_provider(std::string_view name) {
    for (const auto& row : kProviders)
        if (row.name == name)
            return LlmProvider{std::string(row.name), endpoints::base(row.name) + "/chat/completions",
                               std::string(row.keyName)};
    return std::nullopt;
}

bool uses_max_completion_tokens(std::string_view model) {
    std::string m = lower_ascii(model);
    // These are prefixes: "o3-mini" matches, while a name with something in front, such as
    // "openai/o3", does not.
    for (std::string_view p : {"gpt-5", "gpt-6", "o1", "o3", "o4"})
        if (m.starts_with(p)) return true;
    return false;
}

bool is_reasoning_model(std::string_view model) {
    std::string m = lower_ascii(model);
    // Searched anywhere in the name, because these models are often listed with an owner in front,
    // as in "qwen/qwen3-32b". The families in the return below have to stand at the start.
    for (std::string_view p : {"gpt-oss", "qwen3", "deepseek-r1"})
        if (m.find(p) != std::string::npos) return true;
    return m.starts_with("gemini") || m.starts_with("deepseek") || uses_max_completion_tokens(model);
}

nlohmann::json chat_request_body(std::string_view model, const std::vector<nlohmann::json>& messages, float temperature,
                                 uint32_t max_tokens) {
    bool reasoning = is_reasoning_model(model);
    // The reasoning models think before they answer: they get room for it.
    uint64_t allowance = static_cast<uint64_t>(max_tokens) + (reasoning ? 1024 : 0);
    nlohmann::json body = nlohmann::json::object();
    body["model"] = std::string(model);
    body["response_format"] = {{"type", "json_object"}};
    body["messages"] = messages;
    // The two families differ in more than the name of the budget: this one is sent no
    // temperature. A max_tokens of 500 becomes 1524 under "max_completion_tokens" for "gpt-5", and
    // stays 500 under "max_tokens" for "gpt-4o".
    if (uses_max_completion_tokens(model)) {
        body["max_completion_tokens"] = allowance;
    } else {
        double t = static_cast<double>(temperature);
        // JSON can express neither NaN nor infinity, so such a temperature is sent as null.
        body["temperature"] = std::isfinite(t) ? nlohmann::json(t) : nlohmann::json(nullptr);
        body["max_tokens"] = allowance;
    }
    if (reasoning) {
        std::string m = lower_ascii(model);
        // "deepseek-chat" gets "none" and "gemini-2.5-flash" gets "low". The 1024 extra tokens
        // were added for both.
        body["reasoning_effort"] = (m.find("qwen3") != std::string::npos || m.starts_with("deepseek")) ? "none" : "low";
    }
    return body;
}

Result<ChatReply> parse_chat_answer(std::string_view body) {
    auto value = json::parse(body);
    if (!value) return fail(value.error());
    auto answer = json::read<ApiResponse>(*value);
    if (!answer) return fail(answer.error());
    // The order matters: front() is undefined on an empty list. A content that is present but
    // empty is accepted as a reply.
    if (answer->choices.empty() || !answer->choices.front().message.content) return fail("no content");
    const ApiChoice& first = answer->choices.front();
    ChatReply reply;
    reply.content = *first.message.content;
    // "length" means that the token budget ran out in mid-answer. The text is still returned, and
    // the flag leaves it to the caller what to do with half a reply.
    reply.truncated = first.finish_reason && *first.finish_reason == "length";
    // Without a usage block the reply keeps its default counts; that is not an error.
    if (answer->usage) {
        reply.usage.promptTokens = answer->usage->prompt_tokens;
        reply.usage.completionTokens = answer->usage->completion_tokens;
        if (answer->usage->prompt_tokens_details)
            reply.usage.cachedTokens = answer->usage->prompt_tokens_details->cached_tokens.value_or(0);
    }
    return reply;
}

// ---- trace lines ---------------------------------------------------------------

std::string trace_line(std::string_view provider, std::string_view model, Seconds elapsed, uint32_t attempt,
                       uint16_t status, Seconds waited, const std::optional<LlmUsage>& usage) {
    // The token part carries its own leading comma, so a line without usage simply ends after the
    // waited time. With 10 and 5 tokens the line ends in "waited 0.0 s, 10 in / 5 out tokens".
    std::string tokens =
        usage ? fmt::format(", {} in / {} out tokens", usage->promptTokens, usage->completionTokens) : "";
    return fmt::format("llm {} {}: {:.1f} s, try {}, status {}, waited {:.1f} s{}", provider, model, elapsed.count(),
                       attempt, status, waited.count(), tokens);
}

void trace_llm_call(std::string_view provider, std::string_view model, std::chrono::steady_clock::time_point start,
                    uint32_t attempt, uint16_t status, Seconds waited, const std::optional<LlmUsage>& usage) {
    // Measured from the start of the whole call, so it includes the earlier tries and the waits
    // between them.
    Seconds elapsed = clock().now() - start;
    provider_line(trace_line(provider, model, elapsed, attempt, status, waited, usage));
}

// ---- the exchange ----------------------------------------------------------------

namespace {

// Compared with the lower-cased answer, so an entry with a capital letter would never match.
const std::vector<std::string_view> kNoCreditMarkers = {
    "insufficient_quota",          "credit_balance_exhausted", "no credits remaining", "billing_hard_limit",
    "exceeded your current quota", "insufficient balance",     "run out of balance",
};

bool retryable_status(long status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

// Refusals that no later request of the same key and model can escape: the
// key is refused, or the model or address does not exist.
bool fatal_status(long status) { return status == 401 || status == 403 || status == 404; }

}  // namespace

// One turn of the loop is one try: a turn either waits and continues, or returns. The three flags
// after an error's text tell the caller how to react. The first marks spent credit or used-up
// waiting time, the second a request too large for the plan, and the third a failure that asking
// again will not cure, such as a refused key. An error without flags concerns this request alone.
LlmResult<ChatReply> chat_completion(const std::vector<nlohmann::json>& messages, const std::string& address,
                                     std::string_view provider, std::string_view model,
                                     const std::optional<std::string>& key, float temperature, uint32_t max_tokens) {
    http::ClientOptions options;
    options.timeout = kChatTimeout;
    auto built = http::Client::build(options);
    // The client's own sentence already reads "http client error: {}".
    if (!built) return std::unexpected(LlmError{built.error(), false, false, true});
    http::Client& client = *built;

    // Built once; every attempt sends the same body.
    const json::Out body = chat_request_body(model, messages, temperature, max_tokens);

    // Grows through wait_reported only; the short pauses after a refused connection are not added
    // to it.
    Seconds waited{0};
    const auto start = clock().now();
    uint32_t attempt = 0;

    for (;;) {
        ++attempt;
        http::Request request = http::Request::post(address);
        http::with_json_body(request, body);
        // A service without a key, such as a local Ollama, gets no authorization header.
        if (key) http::with_bearer(request, *key);

        auto sent = client.send(request);
        if (!sent) {
            const http::Error& e = sent.error();
            // The service had begun to answer, so this is neither busy nor unreachable, and the
            // request is not sent again.
            if (e.kind == http::ErrorKind::TooLarge || e.after_head)
                return std::unexpected(
                    LlmError{broken_answer_text(provider, e, "an answer", request.answer_cap, kModelAdvice)});
            // A refused connection is not a busy service: it is tried twice
            // more after short waits, then the caller stops rather than
            // asking again.
            if (e.kind == http::ErrorKind::Connect) {
                // Refusals on tries 1 and 2 are waited out; one on try 3 ends the call.
                if (attempt < kConnectTries) {
                    const auto wait = http::retry_backoff_delay(attempt);
                    report_service_wait({service_label(provider), attempt + 1,
                                         std::chrono::duration<double>(wait).count(), "unreachable"});
                    clock().sleep_for(wait);
                    continue;
                }
                return std::unexpected(LlmError{request_failure_text(provider, e), false, false, true});
            }
            // A request that could not even be built fails the same way on
            // every attempt: waiting would only delay the sentence.
            if (e.kind != http::ErrorKind::Builder && wait_reported(provider, attempt, kDefaultWait, waited)) continue;
            return std::unexpected(LlmError{request_failure_text(provider, e)});
        }

        const long status = sent->status;
        Headers headers;
        headers.reserve(sent->headers.size());
        for (const auto& h : sent->headers) headers.emplace_back(h.name, h.value);
        // Everything below reads this copy, not the raw body, so the searches, the log line and
        // the parser all work on valid UTF-8.
        const std::string text = utf8_lossy(sent->body);

        // Done before the status is judged, so refusals update the stored limits as well. Limits
        // are filed under the key, so a call without one has nothing to store.
        if (key) {
            if (auto limits = key_limits_from_headers(headers, now_unix_secs()))
                save_key_limits(provider, model, *key, *limits);
        }

        // Has to come before the general refusal below, which would report a 413 as final and
        // leave the second flag unset, so the caller would not learn that smaller pieces can help.
        // A 413 without this marker takes the general path.
        if (status == 413 && text.find("rate_limit_exceeded") != std::string::npos) {
            if (key) apply_too_large_correction(provider, model, *key, text);
            auto limit = limit_from_message(text);
            std::string tokens = limit ? fmt::format(" ({} tokens)", *limit) : "";
            return std::unexpected(
                LlmError{fmt::format("This request is larger than your {} plan allows per minute{}. It will be sent in "
                                     "smaller pieces.",
                                     provider_label(provider), tokens),
                         false, true});
        }

        if (status < 200 || status > 299) {
            trace_llm_call(provider, model, start, attempt, static_cast<uint16_t>(status), waited, std::nullopt);
            // The client has hidden an echoed key already.
            const std::string& shown = text;
            std::string collapsed;
            // Joins the words with single spaces, so a body spread over several lines fits on one
            // log line: "a", a line break and "b" become "a b".
            for (const auto& w : split_words(shown)) {
                if (!collapsed.empty()) collapsed += ' ';
                collapsed += w;
            }
            provider_line(fmt::format("llm {} {}: refused: {}", provider, model, body_snippet(collapsed)));

            std::string lowered = lower_ascii(text);
            // Decided before the retry test, because a service may report an empty account with
            // 429, and waiting would not refill it. A 402 needs no marker.
            const bool spent = status == 402 || std::ranges::any_of(kNoCreditMarkers, [&](std::string_view marker) {
                                   return lowered.find(marker) != std::string::npos;
                               });
            if (spent) return std::unexpected(LlmError{no_credit_text(provider, collapsed), true, false});

            if (retryable_status(status)) {
                // The service's own hint wins over the default of 5 s. It is kept for the message
                // as well, which is written once no further wait is granted.
                auto hint = retry_wait_hint(headers, text);
                if (wait_reported(provider, attempt, hint.value_or(kDefaultWait), waited)) continue;
                return std::unexpected(LlmError{retry_exhausted_message(provider, static_cast<uint16_t>(status), hint,
                                                                        static_cast<uint64_t>(waited.count())),
                                                true, false});
            }
            // The last flag is set for 401, 403 and 404. A 400, for example, leaves it unset,
            // since another request to the same model may still succeed.
            return std::unexpected(LlmError{refused_request_text(provider, status, collapsed, kModelAdvice), false,
                                            false, fatal_status(status)});
        }

        // A successful status with an unreadable body is not tried again; the parser's reason goes
        // into the error.
        auto reply = parse_chat_answer(text);
        if (!reply)
            return std::unexpected(
                LlmError{unusable_answer_text(provider, "a model's reply", kModelAdvice, reply.error(), text)});
        trace_llm_call(provider, model, start, attempt, static_cast<uint16_t>(status), waited, reply->usage);
        return std::move(*reply);
    }
}

LlmResult<ChatReply> chat_with_messages(const std::string& address, std::string_view provider, std::string_view model,
                                        const std::vector<ChatMessage>& messages, const std::optional<std::string>& key,
                                        float temperature, uint32_t max_tokens) {
    std::vector<nlohmann::json> values;
    values.reserve(messages.size());
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    for (const auto& m : messages) values.push_back({{"role", m.role}, {"content", m.content}});
    return chat_completion(values, address, provider, model, key, temperature, max_tokens);
}

LlmResult<ChatReply> llm_chat_provider(std::string_view provider, std::string_view model,
                                       const std::vector<ChatMessage>& messages, float temperature,
                                       uint32_t max_tokens) {
    // Handled before the table because its address comes from ollama_base_url and its key may be
    // missing. For the providers in the table a key that cannot be read ends the call before
    // anything is sent.
    if (provider == "ollama") {
        std::string address = ollama_base_url() + "/v1/chat/completions";
        return chat_with_messages(address, "ollama", model, messages, keychain::provider_key("OLLAMA_API_KEY"),
                                  temperature, max_tokens);
    }
    auto row = find_provider(provider);
    if (!row) return std::unexpected(LlmError{fmt::format("unknown LLM provider: {}", provider), false, false, true});
    auto key = keychain::read_secret(row->keyName);
    if (!key) return std::unexpected(LlmError{key.error(), false, false, true});
    return chat_with_messages(row->endpoint, row->name, model, messages, *key, temperature, max_tokens);
}

LlmResult<std::pair<std::string, bool>> llm_chat(std::string_view provider, std::string_view model,
                                                 const std::vector<ChatMessage>& messages, float temperature,
                                                 uint32_t max_tokens) {
    auto reply = llm_chat_provider(provider, model, messages, temperature, max_tokens);
    if (!reply) return std::unexpected(std::move(reply).error());
    // Passes on the text and the truncated flag only; a caller that needs the token counts has to
    // use llm_chat_provider.
    return std::pair<std::string, bool>(std::move(reply->content), reply->truncated);
}

namespace {

class ProviderChatClient final : public ChatClient {
public:
    LlmResult<ChatReply> chat(std::string_view provider, std::string_view model,
                              const std::vector<ChatMessage>& messages, float temperature,
                              uint32_t max_tokens) override {
        return llm_chat_provider(provider, model, messages, temperature, max_tokens);
    }
};

}  // namespace

std::shared_ptr<ChatClient> provider_chat_client() {
    // Created on the first call, which C++ makes safe when several threads arrive at once. The
    // object has no fields, so sharing it among all callers needs no lock.
    static const std::shared_ptr<ChatClient> client = std::make_shared<ProviderChatClient>();
    return client;
}

// ---- answer helpers ----------------------------------------------------------------

std::string extract_json_object(std::string_view text) {
    std::string_view t = trim_unicode(text);
    // The longer fence is tested first: the shorter one matches it too and would leave "json" in
    // front of the text.
    if (t.starts_with("```json"))
        t.remove_prefix(7);
    else if (t.starts_with("```"))
        t.remove_prefix(3);
    while (t.ends_with("```")) t.remove_suffix(3);
    t = trim_unicode(t);
    size_t open = t.find('{');
    size_t close = t.rfind('}');
    // Cuts from the first "{" to the last "}", which drops a sentence before or after the object.
    // Nothing is parsed: two objects in a row come back together with the text between them, and a
    // text without braces comes back trimmed, for the caller's parser to refuse.
    if (open != std::string_view::npos && close != std::string_view::npos && close >= open)
        return std::string(t.substr(open, close - open + 1));
    return std::string(t);
}

std::optional<std::string> json_trimmed_text(const json::Value& value) {
    if (!value.is_string()) return std::nullopt;
    std::string_view t = trim_unicode(value.as_string());
    // A text of nothing but white space counts as missing, just like a value that is not a string.
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        // A run of white space yields no empty words: after each separator start equals i, so a
        // second one in a row adds nothing.
        if (size_t n = space_at(text.substr(i))) {
            if (i > start) words.emplace_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            // Stepping a single byte is enough, even inside a longer character: a UTF-8
            // continuation byte is never the first byte of a separator that space_at knows.
            ++i;
        }
    }
    // The last word has no separator behind it to close it.
    if (i > start) words.emplace_back(text.substr(start, i - start));
    return words;
}

std::string body_snippet(std::string_view text) {
    // Counted in bytes, not characters.
    constexpr size_t kMax = 300;
    if (text.size() <= kMax) return std::string(text);
    // Back off to the start of a character so that none is split.
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The ellipsis comes on top of the limit. If a three-byte character starts at byte 299, the
    // cut moves from 300 back to 299, and the result has 299 + 3 = 302 bytes in UTF-8.
    return std::string(text.substr(0, cut)) + "\u2026";
}

}  // namespace lumarro::providers
