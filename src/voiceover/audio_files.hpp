#pragma once
// The user's own voiceover recording: importing it into the project, probing
// lengths, finding its pauses and cutting it into one narration clip per
// scene, with progress reported as "voiceover://progress" events. The clip
// cutter, the WAV header repair and the pause search are shared with the
// transcription command.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "platform/host.hpp"

namespace lumarro {

inline constexpr std::string_view kVoiceoverProgressEvent = "voiceover://progress";

// A path as an ffmpeg input or output: ffmpeg treats "proto:rest" as one of
// its protocols and "-x" as an option; "file:" keeps a path a local file
// whatever it holds.
std::string local_file(std::string_view path);

// Sends {phase, value, message} as "voiceover://progress"; never fails.
void emit_voiceover_progress(Host& host, std::string_view phase, double value, std::string_view message);

// The ffmpeg arguments (after "-nostdin -hide_banner") that cut startMs..endMs
// of `source` into `output`, with the caller's extra arguments before the
// output. Both paths are given to ffmpeg as local files.
std::vector<std::string> slice_clip_args(const std::string& source, const std::filesystem::path& output,
                                         const std::vector<std::string>& extra, uint64_t start_ms, uint64_t end_ms);

// Cuts one span of a recording into a new file (ffmpeg picks the format from
// the output's extension). "could not cut the narration: {}" when ffmpeg fails.
Status slice_audio_clip(Host& host, const std::string& source, const std::filesystem::path& output,
                        const std::vector<std::string>& extra, uint64_t start_ms, uint64_t end_ms);

// Corrects, in place, a WAV file's byte rate and block align when they
// disagree with its channels, sample rate and sample width. True when the file
// was changed; false when there was nothing to correct or the file is no
// PCM/float WAV. An error only when the file cannot be opened or written.
Result<bool> repair_wav_header(const std::filesystem::path& path);
// True when repair_wav_header would change the file; reads only.
Result<bool> wav_header_needs_repair(const std::filesystem::path& path);

// The silence detector's filter for pauses of at least `min_ms`.
std::string silence_filter(uint64_t min_ms);
// The pauses [startMs, endMs] that ffmpeg's silence detector reported in its
// error output, in order; starts without an end give nothing.
std::vector<std::pair<uint64_t, uint64_t>> parse_silences(std::string_view stderr_text);
// Runs the silence detector over a recording. A file that ffmpeg cannot read
// gives no pauses; only a missing ffmpeg or a path that is no regular file
// (a pipe would hold ffmpeg) is an error.
Result<std::vector<std::pair<uint64_t, uint64_t>>> detect_silences(Host& host, const std::string& path,
                                                                   uint64_t min_ms);

struct AudioCut {
    std::string scene_id;
    uint64_t start_ms = 0;
    uint64_t end_ms = 0;
};
Result<AudioCut> read_json(const json::Value& v, json::Tag<AudioCut>);

struct AudioSliceRequest {
    std::string project_id;
    std::string source_path;
    std::vector<AudioCut> cuts;
};
Result<AudioSliceRequest> read_json(const json::Value& v, json::Tag<AudioSliceRequest>);

struct AudioSlice {
    std::string scene_id;
    std::string path;
    uint64_t duration_ms = 0;
};

// The length of the sound in a file the user chose (a recording, music), in
// milliseconds: ffmpeg reads its header within the probe's time limit and
// must find an audio stream of some length. Otherwise why it can't be used,
// for a sentence that names the file ("it can't be opened", "it is empty",
// "it has no sound the app can read"); what ffmpeg reported goes to the log.
Result<uint64_t> probe_sound(const std::filesystem::path& path);

inline constexpr std::string_view kNoSound = "it has no sound the app can read";

struct ImportedAudio {
    std::string path;
    std::string label;
    uint64_t duration_ms = 0;
};

// Block; the commands run them on the blocking pool.
Result<ImportedAudio> audio_import(const std::string& project_id, const std::string& src_path);
Result<std::vector<AudioSlice>> audio_slice(Host& host, const AudioSliceRequest& req);

}  // namespace lumarro
