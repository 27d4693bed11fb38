#pragma once
// The list_fonts command: the fonts bundled and installed, with the writing
// systems they cover.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> list_fonts(CommandContext& c);

}  // namespace lumarro::commands
