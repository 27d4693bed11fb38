#pragma once
// The places on disk that the page may read through the window's asset
// address: folders granted recursively or one level deep, and single files.
// A request is served only when the file's real path (symbolic links and
// ".." resolved) lies inside a grant, so a link or a dotted path inside a
// granted folder cannot reach a file outside it.

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/result.hpp"

namespace lumarro::platform {

class AssetScope {
public:
    enum class Depth { Recursive, OneLevel, File };

    // Adds a grant. The path must be absolute; it need not exist yet.
    Status allow(const std::filesystem::path& path, Depth depth);

    // The real path of a regular file that the page may read, or nothing. A
    // path that cannot be resolved (missing, dangling link) yields nothing.
    std::optional<std::filesystem::path> resolve(const std::filesystem::path& requested) const;

    // True when the path, as written, names a place inside a grant (used to
    // tell "not found" from "not allowed" without touching the disk).
    bool covers_lexically(const std::filesystem::path& requested) const;

    size_t size() const;

private:
    struct Grant {
        std::filesystem::path path;  // absolute, lexically normal
        Depth depth;
    };
    static bool inside(const std::filesystem::path& file, const std::filesystem::path& base, Depth depth);

    mutable std::mutex m_;
    std::vector<Grant> grants_;
};

}  // namespace lumarro::platform
