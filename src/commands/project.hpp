#pragma once
// The project_* commands: saving, loading, listing and deleting projects, and
// the paths of their folders and renders.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> project_delete(CommandContext& c);
Result<json::Out> project_dir_path(CommandContext& c);
Result<json::Out> project_list(CommandContext& c);
Result<json::Out> project_load(CommandContext& c);
Result<json::Out> project_render_path(CommandContext& c);
Result<json::Out> project_save(CommandContext& c);

}  // namespace lumarro::commands
