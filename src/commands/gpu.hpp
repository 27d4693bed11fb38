#pragma once
// The gpu_* commands: the encoder check and the encoder preference.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> gpu_status(CommandContext& c);
Result<json::Out> gpu_set_preference(CommandContext& c);

}  // namespace lumarro::commands
