/*
 * Passes voice-clone requests to the speech provider, turning optional arguments into defaults
 * first. Load, both downloads and save receive a callback that asks the call whether it was
 * cancelled; status and delete receive none. Commands with nothing to report answer null on
 * success.
 */
#include "commands/zeri.hpp"

#include "providers/speech/zeri.hpp"

namespace lumarro::commands {

// The long requests (an engine load, downloads) hear the call's cancel.
Result<json::Out> zeri_clone_status(CommandContext&) { return speech::to_json(speech::zeri_clone_status()); }

Result<json::Out> zeri_clone_load(CommandContext& c) {
    auto model = LUM_TRY(c.arg_opt<std::string>("model")).value_or("");
    // The callback holds c by reference, so it may be used only while this call is running.
    LUM_CHECK(speech::zeri_clone_load(model, [&c] { return c.cancelled(); }));
    return json::Out(nullptr);
}

Result<json::Out> zeri_clone_download(CommandContext& c) {
    // Unlike in the other commands here that take a model, it is required: leaving it out fails
    // before any download starts.
    auto model = LUM_TRY(c.arg<std::string>("model"));
    // Leaving allVoices out means true; a caller must send false to opt out.
    bool all_voices = LUM_TRY(c.arg_opt<bool>("allVoices")).value_or(true);
    LUM_CHECK(speech::zeri_clone_download(model, all_voices, [&c] { return c.cancelled(); }));
    return json::Out(nullptr);
}

Result<json::Out> zeri_clone_download_presets(CommandContext& c) {
    auto model = LUM_TRY(c.arg_opt<std::string>("model")).value_or("");
    LUM_CHECK(speech::zeri_clone_download_presets(model, [&c] { return c.cancelled(); }));
    return json::Out(nullptr);
}

Result<json::Out> zeri_clone_save(CommandContext& c) {
    auto name = LUM_TRY(c.arg<std::string>("name"));
    auto model = LUM_TRY(c.arg_opt<std::string>("model")).value_or("");
    // Either source may be absent and is then passed on as an empty optional. The braces evaluate
    // left to right, so a bad audioPath is reported before a bad storeVoice.
    speech::ZeriCloneSample sample{LUM_TRY(c.arg_opt<std::string>("audioPath")),
                                   LUM_TRY(c.arg_opt<std::string>("storeVoice"))};
    auto voice = LUM_TRY(speech::zeri_clone_save(name, model, sample, [&c] { return c.cancelled(); }));
    return speech::voice_info_json(voice);
}

Result<json::Out> zeri_clone_delete(CommandContext& c) {
    auto voice_id = LUM_TRY(c.arg<std::string>("voiceId"));
    auto model = LUM_TRY(c.arg_opt<std::string>("model")).value_or("");
    LUM_CHECK(speech::zeri_clone_delete(voice_id, model));
    return json::Out(nullptr);
}

}  // namespace lumarro::commands
