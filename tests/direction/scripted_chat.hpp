/*
 * Lets the director's code run against providers::ChatClient without a network. A test passes in a
 * script; each chat call is copied into a ChatCall, stored in the log, and handed to the script,
 * whose result goes back to the caller. The log is guarded by a mutex and the counters are atomic,
 * so calls may come from several threads at once. The script itself runs without the lock, so it
 * must guard its own state.
 */
#pragma once
// A chat client scripted in process for the director's tests: every exchange
// is recorded and answered by a function of the request, and the number of
// exchanges in flight at once is tracked.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/director_model.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::testing {

struct ChatCall {
    std::string provider;
    std::string model;
    std::string system;
    std::string user;
    float temperature = 0;
    uint32_t max_tokens = 0;
};

class ScriptedChat final : public providers::ChatClient {
public:
    using Script = std::function<providers::LlmResult<providers::ChatReply>(const ChatCall&)>;
    explicit ScriptedChat(Script script) : script_(std::move(script)) {}

    // The first message is taken as the system text and the second as the user text; with fewer
    // than two, at() throws.
    providers::LlmResult<providers::ChatReply> chat(std::string_view provider, std::string_view model,
                                                    const std::vector<providers::ChatMessage>& messages,
                                                    float temperature, uint32_t max_tokens) override {
        ChatCall call{std::string(provider),  std::string(model), messages.at(0).content,
                      messages.at(1).content, temperature,        max_tokens};
        {
            // The lock is released before the script runs, or calls could never overlap.
            std::lock_guard lock(m_);
            calls_.push_back(call);
        }
        int now = ++in_flight_;
        // Raises the peak without a lock. A failed exchange reloads seen, so the loop ends once
        // the stored peak is at least now.
        for (int seen = peak_.load(); now > seen && !peak_.compare_exchange_weak(seen, now);) {
        }
        auto reply = script_(call);
        --in_flight_;
        return reply;
    }

    std::vector<ChatCall> calls() const {
        std::lock_guard lock(m_);
        return calls_;
    }
    size_t count() const { return calls().size(); }
    int peak() const { return peak_.load(); }

private:
    Script script_;
    mutable std::mutex m_;
    std::vector<ChatCall> calls_;
    std::atomic<int> in_flight_{0};
    std::atomic<int> peak_{0};
};

using fakes::batch_positions;
using fakes::plan_each;

inline providers::LlmResult<providers::ChatReply> reply(std::string content, providers::LlmUsage usage = {10, 2, 5}) {
    return providers::ChatReply{std::move(content), usage, false};
}

inline providers::LlmResult<providers::ChatReply> refusal(std::string message, bool exhausted = false,
                                                          bool too_large = false, bool fatal = false) {
    return std::unexpected(providers::LlmError{std::move(message), exhausted, too_large, fatal});
}

}  // namespace lumarro::testing
