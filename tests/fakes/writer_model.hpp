#pragma once
// A model that answers every script-direction request by what its system
// message asks for: the director (scenes or revised shots), the story bible
// (reading, merge, graphics), screen text, the whiteboard brief and plan,
// headings, hooks and visual prompts. Counts it must match are read from the
// user message; the reply is an OpenAI-style chat-completions answer.

#include <regex>
#include <string>

#include "fakes/director_model.hpp"
#include "fakes/fake_server.hpp"
#include "json/value.hpp"

namespace lumarro::fakes {

// The first number after `lead` in the text (0 when there is none).
inline size_t number_after(const std::string& text, const std::string& lead) {
    size_t at = text.find(lead);
    if (at == std::string::npos) return 0;
    return std::stoul(text.substr(at + lead.size()));
}

inline std::string repeated(size_t n, const std::string& element) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + element;
    return "[" + out + "]";
}

inline std::string writer_answer(const std::string& system, const std::string& user) {
    auto starts = [&](std::string_view s) { return system.starts_with(s); };
    if (starts("You are the script supervisor"))
        return R"({"logline":"A war story.","locations":[{"id":"L1","name":"Quay","desc":"stone"}],"scenes":[{"n":1,"role":"opening"}]})";
    if (starts("You merge the parts")) return R"({"logline":"A merged story."})";
    if (system.find("planning its graphics") != std::string::npos)
        return R"({"plan":[{"n":1,"kind":"card","what":"It began"}]})";
    if (starts("You convert the words shown"))
        return R"({"lines":)" + repeated(number_after(user, "Lines (a JSON array of "), "\"converted\"") + "}";
    if (starts("You are the director of a whiteboard explainer video, reading"))
        return R"({"idea":"Water carries trade."})";
    if (starts("You are the director of a professional whiteboard"))
        return R"({"boards":[{"elements":[{"word":0,"kind":"text","text":"1869"}]}]})";
    if (system.find("choosing the words of a heading") != std::string::npos)
        return R"({"headings":[{"text":"The war"}]})";
    if (starts("You write the opening hook")) return R"({"style":"statement","lead":"It","punch":"began"})";
    if (starts("You are a visual director storyboarding"))
        return R"({"visuals":)" + repeated(number_after(user, "For EACH of these "), "\"a quiet harbour at dawn\"") +
               "}";
    if (user.find("These shots show a picture the video already shows") != std::string::npos)
        return R"({"shots":)" +
               repeated(number_after(user, "Return ONLY JSON with exactly "), R"({"visual":"a new view"})") + "}";
    return plan_each(user);
}

// The chat-completions reply to any script-direction request.
inline Reply writer_reply(const Received& r) {
    auto body = json::parse(r.body);
    std::string system, user;
    if (body) {
        auto j = json::to_json(*body);
        system = j["messages"][0]["content"].get<std::string>();
        user = j["messages"][1]["content"].get<std::string>();
    }
    json::Out answer = {
        {"choices",
         {{{"message", {{"role", "assistant"}, {"content", writer_answer(system, user)}}}, {"finish_reason", "stop"}}}},
        {"usage", {{"prompt_tokens", 100}, {"completion_tokens", 20}}}};
    return Reply::json(200, answer.dump());
}

}  // namespace lumarro::fakes
