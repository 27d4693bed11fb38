#pragma once
// A cross-fade of two raw frames, drawn by this program with the arithmetic
// of the graph's fade (single-precision weights, truncated sums), so a fade
// drawn here gives the graph's frames.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumarro::render {

// How much of the outgoing picture frame `frame` of a fade of `seconds`
// shows, from 1 at its first frame down to 0.
float fade_progress(uint64_t frame, uint32_t fps, double seconds);

// `out` = `from` x progress + `to` x (1 - progress), sample by sample.
void fade_frame(std::string_view from, std::string_view to, float progress, std::string& out);

}  // namespace lumarro::render
