#include "music/music_tracks.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "scenesync/sync_files.hpp"
#include "library/visual_files.hpp"
#include "providers/stock/sources.hpp"
#include "sfx/library.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

struct MusicRow {
    std::string_view id, title, file;
};

constexpr MusicRow kMusicTracks[] = {
    {"calm", "Calm Ambient", "calm_ambient.mp3"},
    {"relaxation", "Relaxation", "relaxation.mp3"},
    {"motivational", "Driving Ambition", "driving_ambition.mp3"},
    {"suspense", "Silent Descent", "silent_descent.mp3"},
    {"horror", "Horror", "horror.mp3"},
};

constexpr std::string_view kMusicExtensions[] = {"mp3", "wav", "m4a", "aac", "ogg", "flac", "opus"};

// How long the source listing, which answers on the window's thread, waits for
// the credential store: a Secret Service waiting on an unlock prompt would
// otherwise freeze the window for as long as the prompt stays open.
constexpr std::chrono::milliseconds kKeyCheckBudget{500};

}  // namespace

json::Out stock_sources(std::string_view kind) {
    json::Out list = json::Out::array();
    for (const auto* row : stock::stock_sources_for_kind_within(kind, kKeyCheckBudget)) {
        json::Out o = json::Out::object();
        o["id"] = row->id;
        o["label"] = row->label;
        o["needsKey"] = row->key_name.has_value();
        o["attributionRequired"] = row->attribution_required;
        o["license"] = row->license;
        list.push_back(std::move(o));
    }
    return list;
}

Result<std::string> render_scratch_mp4() {
    fs::path p = LUM_TRY(workspace_temp_path(fmt::format("preview_{}.mp4", unix_time_ms())));
    return path_text(p);
}

json::Out to_json(const MusicTrack& t) {
    json::Out o = json::Out::object();
    o["id"] = t.id;
    o["title"] = t.title;
    o["path"] = t.path;
    return o;
}

std::vector<MusicTrack> list_music(Host& host) {
    std::vector<MusicTrack> tracks;
    auto resources = host.resource_dir();
    if (!resources) return tracks;
    for (const auto& row : kMusicTracks) {
        fs::path p = *resources / "resources" / "music" / std::string(row.file);
        std::error_code ec;
        if (!fs::exists(p, ec)) continue;
        tracks.push_back({std::string(row.id), std::string(row.title), path_text(p)});
    }
    return tracks;
}

Result<std::string> allow_music_file(Host& host, std::string path) {
    if (path.size() > 3 && path.starts_with("\\\\?\\")) path.erase(0, 4);
    std::string ext = lowercase_extension(path);
    bool accepted = false;
    for (auto e : kMusicExtensions) accepted = accepted || e == ext;
    std::error_code ec;
    if (!accepted || !fs::is_regular_file(path, ec)) return fail(fmt::format("not a music file: {}", path));
    if (auto s = host.grant_file(path); !s) return fail(fmt::format("could not open the music for reading: {}", s.error()));
    return path;
}

Result<std::string> sfx_library_dir(Host& host) {
    auto dir = sfx_library_path(host);
    if (!dir) return fail("the sound-effect library is missing from this install");
    return path_text(*dir);
}

}  // namespace lumarro
