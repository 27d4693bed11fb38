/*
 * Lists the built-in tracks, and opens a music file of the user's to the page.
 */
#include "commands/music.hpp"

#include "core/runtime.hpp"
#include "music/music_tracks.hpp"

namespace lumarro::commands {

Result<json::Out> allow_music_file(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    Host& host = c.host();
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::allow_music_file(host, std::move(path)); })));
}

Result<json::Out> list_music(CommandContext& c) {
    json::Out list = json::Out::array();
    // The list is built directly on the calling thread, not through run_blocking, and has no error
    // path.
    for (const auto& t : lumarro::list_music(c.host())) list.push_back(to_json(t));
    return list;
}

}  // namespace lumarro::commands
