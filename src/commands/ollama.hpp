#pragma once
// The ollama_* commands: the models of the local Ollama service.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> ollama_list_models(CommandContext& c);

}  // namespace lumarro::commands
