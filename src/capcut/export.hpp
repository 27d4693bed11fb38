#pragma once
// The CapCut export: a render request written as a CapCut draft folder, its
// media measured and optionally copied, registered in CapCut's project list,
// with a subtitles file beside it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capcut/draft.hpp"
#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "platform/host.hpp"
#include "render/request.hpp"

namespace lumarro {

struct CapCutExportRequest {
    render::RenderRequest request;
    std::string project_id;
    std::string name;
    bool copy_media = false;
    std::optional<std::vector<render::RenderScene>> subtitle_scenes;
};
Result<CapCutExportRequest> read_json(const json::Value& v, json::Tag<CapCutExportRequest>);

// Letters, numbers, spaces, "-" and "_" stay; every other character becomes
// "_"; spaces at both ends go.
std::string clean_draft_name(std::string_view name);

// The cleaned name, or "name (2)", "name (3)" ... when a folder of that name
// already holds a draft with another id.
std::string free_draft_name(const std::filesystem::path& drafts_dir, const std::string& name,
                            const std::string& draft_id);

struct PreparedMedia {
    render::RenderRequest request;
    capcut::MediaProbes probes;
    std::map<std::string, std::string> sfx_files;
    std::map<std::string, std::string> last_frames;
    std::optional<std::string> black_picture;
};

// Measures every media file of the request once, copies them into the draft's
// media folder when asked, and makes the last-frame and black pictures.
// "could not create the draft's media folder: {}"; a media folder that is a
// link is refused (library/paths.hpp link_refusal).
Result<PreparedMedia> prepare_draft_media(Host& host, render::RenderRequest req, bool copy_media,
                                          const std::filesystem::path& draft_dir);

// The measurement of one file: a picture from its header, else ffmpeg's report.
capcut::MediaProbe probe_media(Host& host, const std::string& path);
// Length, sound and frame size from ffmpeg's report on "-i path".
capcut::MediaProbe probe_from_ffmpeg_report(std::string_view stderr_text);
void push_unique_path(std::vector<std::string>& list, const std::string& path);

// Puts the draft into CapCut's project list; on failure appends one note and
// answers false.
bool register_in_project_list(const std::filesystem::path& drafts_dir, const std::string& draft_dir,
                              const std::string& drafts_dir_text, const std::string& name, const std::string& draft_id,
                              uint64_t duration, std::vector<std::string>& notes);

Result<json::Out> export_capcut_draft(Host& host, CapCutExportRequest req);

}  // namespace lumarro
