#pragma once
// Transcription services: Groq and OpenAI (the OpenAI-style upload with word
// timestamps) and Deepgram (the audio as the request body). One call sends one
// audio file and reads the answer into a text and timed words; busy services
// are waited out within the shared waiting budget.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "render/request.hpp"

namespace lumarro::transcribe {

using render::WordTiming;

struct TranscriptionProvider {
    enum class Kind { OpenAiStyle, Deepgram };
    std::string name;      // the label of waiting-budget messages
    std::string endpoint;  // the full address of the transcription endpoint
    std::string model;
    std::string key_name;  // the credential-store key
    Kind kind = Kind::OpenAiStyle;
};

// "groq", "openai", "deepgram", "deepgram-nova2" (exact);
// "unknown transcription provider: {}" for any other key.
Result<TranscriptionProvider> transcription_provider(std::string_view key);

struct Transcription {
    std::string text;  // trimmed; may be empty
    std::vector<WordTiming> words;
};

// Sends one file and reads the answer; word times count from the file's start.
Result<Transcription> transcribe_file(std::chrono::seconds timeout, const TranscriptionProvider& provider,
                                      const std::string& key, const std::filesystem::path& audio,
                                      const std::optional<std::string>& language);

// The readers of a successful answer (the body already parsed as JSON text).
Result<Transcription> parse_transcription(TranscriptionProvider::Kind kind, std::string_view body);

// The sentence for a refused Deepgram answer.
std::string deepgram_error_text(uint16_t status, std::string_view body);

}  // namespace lumarro::transcribe
