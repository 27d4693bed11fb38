#pragma once
// Shot revision: new pictures for shots whose picture the video already
// shows elsewhere. All shots go to the model in one request that reuses the
// director's brief; each gets a new visual (a short search query for stock
// footage, one sentence otherwise), optionally placed in one of the story
// bible's locations, or null when none could be had.

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "direction/request.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct ReviseItem {
    std::string footage;
    std::string words;
    std::string narration;
    std::vector<std::string> avoid;
};

struct ReviseRequest {
    std::string provider;
    std::string model;
    std::string imageStyle;
    std::optional<std::string> bible;
    std::vector<CastMember> cast;
    std::vector<ReviseItem> items;
};

Result<ReviseItem> read_json(const json::Value& v, json::Tag<ReviseItem>);
Result<ReviseRequest> read_json(const json::Value& v, json::Tag<ReviseRequest>);

// The two messages of a revision request.
std::vector<providers::ChatMessage> revision_messages(const ReviseRequest& request);

// One entry per item, in order: {"visualPrompt", "loc"?} or null.
Result<json::Out> revise_shots(const ReviseRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
