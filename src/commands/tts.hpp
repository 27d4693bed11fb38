#pragma once
// The tts_* commands: tts_synthesize voices one scene's narration into its take.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> tts_synthesize(CommandContext& c);

}  // namespace lumarro::commands
