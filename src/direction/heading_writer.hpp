#pragma once
// The heading writer: the words of an on-screen heading shown over one
// picture (the heading, optionally a label over it and a line under it),
// each copied from the scene's narration and within its slot's word limit;
// up to three different choices, best first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct HeadingSlot {
    std::string label;
    uint32_t maxWords = 0;
};

struct HeadingRequest {
    std::string provider;
    std::string model;
    std::string style;
    std::string styleHint;
    HeadingSlot text;
    std::optional<HeadingSlot> kicker;
    std::optional<HeadingSlot> sub;
    std::string shotWords;
    std::string narration;
    std::string before;
    std::string after;
    std::vector<std::string> avoid;
};

Result<HeadingSlot> read_json(const json::Value& v, json::Tag<HeadingSlot>);
Result<HeadingRequest> read_json(const json::Value& v, json::Tag<HeadingRequest>);

std::vector<providers::ChatMessage> heading_messages(const HeadingRequest& request);
// [{"text", "kicker"?, "sub"?}], at most three.
Result<json::Out> write_heading(const HeadingRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
