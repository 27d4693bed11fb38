#pragma once
// The attempts of a writer that needs one answer from the model: the same two
// messages are sent up to three times, at a higher temperature first and a
// lower one after. A spent key or a failure that no retry can mend ends the
// attempts at once; another failure is tried again and ends them only on the
// third attempt; an answer cut off at the budget, one that does not read as
// JSON and one the caller's reader cannot use each use up an attempt.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct AttemptPlan {
    std::string_view provider;
    std::string_view model;
    float first_temperature = 0;
    float later_temperature = 0;
    uint32_t budget = 0;
};

// Runs the attempts. The reader gets the JSON value cut out of each usable
// answer and answers none when it cannot use it. The result is the first
// value read, none after three unusable answers, or the failure that ended
// the attempts (one that stops the work, or the third attempt's).
template <class T>
std::expected<std::optional<T>, providers::LlmError> ask_up_to_three_times(
    providers::ChatClient& chat, const AttemptPlan& plan, const std::vector<providers::ChatMessage>& messages,
    const std::function<std::optional<T>(const json::Value&)>& read) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const float temperature = attempt == 1 ? plan.first_temperature : plan.later_temperature;
        auto reply = chat.chat(plan.provider, plan.model, messages, temperature, plan.budget);
        if (!reply) {
            if (reply.error().stops_work() || attempt == 3) return std::unexpected(std::move(reply.error()));
            continue;
        }
        if (reply->truncated) continue;
        auto value = json::parse(providers::extract_json_object(reply->content));
        if (!value) continue;
        if (auto read_value = read(*value)) return read_value;
    }
    return std::optional<T>();
}

// The non-blank string elements of a JSON array, trimmed, in order; other
// elements are skipped.
inline std::vector<std::string> json_text_list(const json::Value& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& element : array.as_array())
        if (auto text = providers::json_trimmed_text(element)) out.push_back(std::move(*text));
    return out;
}

// The system and user messages, in that order.
inline std::vector<providers::ChatMessage> system_and_user(std::string system, std::string user) {
    return {{"system", std::move(system)}, {"user", std::move(user)}};
}

}  // namespace lumarro::direction
