#pragma once
// The scene director's system message: the editor's brief that every
// direction request sends ahead of its scene list. A fixed opening, then the
// rules the request calls for: the footage types and how each one's "visual"
// is written, shots placed on numbered words, charts, maps, timelines and
// stick-figure scenes, the editor's marked scenes, camera motion,
// transitions, text cards, the cartoon host, the video's look, the layout of
// people in generated pictures, the recurring characters and the pacing. The
// same request always gives the same text.

#include <cstddef>
#include <string>
#include <string_view>

#include "direction/request.hpp"

namespace lumarro::direction {

// The fixed opening of the brief (1803 bytes), also the opening of other
// prompts that plan shots.
std::string_view director_brief();

// Pieces of the brief that other writers reuse: the rule that keeps an
// invented narrator out of generated pictures, the form of a stock search
// query, and the form of a text card's words.
std::string_view narrator_rule();
std::string_view stock_query_rule();
std::string_view card_text_rule();

// The whole system message for a request whose story bible holds this many
// location and character ids.
std::string direct_rules_prompt(const DirectRequest& request, size_t locations, size_t characters);

}  // namespace lumarro::direction
