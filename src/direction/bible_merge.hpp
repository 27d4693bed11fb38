#pragma once
// Joining a story bible read in chunks: one merge request asks the model
// which places and people of different parts are the same and for one
// logline, tone and era; the bible is then assembled from that answer and
// the parts, every place and person renumbered and each part's ids mapped
// onto the new ones. Then the graphics pass: the narration read again in
// windows of 60 scenes, marking the scenes an editor would cut to a chart,
// a map, a timeline or a text card.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "direction/bible_reading.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

// One chunk that was read: scenes [first, end) and the model's object.
struct BiblePart {
    size_t first = 0;
    size_t end = 0;
    json::Out object;
};

// The user message of the merge request for parts in scene order.
std::string merge_prompt(const std::vector<BiblePart>& parts, const BibleRequest& request);
// The budget of the merge request: 480 per part plus 512, within 2000..16000.
uint32_t merge_budget(size_t parts);
// The bible from the parts and the merge answer (none: the parts alone).
json::Out assemble_bible(const std::vector<BiblePart>& parts, const std::optional<json::Out>& merged,
                         const BibleRequest& request);
// Sends the merge request and assembles the bible. Only a failure that stops
// the work (a spent key, a failure no retry mends) fails; any other failure
// assembles the bible from the parts alone.
Result<json::Out> merge_bible_parts(const std::vector<BiblePart>& parts, const BibleRequest& request,
                                    providers::ChatClient& chat, BibleTally& tally);

// The graphics pass: marks stored as the scenes' "show". Never fails; the
// windows after one whose failure stops the work are not sent.
void graphics_plan(json::Out& bible, const BibleRequest& request, providers::ChatClient& chat, BibleTally& tally);

// The whole story-bible command: reading (in one request or in chunks),
// merging, the graphics pass; answers {"bible", "calls", "chunked", "usage"}.
Result<json::Out> story_bible(const BibleRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
