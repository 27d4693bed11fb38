#pragma once
// A CapCut draft built from a render request: the identity of the installed
// CapCut that the draft claims, the timeline placement with its notes, the
// content document, the meta information document and the entry of CapCut's
// project list.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capcut/records.hpp"
#include "render/request.hpp"

namespace lumarro::capcut {

// The installed CapCut's version numbers and platform record.
struct CapCutIdentity {
    std::string new_version = "183.0.0";
    std::string app_version = "9.3.0";
    std::string app_source = "cc";
    std::string os = "windows";
    std::string os_version;
    std::string device_id;
    std::string mac_address;
    int64_t version = 360000;
    int64_t app_id = 359289;
};

inline CapCutIdentity default_capcut_identity() { return {}; }

struct DraftContent {
    std::vector<std::string> notes;
    Doc content;
    uint64_t duration = 0;  // microseconds
};

struct PlacedTimeline {
    std::vector<Doc> tracks;
    DraftMaterials materials;
    std::vector<std::string> notes;
    uint64_t picture_end = 0;  // microseconds
};

// Lays the request out on tracks: scenes on the main video track, overlays on
// a second one, narration, music, sound effects and sound clips on up to four
// sound tracks; notes say what the draft cannot carry.
PlacedTimeline place_timeline(const render::RenderRequest& req, const std::string& seed, const MediaProbes& probes,
                              const std::map<std::string, std::string>& sfx_files,
                              const std::map<std::string, std::string>& last_frames,
                              const std::optional<std::string>& black_picture);

DraftContent build_draft_content(const render::RenderRequest& req, const std::string& seed, const MediaProbes& probes,
                                 const std::map<std::string, std::string>& sfx_files,
                                 const std::map<std::string, std::string>& last_frames, const CapCutIdentity& identity,
                                 const std::optional<std::string>& black_picture);

// "9:16", "16:9", "1:1" or "original".
std::string canvas_ratio(uint32_t width, uint32_t height);

Doc draft_meta_info_json(const std::string& draft_dir, const std::string& drafts_dir, const std::string& name,
                         const std::string& draft_id, uint64_t duration);
Doc project_list_entry_json(const std::string& draft_dir, const std::string& drafts_dir, const std::string& name,
                            const std::string& draft_id, uint64_t duration);

}  // namespace lumarro::capcut
