#pragma once
// The audio_* commands: narration recordings imported into a project, their
// length, their cutting into scene clips and the pauses in them.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> audio_import(CommandContext& c);
Result<json::Out> audio_probe(CommandContext& c);
Result<json::Out> audio_silences(CommandContext& c);
Result<json::Out> audio_slice(CommandContext& c);

}  // namespace lumarro::commands
