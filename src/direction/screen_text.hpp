#pragma once
// Screen text conversion: the lines a video shows on screen (captions, or
// headings, labels and notes) translated into another language, or written
// in Latin letters without translating, one converted line per line sent.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct ScreenTextRequest {
    std::string provider;
    std::string model;
    std::string mode;    // "roman": Latin letters; anything else: translate
    std::string target;  // the language to translate into
    std::string kind;    // "captions", or headings and labels
    std::vector<std::string> items;
};

Result<ScreenTextRequest> read_json(const json::Value& v, json::Tag<ScreenTextRequest>);

// The answer budget: 8 per line plus 2 per character plus 200, within 400..8000.
uint32_t screen_text_budget(const std::vector<std::string>& items);
std::vector<providers::ChatMessage> screen_text_messages(const ScreenTextRequest& request);

// One entry per line, in order: the converted text or null.
Result<json::Out> convert_screen_text(const ScreenTextRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
