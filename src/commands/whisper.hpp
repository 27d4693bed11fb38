#pragma once
// The whisper_* commands: recordings transcribed with word times, and the
// narration's words aligned onto them.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> whisper_align(CommandContext& c);
Result<json::Out> whisper_transcribe(CommandContext& c);

}  // namespace lumarro::commands
