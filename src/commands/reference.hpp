#pragma once
// The reference_* commands: reference pictures of a project's characters and
// styles.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> reference_import(CommandContext& c);
Result<json::Out> reference_remove(CommandContext& c);

}  // namespace lumarro::commands
