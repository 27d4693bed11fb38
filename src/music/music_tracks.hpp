#pragma once
// The small commands the interface gets answered at once: the stock sources
// usable for a kind, a scratch path for a preview render, the built-in
// background music, access to a music file of the user's, and the
// sound-effect library folder. (render_cancel lives with the render commands.)

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatcher.hpp"
#include "platform/host.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro {

// The stock_sources answer for a kind.
json::Out stock_sources(std::string_view kind);

// "<workspace>/tmp/preview_<ms>.mp4"; the file is not created.
Result<std::string> render_scratch_mp4();

struct MusicTrack {
    std::string id;
    std::string title;
    std::string path;
};
json::Out to_json(const MusicTrack& t);

// The built-in tracks whose files are installed, in table order.
std::vector<MusicTrack> list_music(Host& host);

// Grants the page read access to one music file of the user's; answers the
// path as granted.
Result<std::string> allow_music_file(Host& host, std::string path);

Result<std::string> sfx_library_dir(Host& host);

}  // namespace lumarro
