#pragma once
// The built-in background music tracks, and read access to a music file of
// the user's.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "platform/host.hpp"

namespace lumarro {

struct MusicTrack {
    std::string id;
    std::string title;
    std::string path;
};
json::Out to_json(const MusicTrack& t);

// The built-in tracks whose files are installed, in table order.
std::vector<MusicTrack> list_music(Host& host);

// Grants the page read access to one music file of the user's once ffmpeg
// finds sound in it; answers the path as granted. Blocks on the probe.
Result<std::string> allow_music_file(Host& host, std::string path);

}  // namespace lumarro
