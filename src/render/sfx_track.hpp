#pragma once
// The sound-effect track of a render: every placed cue read from the
// sound-effect library (16-bit stereo 44.1 kHz WAV files only), positioned
// sample-exactly with its offset, length, looping, gain and fades, and summed
// into one WAV file that the final mix carries as a single input.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "render/request.hpp"

namespace lumarro::render {

// The interleaved samples of a 16-bit stereo 44100 Hz PCM WAV file; none for
// any other file.
std::optional<std::vector<int16_t>> read_effect_wav(std::string_view bytes);

// Each usable effect, by the file name its cues give.
using EffectCache = std::map<std::string, std::vector<int16_t>>;
// Whether a cue's file name may be opened inside the library folder.
bool is_effect_file_name(std::string_view name);
EffectCache read_effects(const std::filesystem::path& library, const std::vector<SfxCueSpec>& cues);

struct SfxPlacement {
    const std::vector<int16_t>* samples = nullptr;
    uint64_t start = 0;   // frames of 44100 a second
    uint64_t offset = 0;  // into the effect
    uint64_t length = 0;
    uint64_t fade_out = 0, fade_in = 0;
    float gain = 1.0f;
    bool looped = false;
};
// The cues that sound within the video, in cue order.
std::vector<SfxPlacement> sfx_placements(const std::vector<SfxCueSpec>& cues, uint64_t video_ms,
                                         const EffectCache& effects);

enum class SfxTrack { Written, NothingToPlace };
// Writes the track at `output`, as long as the video; nothing when no cue
// sounds.
Result<SfxTrack> sfx_track_job(const std::filesystem::path& library, const std::vector<SfxCueSpec>& cues,
                               const std::filesystem::path& output, uint64_t video_ms);

}  // namespace lumarro::render
