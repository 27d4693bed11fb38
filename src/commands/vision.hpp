#pragma once
// The vision_* commands: finding named things in the project's pictures.

#include "commands/command_context.hpp"

namespace lumarro::commands {

// vision_find_things: argument `req`; the boxes of the things found per picture.
Result<json::Out> vision_find_things(CommandContext& c);

}  // namespace lumarro::commands
