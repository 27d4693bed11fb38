#pragma once
// The music commands: the built-in background tracks, and read access to a
// music file of the user's.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> allow_music_file(CommandContext& c);
Result<json::Out> list_music(CommandContext& c);

}  // namespace lumarro::commands
