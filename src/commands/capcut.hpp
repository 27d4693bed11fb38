#pragma once
// The capcut_* commands: the installed editor's drafts folder and the export
// of a project as a draft.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> capcut_export(CommandContext& c);
Result<json::Out> capcut_status(CommandContext& c);

}  // namespace lumarro::commands
