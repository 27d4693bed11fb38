/*
 * Reads a clip path and an unsigned position in milliseconds, then fetches the frame through
 * run_blocking and answers it as JSON.
 */
#include "commands/video.hpp"

#include "core/runtime.hpp"
#include "thumbs/thumbs.hpp"

namespace lumarro::commands {

Result<json::Out> video_frame(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto at = LUM_TRY(c.arg<uint64_t>("atMs"));
    Host& host = c.host();
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::video_frame(host, path, at); })));
}

}  // namespace lumarro::commands
