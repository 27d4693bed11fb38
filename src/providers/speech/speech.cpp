/*
 * Looks up a speech provider by its id in one static table and runs the function stored in that
 * row, once the tuning values are in range. The credential lookups read the same table, so a key
 * name and an operation come from one row. The other functions serve the operations: they turn a
 * float into JSON, fetch an audio file by its address, and word the sentences for answers that
 * were refused, broken off or unusable.
 */
#include "providers/speech/speech.hpp"

#include <fmt/format.h>
#include <cmath>

#include "providers/http.hpp"
#include "providers/service_text.hpp"

namespace lumarro::speech {

namespace {

// SpeechOperation takes the request alone, so these two wrappers fix the second argument of
// ai33_tts and give each kind of voice its own row.
Result<SpeechAudio> ai33_stock_voices(const SpeechRequest& r) { return ai33_tts(r, "elevenlabs"); }
Result<SpeechAudio> ai33_cloned_voices(const SpeechRequest& r) { return ai33_tts(r, "clone"); }

}  // namespace

const std::vector<SpeechProvider>& speech_providers() {
    // Built on the first call and const from then on, so the row pointers and key names handed out
    // below stay valid.
    static const std::vector<SpeechProvider> rows = {
        {.id = "elevenlabs", .key_name = "ELEVENLABS_API_KEY", .synthesize = &elevenlabs_tts},
        {.id = "fishaudio", .key_name = "FISH_AUDIO_API_KEY", .synthesize = &fishaudio_tts},
        {.id = "ttsninja", .key_name = "TTSNINJA_API_KEY", .synthesize = &ttsninja_tts},
        {.id = "ai33", .key_name = "AI33_API_KEY", .synthesize = &ai33_stock_voices},
        {.id = "ai33clone", .key_name = "AI33_API_KEY", .synthesize = &ai33_cloned_voices},
        {.id = "genaipro", .key_name = "GENAIPRO_API_KEY", .synthesize = &genaipro_synthesize},
        {.id = "deepgram", .key_name = "DEEPGRAM_API_KEY", .synthesize = &deepgram_tts},
        {.id = "zeri", .key_name = "", .synthesize = &zeri_tts},
        {.id = "musaclone", .key_name = "", .synthesize = &zeri_clone_tts},
    };
    return rows;
}

const SpeechProvider* find_speech_provider(std::string_view id) {
    for (const auto& row : speech_providers())
        if (row.id == id) return &row;
    return nullptr;
}

std::optional<std::string_view> tts_key_name(std::string_view provider) {
    const SpeechProvider* row = find_speech_provider(provider);
    // An unknown id and a keyless provider both give nullopt here; tts_keyless_provider tells the
    // two apart.
    if (!row || row->key_name.empty()) return std::nullopt;
    return row->key_name;
}

bool tts_keyless_provider(std::string_view provider) {
    // "edge" has no row, so it must be answered before the lookup; synthesize_speech reports it as
    // unknown.
    if (provider == "edge") return true;
    const SpeechProvider* row = find_speech_provider(provider);
    return row && row->key_name.empty();
}

// speed is left as it came. A stability of 1.4 becomes 1.0, and a temperature of 0 becomes 0.1.
void clamp_tuning(SpeechRequest& r) {
    // Written as two comparisons so that a NaN passes both and stays NaN.
    auto clamp = [](float& v, float lo, float hi) {
        if (v < lo) v = lo;
        if (v > hi) v = hi;
    };
    clamp(r.stability, 0.0f, 1.0f);
    clamp(r.similarity, 0.0f, 1.0f);
    clamp(r.style, 0.0f, 1.0f);
    clamp(r.temperature, 0.1f, 1.0f);
}

Result<SpeechAudio> synthesize_speech(std::string_view provider, SpeechRequest request) {
    // request is this function's own copy, so clamping does not reach the caller's values.
    clamp_tuning(request);
    const SpeechProvider* row = find_speech_provider(provider);
    if (!row) return fail(fmt::format("unknown TTS provider: {}", provider));
    if (!row->synthesize) return fail(fmt::format("{} speech is not available in this build of Lumarro yet", provider));
    return row->synthesize(request);
}

json::Out float_json(float value) {
    // JSON has no NaN or infinity, and clamp_tuning lets a NaN through, so it has to be caught
    // here.
    if (!std::isfinite(value)) return json::Out(nullptr);
    return json::Out(static_cast<double>(value));
}

namespace {

constexpr std::string_view kSpeechAdvice = "try again in a few minutes, or choose another voice.";

}  // namespace

std::string unusable_speech_answer(std::string_view label, std::string_view detail, std::string_view body) {
    return providers::unusable_answer_text(label, "the speech it was asked for", kSpeechAdvice, detail, body);
}

std::string refused_speech_request(std::string_view label, long status, std::string_view body) {
    return providers::refused_request_text(label, status, body, kSpeechAdvice);
}

std::string broken_speech_answer(std::string_view label, const http::Error& error, uint64_t cap) {
    return providers::broken_answer_text(
        label, error, "audio", cap,
        error.kind == http::ErrorKind::TooLarge ? "try a shorter scene, or choose another voice." : kSpeechAdvice);
}

std::string failed_speech_exchange(std::string_view label, const http::Error& error, uint64_t cap) {
    if (error.after_head) return broken_speech_answer(label, error, cap);
    return providers::request_failure_text(label, error);
}

Result<std::string> download_answer_audio(const std::string& url) {
    // The address comes from a service's answer: only the web's own schemes
    // are fetched (the HTTP layer refuses every other one as well).
    if (!http::is_web_address(url))
        return fail("download failed: the service named an audio address that is not a web address");
    return http::download_bytes(url);
}

}  // namespace lumarro::speech
