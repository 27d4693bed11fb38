/*
 * Lists the built-in music tracks found on disk and lets the page read a music file the user
 * picks. list_music turns the fixed table into MusicTrack values, while allow_music_file runs its
 * checks from cheapest to dearest and grants access last.
 */
#include "music/music_tracks.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"
#include "scenesync/sync_files.hpp"
#include "voiceover/audio_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

struct MusicRow {
    std::string_view id, title, file;
};

// The order here is the order list_music answers in.
constexpr MusicRow kMusicTracks[] = {
    {"calm", "Calm Ambient", "calm_ambient.mp3"},
    {"relaxation", "Relaxation", "relaxation.mp3"},
    {"motivational", "Driving Ambition", "driving_ambition.mp3"},
    {"suspense", "Silent Descent", "silent_descent.mp3"},
    {"horror", "Horror", "horror.mp3"},
};

// Lower case and without a dot, to compare equal to what lowercase_extension gives.
constexpr std::string_view kMusicExtensions[] = {"mp3", "wav", "m4a", "aac", "ogg", "flac", "opus"};

}  // namespace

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
        // A track whose file is absent is left out rather than reported, so the list may be
        // shorter than the table or empty.
        if (!fs::exists(p, ec)) continue;
        tracks.push_back({std::string(row.id), std::string(row.title), path_text(p)});
    }
    return tracks;
}

Result<std::string> allow_music_file(Host& host, std::string path) {
    // Drops the four-character Windows prefix "\\?\", so the later checks, the grant and the
    // answer all use the plain path.
    if (path.size() > 3 && path.starts_with("\\\\?\\")) path.erase(0, 4);
    std::string ext = lowercase_extension(path);
    bool accepted = false;
    for (auto e : kMusicExtensions) accepted = accepted || e == ext;
    std::error_code ec;
    if (!accepted || !fs::is_regular_file(path, ec)) return fail(fmt::format("not a music file: {}", path));
    // Probed when chosen, so a file without sound is named now rather than
    // failing the export.
    if (auto sound = probe_sound(path); !sound) {
        // The file name goes into the message only if it is valid UTF-8; otherwise the path is
        // shown.
        auto name = last_path_component(path);
        return fail(
            fmt::format("{} can't be used as music: {}.", name && is_utf8(*name) ? *name : path, sound.error()));
    }
    // Reached only after the extension, file and sound checks, so a refused file is never granted.
    if (auto s = host.grant_file(path); !s)
        return fail(fmt::format("could not open the music for reading: {}", s.error()));
    return path;
}

}  // namespace lumarro
