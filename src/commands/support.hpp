#pragma once
// The support_* commands: the support report and the log folder.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> support_info(CommandContext& c);
Result<json::Out> support_log_dir(CommandContext& c);

}  // namespace lumarro::commands
