#pragma once
// File kinds by extension, and SceneSync on the user's own folders: listing
// the pictures, clips and timing files of a folder, reading one timing file
// as text, and writing a new sheet folder of text files.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro {

// The last component of a path the way path parsers see it: trailing
// separators and "." segments do not count; none for a root, an empty path,
// "." or "..".
std::optional<std::string> last_path_component(const std::filesystem::path& p);

// The extension of the path's last component with ASCII capitals lowered:
// "A.PNG" → "png", "a.tar.gz" → "gz". Empty when there is none (no ".", a
// name such as ".srt" whose only dot leads, "..") or it is not valid UTF-8.
std::string lowercase_extension(const std::filesystem::path& p);

// "image", "video" or "audio" for a lower-case extension; none otherwise.
std::optional<std::string_view> media_kind(std::string_view lower_ext);

// The extensions of timing files, in the order messages list them.
inline constexpr std::string_view kCueExtensions[] = {"txt", "csv", "tsv", "srt", "vtt"};
// The largest timing file that is read.
inline constexpr uint64_t kCueFileLimit = 2'097'152;

struct MediaFile {
    std::string path;
    std::string name;
    std::string kind;  // "image", "video", "cues", or "skipped"
    // Why a "skipped" entry is left out, as the sentence the user reads.
    std::optional<std::string> reason;
};
json::Out to_json(const MediaFile& f);

// The pictures, clips and timing files directly in a folder, in listing
// order. An entry named as one of them that is not a file (a named pipe, a
// folder, a link to nothing) is listed as "skipped" with the reason, so the
// import can say what it left out; other entries are passed over.
Result<std::vector<MediaFile>> sync_folder_media(const std::string& dir);
// The text of one timing file (invalid UTF-8 replaced, leading byte-order marks dropped).
Result<std::string> sync_read_cues(const std::string& path);
// Creates a new sheet folder named after `folder` inside `dir` with an empty
// "images" folder and one file per entry; answers the sheet folder's path.
Result<std::string> sync_write_sheet(const std::string& dir, const std::string& folder,
                                     const std::map<std::string, std::string>& files);

// The sheet folder name made of the interface's folder name.
std::string sheet_folder_name(std::string_view folder);

}  // namespace lumarro
