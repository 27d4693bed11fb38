/*
 * Keeps a mutex-guarded list of granted places and tests paths against it. resolve compares real
 * paths and needs the file to exist, while covers_lexically works on the path text alone; both
 * leave the depth rule to inside, which expects normalised paths.
 */
#include "platform/asset_scope.hpp"

#include <fmt/format.h>

namespace lumarro::platform {

namespace fs = std::filesystem;

namespace {

// The path without a trailing separator, so "a/b/" and "a/b" compare equal.
fs::path trimmed(fs::path p) {
    // Normalising "/a/b/" keeps the final separator as an empty filename, which parent_path then
    // drops; a bare root stays as it is.
    p = p.lexically_normal();
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return p;
}

}  // namespace

Status AssetScope::allow(const fs::path& path, Depth depth) {
    if (path.empty() || !path.is_absolute()) return fail(fmt::format("the path {} is not absolute", path.string()));
    std::lock_guard lock(m_);
    grants_.push_back({trimmed(path), depth});
    return {};
}

bool AssetScope::inside(const fs::path& file, const fs::path& base, Depth depth) {
    switch (depth) {
        case Depth::File:
            return file == base;
        case Depth::OneLevel:
            return file == base || file.parent_path() == base;
        case Depth::Recursive: {
            if (file == base) return true;
            auto rel = file.lexically_relative(base);
            // Compared by whole components: under base /a/b, /a/b/c gives "c" and is inside, while
            // /a/bc gives "../bc" and is not.
            return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
        }
    }
    return false;
}

bool AssetScope::covers_lexically(const fs::path& requested) const {
    if (!requested.is_absolute()) return false;
    fs::path p = trimmed(requested);
    std::lock_guard lock(m_);
    for (const auto& g : grants_)
        if (inside(p, g.path, g.depth)) return true;
    return false;
}

std::optional<fs::path> AssetScope::resolve(const fs::path& requested) const {
    if (!requested.is_absolute()) return std::nullopt;
    std::error_code ec;
    fs::path real = fs::canonical(requested, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    std::vector<Grant> grants;
    {
        // Copied so that the disk lookups below run without holding the lock.
        std::lock_guard lock(m_);
        grants = grants_;
    }
    for (const auto& g : grants) {
        // Grants are compared in their real form too, so a granted folder
        // reached through a link (or a temporary folder behind one) works.
        fs::path base = fs::canonical(g.path, ec);
        // A granted place that does not exist yet is passed over, and tried again on the next
        // request.
        if (ec) continue;
        if (inside(real, base, g.depth)) return real;
    }
    return std::nullopt;
}

size_t AssetScope::size() const {
    std::lock_guard lock(m_);
    return grants_.size();
}

}  // namespace lumarro::platform
