#pragma once
// The visual prompt writer: one visual for every narration line of a script
// (a picture description, a stock search query or a text card's words, by
// footage mode), asked for in batches of 20 lines, each shown the three lines
// before it. A batch that keeps failing is halved; a line the model leaves
// without a visual takes its own narration. Only a spent key, or a failure
// that no retry can mend, stops the work.

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "direction/request.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct GenerateVisualsRequest {
    std::string provider;
    std::string model;
    std::string sourceMode;
    std::vector<std::string> narrations;
    std::vector<CastMember> cast;
    std::optional<std::string> bible;
};

Result<GenerateVisualsRequest> read_json(const json::Value& v, json::Tag<GenerateVisualsRequest>);

// The messages of the batch of `count` lines from `start` (0-based) of the trimmed, non-blank lines.
std::vector<providers::ChatMessage> visuals_messages(const GenerateVisualsRequest& request,
                                                     const std::vector<std::string>& lines, size_t start, size_t count);
// [{"narration", "visualPrompt"}] for every non-blank line.
Result<json::Out> generate_visuals(const GenerateVisualsRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
