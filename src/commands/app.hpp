#pragma once
// The app_info command: the product's identity for the interface.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> app_info(CommandContext& c);

}  // namespace lumarro::commands
