#pragma once
// The lumarro_* commands: the health check of the Lumarro Image Server that
// the user runs on a machine of their own.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> lumarro_image_check(CommandContext& c);

}  // namespace lumarro::commands
