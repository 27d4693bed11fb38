#pragma once
// A model that plans whatever a director's batch message asks for: the
// positions of the scene lines of a batch message, an answer that gives each
// of them one shot "scene N", and that answer as an OpenAI-style
// chat-completions reply of a loopback fake (answers chosen by the request's
// content, so they do not depend on the order requests arrive in).

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_server.hpp"
#include "json/value.hpp"

namespace lumarro::fakes {

// The 0-based positions of the scene lines of a batch message ("7. [2.0s, ...").
inline std::vector<size_t> batch_positions(const std::string& user) {
    std::vector<size_t> out;
    static const std::regex line(R"(^(\d+)\. \[\d+\.\ds, needs )", std::regex::multiline);
    for (auto it = std::sregex_iterator(user.begin(), user.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoul((*it)[1].str()) - 1);
    return out;
}

// An answer that gives each listed scene one shot "scene N".
inline std::string plan_each(const std::string& user, const std::string& footage = "ai-image") {
    std::string scenes;
    for (size_t p : batch_positions(user)) {
        if (!scenes.empty()) scenes += ",";
        scenes += R"({"shots":[{"from":0,"footage":")" + footage + R"(","visual":"scene )" + std::to_string(p + 1) +
                  R"("}]})";
    }
    return R"({"scenes":[)" + scenes + "]}";
}

// The chat-completions reply to a director's request, with these headers.
inline Reply director_reply(const Received& r, std::vector<std::pair<std::string, std::string>> headers = {}) {
    auto body = json::parse(r.body);
    std::string user = body ? json::to_json(*body)["messages"][1]["content"].get<std::string>() : "";
    json::Out answer = {
        {"choices", {{{"message", {{"role", "assistant"}, {"content", plan_each(user)}}}, {"finish_reason", "stop"}}}},
        {"usage", {{"prompt_tokens", 100}, {"completion_tokens", 20}}}};
    Reply reply = Reply::json(200, answer.dump());
    reply.headers = std::move(headers);
    return reply;
}

}  // namespace lumarro::fakes
