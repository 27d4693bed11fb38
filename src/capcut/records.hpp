#pragma once
// The records of a CapCut draft's content document: tracks, picture/clip and
// sound segments, their materials and extra materials, the materials
// collection, and the item builders that turn one placed piece into all of
// them with reproducible ids.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capcut/document.hpp"

namespace lumarro::capcut {

// The measurement of one media file.
struct MediaProbe {
    uint64_t duration_ms = 0;  // 0 for pictures and unmeasured files
    uint32_t width = 0;
    uint32_t height = 0;
    bool has_audio = false;
    bool operator==(const MediaProbe&) const = default;
};

using MediaProbes = std::map<std::string, MediaProbe>;

// The lists of material records of one draft, filled by the item builders.
struct DraftMaterials {
    std::vector<Doc> videos, audios, speeds, placeholder_infos, canvases, sound_channel_mappings, material_colors,
        vocal_separations, beats, audio_fades;
};

// Where a layer sits in the frame: centre as fractions of the frame, size
// factor and opacity.
struct Placement {
    double x = 0.5, y = 0.5, scale = 1.0, opacity = 1.0;
};

Doc track_json(const std::string& id, const std::string& type, std::vector<Doc> segments);
Doc video_segment_json(const std::string& id, const std::string& material_id, std::vector<std::string> extra_refs,
                       uint64_t target_start, uint64_t target_duration, uint64_t source_start, uint64_t source_duration,
                       uint64_t render_index, uint64_t track_render_index, std::optional<Placement> placement);
Doc audio_segment_json(const std::string& id, const std::string& material_id, std::vector<std::string> extra_refs,
                       uint64_t target_start, uint64_t target_duration, uint64_t source_start, uint64_t source_duration,
                       double volume, uint64_t track_render_index);

Doc speed_json(const std::string& id);
Doc placeholder_info_json(const std::string& id);
Doc channel_mapping_json(const std::string& id);
Doc vocal_separation_json(const std::string& id);
// Appends the six extra materials of one picture or clip segment; answers their ids.
std::vector<std::string> video_extra_materials(DraftMaterials& m, std::string_view seed, uint64_t number);
// The "materials" object: the ten lists and 45 empty ones.
Doc materials_json(DraftMaterials m);

// The text after the last "/" once backslashes are "/".
std::string file_name_of_path(std::string_view path);
// kind "video" is a clip, anything else a still picture.
Doc video_material_json(const std::string& id, const std::string& path, std::string_view kind, const MediaProbe& probe);
Doc audio_material_json(const std::string& id, const std::string& path, uint64_t probed_ms);

struct Piece {
    uint64_t source_start = 0;
    uint64_t duration = 0;
    bool operator==(const Piece&) const = default;
};
struct Pieces {
    std::vector<Piece> pieces;
    uint64_t unfilled = 0;
};
// Splits the time to fill into pieces of the source (microseconds), repeating
// it from its start unless no_loop; source_length 0 means unknown.
Pieces repeat_pieces(uint64_t source_start, uint64_t source_length, uint64_t wanted, bool no_loop);

// One picture or clip piece of the main track (microseconds).
void video_item(uint64_t& counter, std::string_view seed, DraftMaterials& m, std::vector<Doc>& segments,
                const std::string& path, std::string_view kind, const MediaProbe& probe, uint64_t target_start,
                uint64_t duration, uint64_t source_start);

struct Sound {
    std::string path;
    uint64_t start_ms = 0, length_ms = 0, in_ms = 0;
    double volume = 1.0;
    uint64_t fade_in_ms = 0, fade_out_ms = 0;
    bool loop = false;
    uint64_t track_render_index = 2;
};
// One sound, as one segment per piece of its source.
void audio_item(uint64_t& counter, std::string_view seed, DraftMaterials& m, std::vector<Doc>& segments,
                const Sound& sound, const MediaProbes& probes);

}  // namespace lumarro::capcut
