#pragma once
// The SubRip subtitles file of a timeline: the narrated words cut into cues
// at sentence ends, pauses, clause marks, 80 characters and 6 seconds, lone
// words joined to a neighbour, long cues broken into two balanced lines, and
// right-to-left lines marked for players.

#include <cstdint>
#include <string>
#include <vector>

#include "render/request.hpp"

namespace lumarro::subtitles {

// "HH:MM:SS,mmm" (hours with more digits when needed).
std::string srt_timestamp(uint64_t ms);

// The whole SubRip text (CR LF line ends); empty when there are no words.
std::string build_srt(const std::vector<render::RenderScene>& scenes);

// Number of cues of a SubRip text built by build_srt.
size_t count_cues(const std::string& srt);

}  // namespace lumarro::subtitles
