#pragma once
// The messages of the Edge voices' WebSocket service: the configuration and
// SSML messages sent for one turn, the reading of the text messages
// ("turn.start", "audio.metadata", "turn.end" ...) and binary audio messages
// it answers with, and the splitting of a long narration into turns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace lumarro::sidecar {

// One word boundary of a turn, in 100-nanosecond ticks from the turn's start.
struct Boundary {
    std::string text;
    uint64_t offset = 0;
    uint64_t duration = 0;
};

// A text message split into its "Path" header and its body.
struct TextMessage {
    std::string path;
    std::string body;
};
TextMessage read_text_message(std::string_view message);

// The audio of a binary message (a two-byte big-endian header length, the
// headers, then the audio); nothing when it is not an audio message.
std::optional<std::string_view> read_audio_message(std::string_view message);

// The text with the five XML entities (&amp; &lt; &gt; &quot; &apos;)
// turned back into their characters, once: "&amp;lt;" becomes "&lt;".
std::string unescape_xml(std::string_view text);

// The word boundaries of an "audio.metadata" body (other entries skipped),
// their texts unescaped.
std::vector<Boundary> read_word_boundaries(std::string_view body);

// The full voice name the service expects for a short name such as
// "en-US-AriaNeural"; other names pass unchanged. Refused when the name holds
// anything but letters, digits, "-", "_", spaces, "(", ")" and ",".
Result<std::string> service_voice_name(std::string_view voice);

// Checks a rate ("+10%", "-5%") and a pitch ("+0Hz", "-2Hz").
Status check_prosody(std::string_view rate, std::string_view pitch);

// The narration as SSML-escaped pieces of at most `max_bytes` each, cut at
// white space where there is some, never inside a character or an escape.
// Control characters the service refuses become spaces; blank pieces are dropped.
std::vector<std::string> split_turns(std::string_view text, size_t max_bytes);

// The two messages of one turn.
std::string speech_config_message(std::string_view timestamp);
std::string ssml_message(std::string_view request_id, std::string_view timestamp, std::string_view voice,
                         std::string_view rate, std::string_view pitch, std::string_view escaped_text);

// The time stamp the messages carry ("Mon Dec 14 2026 09:25:15 GMT+0000 (Coordinated Universal Time)").
std::string message_timestamp();
// 32 lower-case hex digits from a random source.
std::string random_id();

}  // namespace lumarro::sidecar
