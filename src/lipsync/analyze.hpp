#pragma once
// A voice's three series for video frames: loudness (rms), brightness (how
// much of the energy lies in sample-to-sample changes, 0 to 1) and one mouth
// shape letter per frame from the lip-sync network.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lipsync/network.hpp"

namespace lumarro::lipsync {

struct AvatarVoice {
    std::vector<float> rms;
    std::vector<float> bright;
    std::string visemes;  // one of "DBIGHAXEKJCF" per frame; "X" also where there is no data
};

// The series for `frames` video frames at `fps` (0 counts as 1) of 16 kHz
// samples, with the program's own model. A plain blocking computation.
AvatarVoice lipsync_analyze(std::span<const float> samples, uint32_t fps, size_t frames);
// The same with a given model.
AvatarVoice lipsync_analyze_with(const Model& model, std::span<const float> samples, uint32_t fps, size_t frames);

// The analysis frame whose decision video frame `frame` shows: three frames
// (30 ms) after the one starting at the video frame's time.
uint64_t analysis_frame_for(size_t frame, uint32_t fps);

}  // namespace lumarro::lipsync
