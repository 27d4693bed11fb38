#pragma once
// The voices a speech provider offers, as the interface's voice pickers show
// them: the voice record and its JSON form, the list of one provider (asked
// over HTTP, built in, or from the speech companion), the tuning fields and
// models each provider offers, and the ai33 voice-clone requests.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"
#include "providers/ollama.hpp"

namespace lumarro::speech {

// One selectable voice. `short_name` is what the interface passes back as the
// voice of a synthesis request.
struct VoiceInfo {
    std::string short_name;
    std::string gender;
    std::string locale;
    std::string friendly;

    bool operator==(const VoiceInfo&) const = default;
};

// {"shortName","gender","locale","friendly"} in that order.
json::Out voice_info_json(const VoiceInfo& voice);
json::Out voices_json(const std::vector<VoiceInfo>& voices);
// A record read back: all four members present and strings; other members ignored.
std::optional<VoiceInfo> read_voice_info(const json::Value& value);

// The voice list of a provider id, with its API key (empty for the key-free
// ZeriTTS providers) and the command's model (the voice-clone language for
// "musaclone"). "unknown TTS provider: {}" for any other id; the Edge voices
// come from sidecar_voices instead.
Result<std::vector<VoiceInfo>> fetch_provider_voices(std::string_view provider, std::string_view key,
                                                     std::string_view model);

// The sentences of a voice list that did not come, what went wrong going to
// the log: a request that failed (`cap` the answer's size cap), and an answer
// that is not a list (`detail` says what was wrong with `body`).
std::string voice_list_failure(std::string_view label, const http::Error& error, uint64_t cap);
std::string unusable_voice_list(std::string_view label, std::string_view detail, std::string_view body);
// The sentence of a voice list the service turned down with `status`.
std::string refused_voice_list(std::string_view label, long status, std::string_view body);

// The built-in lists, in their fixed order.
const std::vector<VoiceInfo>& ttsninja_voices();
const std::vector<VoiceInfo>& deepgram_voices();

// The Deepgram model ("flux-en", "aura-2-de", "aura-1-en") a voice belongs to.
std::string deepgram_voice_model(std::string_view voice);
// The first voice of the model in the built-in list (the first of all for an
// empty model); nothing when no voice belongs to it.
std::optional<std::string> deepgram_default_voice(std::string_view model);

// The Edge voices, asked of the speech companion ("--list-voices").
Result<std::vector<VoiceInfo>> sidecar_voices();
// One voice object of the companion's answer; none without a string "shortName".
std::optional<VoiceInfo> sidecar_voice(const json::Value& item);

// ai33's paged catalogue: every engine ("ai33") or the user's cloned voices
// ("ai33clone"), within a budget of 150 s for the whole listing.
Result<std::vector<VoiceInfo>> ai33_voices(std::string_view provider, std::string_view key);

// The tuning fields of a synthesis request that a provider honours, and the
// models it offers; empty for every other id.
std::vector<std::string_view> tts_provider_settings(std::string_view provider);
std::vector<providers::ModelOption> tts_provider_models(std::string_view provider);

// A voice sample read whole when it is a regular file of at most `limit`
// bytes. The kind and size are looked at before anything is read, so a pipe
// never blocks the read and a larger file is refused unread ("not a regular
// file" for anything but a regular file).
struct SampleProblem {
    bool too_large = false;
    uint64_t size = 0;     // when too large
    std::string io_error;  // the system's text, when it could not be read
};
std::expected<std::string, SampleProblem> read_voice_sample(const std::string& path, uint64_t limit);

// ai33 voice cloning: the sample (at most 10 MiB) uploaded under a name, and
// the removal of a cloned voice. The caller drops the "ai33clone" voice cache
// after either succeeded.
inline constexpr uint64_t kAi33SampleLimit = 10'485'760;
Result<VoiceInfo> ai33_clone_create(std::string_view key, std::string_view name, const std::string& audio_path);
Status ai33_clone_delete(std::string_view key, std::string_view voice_id);
// The content type of an "audio_file" part, by the file name's extension.
std::string_view ai33_sample_type(std::string_view file_name);

}  // namespace lumarro::speech
