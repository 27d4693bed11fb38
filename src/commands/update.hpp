#pragma once
// The update_* commands: the update check, the installer download and its start.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> update_check(CommandContext& c);
Result<json::Out> update_download(CommandContext& c);
Result<json::Out> update_install(CommandContext& c);

}  // namespace lumarro::commands
