#pragma once
// The script_read command: a narration script read from a text file.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> script_read(CommandContext& c);

}  // namespace lumarro::commands
