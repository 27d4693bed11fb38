#pragma once
// Speech from the online and local speech services: the table of speech
// providers (one named row per provider id, with the credential-store key it
// needs and its request operation) and the dispatcher that clamps the tuning
// values once and hands a narration to the provider's operation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"

namespace lumarro::speech {

// The complete audio file of one synthesis and its extension ("mp3", "wav").
struct SpeechAudio {
    std::string audio;
    std::string_view ext;
};

// One narration as the dispatcher hands it to a provider's operation; the
// tuning values are clamped by then.
struct SpeechRequest {
    std::string key;  // empty for the providers that need none
    std::string model;
    std::string voice;
    std::string text;
    float speed = 1.0f;
    float stability = 0.5f;
    float similarity = 0.75f;
    float style = 0.0f;
    float temperature = 0.7f;
    bool speaker_boost = true;
};

using SpeechOperation = Result<SpeechAudio> (*)(const SpeechRequest&);

struct SpeechProvider {
    std::string_view id;                   // the provider id, compared exactly
    std::string_view key_name;             // the credential-store key; empty: none needed
    SpeechOperation synthesize = nullptr;  // nullptr: not part of this build yet
};

// Every provider id the dispatcher accepts.
const std::vector<SpeechProvider>& speech_providers();
const SpeechProvider* find_speech_provider(std::string_view id);

// The credential-store key of a provider id; none for the keyless and unknown ids.
std::optional<std::string_view> tts_key_name(std::string_view provider);
// True for "edge" (the speech companion) and the providers that need no key.
bool tts_keyless_provider(std::string_view provider);

// stability, similarity and style to 0..1, temperature to 0.1..1; a NaN stays NaN.
void clamp_tuning(SpeechRequest& request);

// The audio of one narration from the provider's service, or the sentence
// the user sees. "unknown TTS provider: {}" for an id outside the table.
Result<SpeechAudio> synthesize_speech(std::string_view provider, SpeechRequest request);

// A 32-bit tuning value as it goes into a JSON body: the equal 64-bit number,
// or null when it is not finite.
json::Out float_json(float value);

// The operations of the table, one per service.
Result<SpeechAudio> elevenlabs_tts(const SpeechRequest& request);
Result<SpeechAudio> fishaudio_tts(const SpeechRequest& request);
Result<SpeechAudio> ttsninja_tts(const SpeechRequest& request);
// ai33's stock voices (prefix "elevenlabs") and voices cloned there ("clone").
Result<SpeechAudio> ai33_tts(const SpeechRequest& request, std::string_view voice_prefix);
Result<SpeechAudio> genaipro_synthesize(const SpeechRequest& request);
// Deepgram speaks at most 2,000 characters a request: the text in pieces,
// cut after a sentence end, else at a white space, else after 2,000 characters.
Result<SpeechAudio> deepgram_tts(const SpeechRequest& request);
std::vector<std::string> split_speech_text(std::string_view text);
// ZeriTTS's installed voices ("zeri") and its voice-clone engine ("musaclone").
Result<SpeechAudio> zeri_tts(const SpeechRequest& request);
Result<SpeechAudio> zeri_clone_tts(const SpeechRequest& request);

// The sentences of a service's answer that the app cannot use, what it sent
// going to the log: one that is not the speech it was asked for (`detail`
// says what was wrong with `body`), and one that broke off after its head
// (over the `cap` of its audio, or cut short).
std::string unusable_speech_answer(std::string_view label, std::string_view detail, std::string_view body);
std::string broken_speech_answer(std::string_view label, const http::Error& error, uint64_t cap);
// The sentence of a speech request the service turned down with `status`
// (providers::refused_request_text, with what a user can do about speech).
std::string refused_speech_request(std::string_view label, long status, std::string_view body);
// The sentence of a request that failed: broken_speech_answer once the
// answer's head had arrived, else providers::request_failure_text.
std::string failed_speech_exchange(std::string_view label, const http::Error& error, uint64_t cap);

// The address of an answer's audio file, fetched through the HTTP layer:
// http and https only, at most 64 MiB.
Result<std::string> download_answer_audio(const std::string& url);

}  // namespace lumarro::speech
