/*
 * Creates and deletes cloned voices at ai33. Each command reads its arguments, fetches the stored
 * key and calls the provider, and a failure at any step ends it there.
 */
#include "commands/ai33.hpp"

#include "keychain/keys.hpp"
#include "narration/voice_catalogue.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::commands {

// The key is checked first, so a missing key is reported before anything else.
Result<json::Out> ai33_clone_create(CommandContext& c) {
    auto name = LUM_TRY(c.arg<std::string>("name"));
    auto audio_path = LUM_TRY(c.arg<std::string>("audioPath"));
    std::string key = LUM_TRY(keychain::read_secret("AI33_API_KEY"));
    auto voice = LUM_TRY(speech::ai33_clone_create(key, name, audio_path));
    // Reached only after the provider succeeded; a list cached earlier would lack the new voice.
    narration::clear_ai33_clone_cache();
    return speech::voice_info_json(voice);
}

Result<json::Out> ai33_clone_delete(CommandContext& c) {
    auto voice_id = LUM_TRY(c.arg<std::string>("voiceId"));
    std::string key = LUM_TRY(keychain::read_secret("AI33_API_KEY"));
    LUM_CHECK(speech::ai33_clone_delete(key, voice_id));
    // Otherwise the deleted voice could still be served from the cache.
    narration::clear_ai33_clone_cache();
    return json::Out(nullptr);
}

}  // namespace lumarro::commands
