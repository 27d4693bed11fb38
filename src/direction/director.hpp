#pragma once
// The scene director: every scene of a project's narration becomes a list of
// shots (and, with a host, a host plan). The editor notes are prepared first;
// then either planning mode (batch size from the key's limits, scenes cut by
// the sequence cards into ranges, each range directed as one run carrying the
// story context, up to three runs at once for a paid key) or plain mode
// (batches of five in scene order, a failing batch split in halves). Answers
// every scene in request order with the statistics of the work.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/result.hpp"
#include "direction/batch_run.hpp"
#include "direction/request.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

// The ranges of planning mode: the sequence cards when they cover every
// scene in order without gaps or overlaps, else one range over all scenes.
std::vector<SceneRange> scene_ranges(const std::vector<SequenceCard>& cards, size_t scenes);

// Token estimates of planning mode: the fixed part of every request (from the
// rules text's length in bytes) and the average part of one scene.
uint32_t fixed_prompt_tokens(size_t rules_bytes);
uint32_t per_scene_tokens(const std::vector<DirectSceneInput>& scenes);

// Directs the request's scenes. Answers {"scenes": [...], "stats": {...}},
// with "failed" (the positions of scenes whose batches failed and that got no
// shot) when there are any, or one sentence for the user.
Result<json::Out> direct_scenes(DirectRequest request, std::shared_ptr<providers::ChatClient> chat);

}  // namespace lumarro::direction
