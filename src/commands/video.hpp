#pragma once
// The video_frame command: one frame of a clip as a picture.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> video_frame(CommandContext& c);

}  // namespace lumarro::commands
