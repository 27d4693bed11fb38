#pragma once
// The media_import command: a picture, clip or sound copied into a project.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> media_import(CommandContext& c);

}  // namespace lumarro::commands
