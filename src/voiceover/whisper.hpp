#pragma once
// Transcribing a narration recording: the recording is prepared once as a
// small mono MP3 in the workspace, long ones are split at pauses into parts
// of about eight minutes, each part goes to the chosen transcription service,
// and the parts' words are laid back onto the recording's timeline.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "platform/host.hpp"
#include "render/request.hpp"

namespace lumarro {

// A prepared file larger than this is split into parts.
inline constexpr uint64_t kTranscribeSplitBytes = 20'971'520;

// Spans covering 0..duration_ms: cuts about every eight minutes, at the middle
// of the pause nearest to each target (within two minutes), while more than
// twelve minutes remain.
std::vector<std::pair<uint64_t, uint64_t>> plan_transcription_parts(
    uint64_t duration_ms, const std::vector<std::pair<uint64_t, uint64_t>>& pauses);

struct TranscribeRequest {
    std::string provider;
    std::string audio_path;
    std::optional<std::string> language;
};
Result<TranscribeRequest> read_json(const json::Value& v, json::Tag<TranscribeRequest>);

struct Transcript {
    std::string text;
    std::vector<render::WordTiming> words;
    uint64_t duration_ms = 0;
};

// The "words" entry of an answer: [{word, startMs, endMs}, ...].
json::Out words_json(const std::vector<render::WordTiming>& words);

// Blocks; the command runs it on the blocking pool.
Result<Transcript> whisper_transcribe(Host& host, const TranscribeRequest& req);

struct WhisperAlignRequest {
    std::string provider;
    std::string audio_path;
    std::string narration;
};
Result<WhisperAlignRequest> read_json(const json::Value& v, json::Tag<WhisperAlignRequest>);

// The narration's own words, timed by a transcript of the recording. Blocks.
Result<std::vector<render::WordTiming>> whisper_align(const WhisperAlignRequest& req);

}  // namespace lumarro
