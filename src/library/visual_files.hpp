#pragma once
// Bringing the user's own files into a project: reference pictures ("refs"),
// media ("media") and a scene's visual ("visuals"), each copied under a new
// name "<stem>_<milliseconds>.<extension>"; removing a reference; and the
// naming and pruning helpers shared by every writer of scene visuals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro {

// Milliseconds since 1970-01-01 UTC; 0 for a clock set before then.
uint64_t unix_time_ms();

// Deletes the older files of one item (a scene, or a scene's shot) from a
// visuals folder: every regular file other than `keep` and the `also_keep`
// paths whose stem is the prefix itself or the prefix, "_" and the decimal
// time of the naming rule ("scene-3_1712345678901"). Files of the item's shots
// ("scene-3__shot2_...") and of other items ("scene-30_...", and
// "scene_3_..." for the item "scene") stay. Failures are skipped; it never fails.
void prune_scene_visuals(const std::filesystem::path& folder, std::string_view prefix,
                         const std::filesystem::path& keep, const std::vector<std::string>& also_keep);

// Where a new visual of an item goes: the project's visuals folder (created if
// missing), the item's file-name prefix (the media id made safe) and the file
// "<prefix>_<milliseconds>.<extension>" in that folder (not created).
struct VisualFilePath {
    std::filesystem::path folder;
    std::string prefix;
    std::filesystem::path file;
};
Result<VisualFilePath> visual_file_path(std::string_view project_id, std::string_view media_id,
                                        std::string_view extension);

// Held while one item's new visual is stored and its older ones pruned, so
// that two stores for the same item never remove each other's file.
std::unique_lock<std::mutex> lock_scene_visuals(std::string_view project_id, std::string_view prefix);

// How a store that its call's job tag may cancel hears of the cancel.
// `cancelled` is polled while the file is fetched. `commit` is asked once,
// under the item's lock, just before the new file replaces the item's older
// ones: false (the call was cancelled) stores nothing; true binds the call to
// answer with this store's result, so a cancel landing during the write can
// no longer answer "cancelled" over older files already removed. Either may
// be empty: a store that cannot be cancelled.
struct StoreCancel {
    std::function<bool()> cancelled;
    std::function<bool()> commit;
    bool stopped() const { return cancelled && cancelled(); }
    bool committed() const { return !commit || commit(); }
};

struct ImportedMedia {
    std::string kind;  // "image", "video" or "audio"
    std::string path;
    std::string label;
};
json::Out to_json(const ImportedMedia& m);

struct VisualAsset {
    std::string kind;
    std::string source;
    std::string path;
    std::optional<std::string> attribution;
    std::optional<std::string> license;
    std::optional<std::string> source_url;
};
json::Out to_json(const VisualAsset& v);

// The imports block; commands run them on the blocking pool.
Result<std::string> reference_import(const std::string& project_id, const std::string& src_path,
                                     const std::string& name);
Result<ImportedMedia> media_import(const std::string& project_id, const std::string& src_path);
Result<VisualAsset> visual_import(const std::string& project_id, const std::string& scene_id,
                                  const std::string& src_path);
// Deletes a file lying directly in the project's "refs" folder; a path that
// no longer exists counts as removed.
Status reference_remove(const std::string& project_id, const std::string& path);

}  // namespace lumarro
