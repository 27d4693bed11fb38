#pragma once
// A vision model behind an OpenAI-style chat-completions route: it counts the
// image parts of the request's user message and answers every picture with
// one thing, "ship", at a fixed top-first box (or the left-first one a
// left-first model gives), as a fenced JSON block.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "json/value.hpp"

namespace lumarro::fakes {

// The image parts of a chat request body, in order (their data URLs).
inline std::vector<std::string> image_urls(const Received& r) {
    std::vector<std::string> out;
    auto body = nlohmann::json::parse(r.body, nullptr, false);
    if (body.is_discarded()) return out;
    for (const auto& part : body["messages"][0]["content"])
        if (part.is_object() && part.value("type", std::string()) == "image_url")
            out.push_back(part["image_url"]["url"].get<std::string>());
    return out;
}

inline Reply vision_reply(const Received& r, const std::string& box = "[100,200,500,600]") {
    std::string pictures;
    for (size_t k = 0; k < image_urls(r).size(); ++k)
        pictures += std::string(k ? "," : "") + R"({"n":)" + std::to_string(k) +
                    R"(,"things":[{"label":" ship ","box_2d":)" + box + "}]}";
    json::Out answer = {
        {"choices",
         {{{"message", {{"role", "assistant"}, {"content", "```json\n{\"pictures\":[" + pictures + "]}\n```"}}},
           {"finish_reason", "stop"}}}},
        {"usage", {{"prompt_tokens", 50}, {"completion_tokens", 9}}}};
    return Reply::json(200, answer.dump());
}

}  // namespace lumarro::fakes
