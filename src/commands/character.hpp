#pragma once
// The character_file_* commands: character sheets the user reads and saves.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> character_file_read(CommandContext& c);
Result<json::Out> character_file_save(CommandContext& c);

}  // namespace lumarro::commands
