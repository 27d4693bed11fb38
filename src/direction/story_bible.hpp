#pragma once
// What the planning prompts take from a story bible and from the project's
// cast: the location and character ids of a bible (given as JSON text), and
// the block of recurring characters.

#include <optional>
#include <string>
#include <vector>

#include "direction/request.hpp"

namespace lumarro::direction {

struct BibleIds {
    std::vector<std::string> locations;   // "L1", "L2", ...
    std::vector<std::string> characters;  // "C1", "C2", ...
};

// The trimmed, non-empty string `id`s of the objects in the bible's
// "locations" and "characters" arrays, in order; empty lists for no bible, a
// text that is not a JSON object, or a list that is missing or no array.
BibleIds bible_id_lists(const std::optional<std::string>& bible);

// "Recurring characters:" with one line per named member and how to use them,
// ending with a blank line; the empty text when no member has a name.
std::string cast_block(const std::vector<CastMember>& cast);

}  // namespace lumarro::direction
