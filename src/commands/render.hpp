#pragma once
// The render_* commands: the render itself and its cancel, the checks before
// it, the subtitles beside it and a scratch path for previews.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> render_cancel(CommandContext& c);
Result<json::Out> render_check(CommandContext& c);
Result<json::Out> render_missing_files(CommandContext& c);
Result<json::Out> render_scratch_mp4(CommandContext& c);
Result<json::Out> render_subtitles(CommandContext& c);
Result<json::Out> render_video(CommandContext& c);

}  // namespace lumarro::commands
