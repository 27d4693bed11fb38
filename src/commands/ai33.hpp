#pragma once
// The ai33_clone_* commands: cloning a voice at ai33 from a sample, and
// removing a cloned voice.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> ai33_clone_create(CommandContext& c);
Result<json::Out> ai33_clone_delete(CommandContext& c);

}  // namespace lumarro::commands
