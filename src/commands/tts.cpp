/*
 * Turns speech requests into calls on the narration and speech providers and shapes their results
 * as JSON. Only the synthesis goes through run_blocking here; the listings call their provider
 * functions directly.
 */
#include "commands/tts.hpp"

#include "core/runtime.hpp"
#include "narration/take.hpp"
#include "narration/voice_catalogue.hpp"
#include "providers/speech/voices.hpp"
#include "voiceover/whisper.hpp"

namespace lumarro::commands {

Result<json::Out> tts_synthesize(CommandContext& c) {
    auto req = LUM_TRY(c.arg<TtsRequest>("req"));
    Host& host = c.host();
    // The lambda borrows host and req, which live until the take has come back.
    TtsResult take = LUM_TRY(run_blocking([&] { return synthesize_take(host, req); }));
    json::Out out = json::Out::object();
    out["path"] = take.path;
    out["durationMs"] = take.duration_ms;
    out["words"] = words_json(take.words);
    return out;
}

Result<json::Out> tts_list_voices(CommandContext&) { return speech::voices_json(LUM_TRY(speech::sidecar_voices())); }

Result<json::Out> tts_provider_voices(CommandContext& c) {
    auto provider = LUM_TRY(c.arg<std::string>("provider"));
    // Both options may be left out: no model becomes an empty string, and no refresh becomes
    // false.
    auto model = LUM_TRY(c.arg_opt<std::string>("model")).value_or("");
    bool refresh = LUM_TRY(c.arg_opt<bool>("refresh")).value_or(false);
    return speech::voices_json(LUM_TRY(narration::provider_voices(provider, model, refresh)));
}

Result<json::Out> tts_provider_settings(CommandContext& c) {
    auto provider = LUM_TRY(c.arg<std::string>("provider"));
    json::Out out = json::Out::array();
    // The field names are views, so each is copied into a string for the JSON value; a provider
    // without fields answers an empty array.
    for (std::string_view field : speech::tts_provider_settings(provider)) out.push_back(std::string(field));
    return out;
}

Result<json::Out> tts_provider_models(CommandContext& c) {
    auto provider = LUM_TRY(c.arg<std::string>("provider"));
    return providers::model_options_value(speech::tts_provider_models(provider));
}

}  // namespace lumarro::commands
