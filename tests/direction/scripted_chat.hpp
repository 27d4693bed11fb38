#pragma once
// A chat client scripted in process for the director's tests: every exchange
// is recorded and answered by a function of the request, and the number of
// exchanges in flight at once is tracked. Also answer builders that plan each
// scene a batch message lists.

#include <atomic>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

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

    providers::LlmResult<providers::ChatReply> chat(std::string_view provider, std::string_view model,
                                                    const std::vector<providers::ChatMessage>& messages,
                                                    float temperature, uint32_t max_tokens) override {
        ChatCall call{std::string(provider), std::string(model), messages.at(0).content, messages.at(1).content,
                      temperature, max_tokens};
        {
            std::lock_guard lock(m_);
            calls_.push_back(call);
        }
        int now = ++in_flight_;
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

// The 0-based positions of the scene lines of a batch message ("7. [2.0s, ...").
inline std::vector<size_t> batch_positions(const std::string& user) {
    std::vector<size_t> out;
    static const std::regex line(R"(^(\d+)\. \[\d+\.\ds, needs )", std::regex::multiline);
    for (auto it = std::sregex_iterator(user.begin(), user.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoul((*it)[1].str()) - 1);
    return out;
}

// An answer that gives each listed scene one ai-image shot "scene N".
inline std::string plan_each(const std::string& user, const std::string& footage = "ai-image") {
    std::string scenes;
    for (size_t p : batch_positions(user)) {
        if (!scenes.empty()) scenes += ",";
        scenes += R"({"shots":[{"from":0,"footage":")" + footage + R"(","visual":"scene )" + std::to_string(p + 1) +
                  R"("}]})";
    }
    return R"({"scenes":[)" + scenes + "]}";
}

inline providers::LlmResult<providers::ChatReply> reply(std::string content, providers::LlmUsage usage = {10, 2, 5}) {
    return providers::ChatReply{std::move(content), usage, false};
}

inline providers::LlmResult<providers::ChatReply> refusal(std::string message, bool exhausted = false,
                                                          bool too_large = false, bool fatal = false) {
    return std::unexpected(providers::LlmError{std::move(message), exhausted, too_large, fatal});
}

}  // namespace lumarro::testing
