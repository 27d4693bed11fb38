#pragma once
// The sound of a render: the final mix command (narration with gain windows or
// clips, extra clips with fades, music looped and ducked under the voice, the
// sound-effect track, band-limited pen sounds, optional loudness
// normalisation), and the folding of long input lists into intermediate WAV
// files so every command stays small.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "render/filters.hpp"
#include "render/request.hpp"

namespace lumarro::render {

struct AudioMixInputs {
    std::string picture_path;  // empty: the sound alone
    std::string output_path;
    uint64_t video_ms = 0;
    std::optional<NarrationSpec> narration;
    std::vector<NarrationClipSpec> narration_clips;
    std::vector<AudioClipSpec> audio_clips;
    std::optional<MusicSpec> music;
    std::optional<std::pair<std::string, double>> sfx_track;  // path, volume
    std::vector<PenClipSpec> pen_clips;
    bool loudness = false;
    // The container of the output; the render writes "<out>.part" and names
    // the format itself, since the extension no longer tells it.
    std::optional<std::string> output_format;
    // The mix written as raw samples (32-bit float, 44.1 kHz stereo) to
    // output_path, for `sound_encode_args` to encode from a pipe.
    bool raw_samples = false;
};

// The complete argument list of the final mix (without program and runner flags).
std::vector<std::string> build_audio_mix(const AudioMixInputs& in);

// Encodes the raw samples of a mix (`raw_samples`), read from standard
// input, into the sound file `output` of the video's length.
std::vector<std::string> sound_encode_args(uint64_t video_ms, const std::string& output);

// One prepared input of a folding pass.
struct MixInput {
    std::optional<uint64_t> end;
    std::vector<std::string> input_args;
    std::string path;
    std::vector<std::string> filters;
    uint64_t start_ms = 0;
};

std::vector<MixInput> narration_mix_inputs(const std::vector<NarrationClipSpec>& clips);
std::vector<MixInput> audio_clip_mix_inputs(const std::vector<AudioClipSpec>& clips, uint64_t video_ms);
std::vector<MixInput> pen_clip_mix_inputs(const std::vector<PenClipSpec>& clips);
uint64_t mix_input_estimate(const std::vector<MixInput>& list);

// Whether a category must be folded before the final mix.
bool needs_folding(const std::vector<MixInput>& list);

// One group of a folding pass: its entries, where it starts and (when every
// entry has an end) where it ends.
struct FoldGroup {
    std::vector<MixInput> entries;
    uint64_t start = 0;
    std::optional<uint64_t> end;
};
// Sorts a list by start (stable) and cuts it into groups of neighbours.
std::vector<FoldGroup> fold_groups(std::vector<MixInput> list);
// The command that mixes one group into a 32-bit float WAV file.
std::vector<std::string> fold_group_command(const FoldGroup& group, const std::string& output);
// The name of a group's file: "{label}_{pass}_{group:05}.wav".
std::string fold_file_name(std::string_view label, uint64_t pass, uint64_t group);

std::vector<NarrationClipSpec> premixed_narration_clips(const std::vector<MixInput>& list);
std::vector<AudioClipSpec> premixed_audio_clips(const std::vector<MixInput>& list, uint64_t video_ms);
std::vector<PenClipSpec> premixed_pen_clips(const std::vector<MixInput>& list);

}  // namespace lumarro::render
