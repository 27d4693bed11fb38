#pragma once
// Voicing one scene's narration into the project's take for that scene, through the speech companion (provider "edge")
// or a speech service, and answers the take's path, its length and, from the companion, the word timings. A new take is
// made in the workspace and moved over the scene's take only once it is complete and has a length, so a failed retake
// never costs the scene the take it has.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "platform/host.hpp"
#include "render/request.hpp"

namespace lumarro {

struct TtsRequest {
    std::string project_id;
    std::string scene_id;
    std::string provider = "edge";
    std::string model;
    std::string text;
    std::string voice;
    std::string rate = "+0%";
    std::string pitch = "+0Hz";
    float stability = 0.5f;
    float similarity = 0.75f;
    float style = 0.0f;
    bool speaker_boost = true;
    float temperature = 0.7f;
};
Result<TtsRequest> read_json(const json::Value& v, json::Tag<TtsRequest>);

struct TtsResult {
    std::string path;
    uint64_t duration_ms = 0;
    std::vector<render::WordTiming> words;
};

// The speed factor of a rate such as "+10%": 1 + n/100 within 0.5..2.0, 1.0
// when the rate does not read as a number.
float speed_from_rate(std::string_view rate);
// The companion's deadline in seconds: 90 + 30 per whole 1,000 characters, at most 900.
uint64_t companion_deadline_secs(std::string_view text);
// The word timings of a companion answer: the well-formed entries of its "words".
std::vector<render::WordTiming> companion_words(const json::Value& answer);

// Blocks; the command runs it on the blocking pool.
Result<TtsResult> synthesize_take(Host& host, const TtsRequest& req);

}  // namespace lumarro
