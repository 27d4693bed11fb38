#pragma once
// The tts_* commands: tts_synthesize voices one scene's narration into its
// take; the others answer a provider's voices, tuning fields and models.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> tts_synthesize(CommandContext& c);
Result<json::Out> tts_list_voices(CommandContext& c);
Result<json::Out> tts_provider_voices(CommandContext& c);
Result<json::Out> tts_provider_settings(CommandContext& c);
Result<json::Out> tts_provider_models(CommandContext& c);

}  // namespace lumarro::commands
