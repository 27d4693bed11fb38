#pragma once
// ZeriTTS, the speech application a user runs on a machine of their own: the
// client layer every ZeriTTS request goes through (where it is found, the
// optional key header, the judging of answers and the wording of every
// failure), its two kinds of speech (installed voices, voice clone), and the
// managing of its voice-clone engine (status, model load, downloads, custom
// voices). The address and key are read again for every request, so a change
// made in Settings applies to the next one.
//
// The engine load may take up to 10 minutes and a download up to an hour:
// every request that can be held that long takes a cancel check, which stops
// it as soon as it answers true.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::speech {

inline constexpr std::string_view kZeriLabel = "zeri";
inline constexpr std::string_view kZeriCloneLabel = "zeri voice clone";
// The prefix with which the keys that ZeriTTS issues begin.
inline constexpr std::string_view kZeriKeyPrefix = "zeri_";
// The largest voice sample ZeriTTS takes (36 MiB).
inline constexpr uint64_t kZeriSampleLimit = 37'748'736;

using CancelCheck = std::function<bool()>;

// ZERI_TTS_URL without its trailing "/"s, else the built-in loopback address.
std::string zeri_base_url();
// The base followed directly by the path.
std::string zeri_url(std::string_view path);
// Adds "X-API-Key" when ZERI_TTS_API_KEY is set.
http::Request& zeri_request(http::Request& request);
// The sentence of a request that got no answer.
std::string zeri_unreachable_error(const http::Error& failure);
// The sentence of an answer outside 200-299.
std::string zeri_error_text(long status, std::string_view body, std::string_view label);
// A 2xx answer's JSON (null when the body is not JSON), else zeri_error_text.
Result<json::Value> zeri_json_answer(const http::Response& answer, std::string_view label);
// A 2xx answer's non-empty body as WAV audio, else the sentence.
Result<SpeechAudio> zeri_read_audio(const http::Outcome<http::Response>& answer, std::string_view label);
// The member name ("preset" or "voice") and value under which a voice-clone voice is sent.
std::pair<std::string, std::string> zeri_voice_field(std::string_view voice);

// One request with the key header, a client of that time-out and a cancel
// check; a failure to send becomes zeri_unreachable_error ("cancelled" when
// the check stopped it, "{label} read failed: {}" when the body broke off).
Result<http::Response> zeri_send(http::Request request, int timeout_secs, std::string_view label,
                                 const CancelCheck& cancelled = {});
// POSTs a JSON body and judges the answer with zeri_json_answer.
Result<json::Value> zeri_post(std::string_view path, const json::Out& body, std::string_view label, int timeout_secs,
                              const CancelCheck& cancelled = {});
// GETs a path and judges the answer with zeri_json_answer.
Result<json::Value> zeri_get(std::string_view path, std::string_view label, int timeout_secs);
// The voice-clone speech request (300 s); any answer as it came.
Result<http::Response> zeri_clone_send(const json::Out& body);
// Asks ZeriTTS to load a voice-clone model (empty: its own choice) and waits
// for the answer, up to 600 s.
Status zeri_load_model(std::string_view model, const CancelCheck& cancelled = {});

// The voice-clone engine as zeri_clone_status reports it.
struct ZeriCloneStatus {
    bool reachable = false;
    bool engine_loaded = false;
    bool model_loaded = false;
    std::optional<std::string> model;
    std::vector<std::string> downloaded_models;
    std::optional<std::string> error;
};
json::Out to_json(const ZeriCloneStatus& status);

ZeriCloneStatus zeri_clone_status();
Status zeri_clone_load(std::string_view model, const CancelCheck& cancelled = {});
Status zeri_clone_download(std::string_view model, bool all_voices, const CancelCheck& cancelled = {});
Status zeri_clone_download_presets(std::string_view model, const CancelCheck& cancelled = {});

// What a custom voice is made from: an audio file or a Voice Store clip.
struct ZeriCloneSample {
    std::optional<std::string> audio_path;
    std::optional<std::string> store_voice;
};
Result<VoiceInfo> zeri_clone_save(std::string_view name, std::string_view model, const ZeriCloneSample& sample,
                                  const CancelCheck& cancelled = {});
Status zeri_clone_delete(std::string_view voice_id, std::string_view model);

// The installed voices ("zeri") and the voice-clone presets, custom voices
// and Voice Store clips ("musaclone", presets of that model's language).
Result<std::vector<VoiceInfo>> zeri_voices();
Result<std::vector<VoiceInfo>> zeri_clone_voices(std::string_view model);

}  // namespace lumarro::speech
