#pragma once
// The avatar_* commands: the cartoon host's voice analysis (loudness,
// brightness and mouth shapes per video frame of a recording's span).

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> avatar_voice(CommandContext& c);

}  // namespace lumarro::commands
