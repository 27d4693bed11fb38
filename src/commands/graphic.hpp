#pragma once
// The graphic_* commands: motion-graphic frames and sounds the page draws and
// sends, and their joining into a scene's clip.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> graphic_discard(CommandContext& c);
Result<json::Out> graphic_finish(CommandContext& c);
Result<json::Out> graphic_frame(CommandContext& c);
Result<json::Out> graphic_sound(CommandContext& c);

}  // namespace lumarro::commands
