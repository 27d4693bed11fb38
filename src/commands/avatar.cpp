/*
 * Analyses the voice in one span of a recording, per video frame, and answers with the result as
 * JSON. The first argument that cannot be read ends the call before any analysis starts.
 */
#include "commands/avatar.hpp"

#include "core/runtime.hpp"
#include "platform/ffmpeg.hpp"
#include "voiceover/avatar_voice.hpp"

namespace lumarro::commands {

Result<json::Out> avatar_voice(CommandContext& c) {
    AvatarVoiceRequest req;
    req.path = LUM_TRY(c.arg<std::string>("path"));
    req.source_in_ms = LUM_TRY(c.arg<uint64_t>("sourceInMs"));
    req.duration_ms = LUM_TRY(c.arg<uint64_t>("durationMs"));
    req.fps = LUM_TRY(c.arg<uint32_t>("fps"));
    // The ffmpeg lookup sits inside the job, so a failed lookup comes back as this command's own
    // error.
    lipsync::AvatarVoice voice = LUM_TRY(run_blocking(
        [&]() -> Result<lipsync::AvatarVoice> { return analyze_host_voice(LUM_TRY(ffmpeg_path()), req); }));
    return to_json(voice);
}

}  // namespace lumarro::commands
