#pragma once
// The zeri_clone_* commands: the ZeriTTS voice-clone engine's status, model
// load, downloads, and the user's custom voices.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> zeri_clone_status(CommandContext& c);
Result<json::Out> zeri_clone_load(CommandContext& c);
Result<json::Out> zeri_clone_download(CommandContext& c);
Result<json::Out> zeri_clone_download_presets(CommandContext& c);
Result<json::Out> zeri_clone_save(CommandContext& c);
Result<json::Out> zeri_clone_delete(CommandContext& c);

}  // namespace lumarro::commands
