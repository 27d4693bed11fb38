#pragma once
// The visual commands: a scene's visual imported from a file, a thumbnail of
// a visual, and visuals_cancel, which cancels picture and stock jobs by tag.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> visual_import(CommandContext& c);
Result<json::Out> visual_thumb(CommandContext& c);
Result<json::Out> visuals_cancel(CommandContext& c);

}  // namespace lumarro::commands
