#pragma once
// The sync_* commands: SceneSync folders of media and cue sheets.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> sync_folder_media(CommandContext& c);
Result<json::Out> sync_read_cues(CommandContext& c);
Result<json::Out> sync_write_sheet(CommandContext& c);

}  // namespace lumarro::commands
