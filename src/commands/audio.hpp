#pragma once
// The audio_* commands: narration recordings imported into a project, their
// length, their cutting into scene clips and the pauses in them; and what the
// page's analyses read from any sound file (its loudness envelope for the
// beat, its waveform), so that the page never decodes a whole file.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> audio_envelope(CommandContext& c);
Result<json::Out> audio_import(CommandContext& c);
Result<json::Out> audio_probe(CommandContext& c);
Result<json::Out> audio_silences(CommandContext& c);
Result<json::Out> audio_slice(CommandContext& c);
Result<json::Out> audio_waveform(CommandContext& c);

}  // namespace lumarro::commands
