#pragma once
// The image_* commands: one AI picture for an item of a project (cancellable
// through its job tag, a flag of its table row), the prompt such a picture
// would be asked for, and the models of an image service.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> image_generate(CommandContext& c);
Result<json::Out> image_list_models(CommandContext& c);
Result<json::Out> image_prompt_preview(CommandContext& c);

}  // namespace lumarro::commands
