#pragma once
// The hook writer: the opening words that slam onto the screen over the
// first picture, in one of eleven hook styles (those the interface allows),
// quoted from the opening narration. The answer is read leniently: parts
// cut to fixed lengths, an allowed style in place of an unusable one, the
// last beat as the punch when the punch is missing.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct HookRequest {
    std::string provider;
    std::string model;
    std::string narration;
    std::vector<std::string> styles;  // empty: every style
    std::string aspect;
};

Result<HookRequest> read_json(const json::Value& v, json::Tag<HookRequest>);

std::vector<providers::ChatMessage> hook_messages(const HookRequest& request);
// {"style", "lead", "punch", "sub"?, "beats"?}, or null.
Result<json::Out> write_hook(const HookRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
