#pragma once
// The library_* commands: where projects are kept, and moving them.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> library_info(CommandContext& c);
Result<json::Out> library_set_root(CommandContext& c);

}  // namespace lumarro::commands
