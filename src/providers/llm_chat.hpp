#pragma once
// The language-model chat client. Every model request of the application goes
// through it: the OpenAI chat-completions dialect, spoken to OpenAI, Groq,
// Google Gemini (its OpenAI-compatible endpoint), DeepSeek and a local Ollama
// server. It always asks for a JSON-object answer, adapts the token and
// temperature fields to the model family, waits out transient refusals within
// a fixed budget, records the key's rate limits from every answer, and answers
// the text with token usage and a "cut short" flag, or one user sentence with
// flags telling the caller whether to stop or to split its work.
//
// Also the small helpers that callers use on the model's answers
// (extract_json_object, json_trimmed_text) and a Unicode word splitter.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/ratelimit.hpp"

namespace lumarro::providers {

struct ChatMessage {
    std::string role;  // "system", "user"
    std::string content;
};

// One remote provider: its name, chat-completions address and the
// credential-store entry of its key.
struct LlmProvider {
    std::string name;
    std::string endpoint;
    std::string keyName;
};

struct LlmUsage {
    uint32_t promptTokens = 0;
    uint32_t cachedTokens = 0;
    uint32_t completionTokens = 0;
    bool operator==(const LlmUsage&) const = default;
};

struct ChatReply {
    std::string content;
    LlmUsage usage;
    bool truncated = false;  // the provider stopped at the token limit
};

struct LlmError {
    std::string message;     // shown to the user unchanged
    bool exhausted = false;  // no credit left, or refused through the whole wait budget
    bool too_large = false;  // larger than the key's per-minute allowance: make it smaller
    // Sending again cannot help, whatever is sent: an unknown provider, a key
    // that cannot be read, a client that cannot be built, a refused key (401,
    // 403) or an unknown model or address (404). Callers stop at once, as
    // they do for an exhausted key.
    bool fatal = false;

    // The caller's work cannot go on with this provider and key.
    bool stops_work() const { return exhausted || fatal; }
};

template <class T>
using LlmResult = std::expected<T, LlmError>;

// The remote providers, looked up by exact name ("openai", "groq", "gemini",
// "deepseek"); addresses come from the endpoints table.
std::optional<LlmProvider> find_provider(std::string_view name);

// Model families (ASCII case ignored).
bool uses_max_completion_tokens(std::string_view model);
bool is_reasoning_model(std::string_view model);

// The request body (keys byte-sorted): model, response_format, messages and
// the token / temperature / reasoning fields of the model's family.
nlohmann::json chat_request_body(std::string_view model, const std::vector<nlohmann::json>& messages, float temperature,
                                 uint32_t max_tokens);

// Reads a successful answer strictly; the failure is the reader's own text
// ("missing field `choices`"), or "no content" for an answer without a first
// choice's text. The exchange words it for the user.
Result<ChatReply> parse_chat_answer(std::string_view body);

// One exchange: attempts, waits and refusal handling.
LlmResult<ChatReply> chat_completion(const std::vector<nlohmann::json>& messages, const std::string& address,
                                     std::string_view provider, std::string_view model,
                                     const std::optional<std::string>& key, float temperature, uint32_t max_tokens);

LlmResult<ChatReply> chat_with_messages(const std::string& address, std::string_view provider, std::string_view model,
                                        const std::vector<ChatMessage>& messages, const std::optional<std::string>& key,
                                        float temperature, uint32_t max_tokens);

// Resolves the provider ("ollama" or a remote one) and its key, then chats.
LlmResult<ChatReply> llm_chat_provider(std::string_view provider, std::string_view model,
                                       const std::vector<ChatMessage>& messages, float temperature,
                                       uint32_t max_tokens);

// The chat client as the commands that plan with a model reach it: one
// exchange per call, safe to call from several threads at once. Tests put a
// scripted client in its place.
class ChatClient {
public:
    virtual ~ChatClient() = default;
    virtual LlmResult<ChatReply> chat(std::string_view provider, std::string_view model,
                                      const std::vector<ChatMessage>& messages, float temperature,
                                      uint32_t max_tokens) = 0;
};

// The client that sends every exchange through llm_chat_provider.
std::shared_ptr<ChatClient> provider_chat_client();

// The answer text and its truncated flag.
LlmResult<std::pair<std::string, bool>> llm_chat(std::string_view provider, std::string_view model,
                                                 const std::vector<ChatMessage>& messages, float temperature,
                                                 uint32_t max_tokens);

// "llm {provider} {model}: {s} s, try {n}, status {code}, waited {s} s[, {in} in / {out} out tokens]".
std::string trace_line(std::string_view provider, std::string_view model, Seconds elapsed, uint32_t attempt,
                       uint16_t status, Seconds waited, const std::optional<LlmUsage>& usage);
// Logs a trace line, and writes it to standard error when LUMARRO_TRACE is "1".
void trace_llm_call(std::string_view provider, std::string_view model, std::chrono::steady_clock::time_point start,
                    uint32_t attempt, uint16_t status, Seconds waited, const std::optional<LlmUsage>& usage);

// The JSON object in a model's answer: code fences dropped, then the text from
// the first "{" through the last "}" (the trimmed text when there is none).
std::string extract_json_object(std::string_view text);
// A JSON string without surrounding white space; none for other values and
// for a string of white space only.
std::optional<std::string> json_trimmed_text(const json::Value& value);
// The text split at runs of Unicode white space.
std::vector<std::string> split_words(std::string_view text);
// At most 300 bytes (cut on a character boundary), followed by "…" when cut.
std::string body_snippet(std::string_view text);

}  // namespace lumarro::providers
