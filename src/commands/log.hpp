#pragma once
// The log_frontend commands: the page's lines in the application log.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> log_frontend(CommandContext& c);
Result<json::Out> log_frontend_error(CommandContext& c);

}  // namespace lumarro::commands
