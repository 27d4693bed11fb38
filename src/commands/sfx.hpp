#pragma once
// The sfx_library_dir command: the installed sound-effect library.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> sfx_library_dir(CommandContext& c);

}  // namespace lumarro::commands
