#pragma once
// Reading the story bible: the request of the story-bible command, the
// prompt of one reading call (the whole narration, or one range of it), and
// the call-and-read step that every bible request goes through, which
// counts the requests and the tokens of the run and tells the caller when
// to send fewer scenes at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "direction/request.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct BibleRequest {
    std::string provider;
    std::string model;
    std::vector<std::string> scenes;  // the narration of every scene
    std::string look;                 // fixed by the image style; empty: the model proposes one
    bool characters = false;
    std::vector<CastMember> cast;
};

Result<BibleRequest> read_json(const json::Value& v, json::Tag<BibleRequest>);

// The requests and tokens of one run, every phase counted.
struct BibleTally {
    uint32_t calls = 0;
    providers::LlmUsage usage;
};

// What one bible request gave: the answer's object, "send less", or the
// failure (with whether it stops the work: a spent key or a failure no
// retry mends).
struct BibleAnswer {
    std::optional<json::Out> object;
    bool too_large = false;
    std::optional<providers::LlmError> failure;
};

std::string_view bible_reading_system();
// The user message reading scenes [first, end); `whole` when that is the
// whole narration in one call.
std::string bible_schema_prompt(const BibleRequest& request, size_t first, size_t end, bool whole);

// Up to three attempts at 0.4, then 0.2. Too large: a refusal for size or an
// answer cut off at the budget. Three unreadable answers fail with "The
// story bible could not be read from the model's answer."
BibleAnswer parse_bible_answer(providers::ChatClient& chat, std::string_view provider, std::string_view model,
                               const std::string& system, const std::string& user, uint32_t max_tokens,
                               BibleTally& tally);

}  // namespace lumarro::direction
