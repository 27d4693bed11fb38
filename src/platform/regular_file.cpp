/*
 * Tells by a stat call what a path leads to, and words the refusal.
 */
#include "platform/regular_file.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace lumarro::platform {

PathKind path_kind(const std::filesystem::path& path) {
    struct stat st{};
    // Any stat failure counts as Missing, a dangling link included.
    if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

std::string not_a_regular_file(const std::filesystem::path& path) {
    return fmt::format("{} is not a regular file", path_text(path));
}

}  // namespace lumarro::platform
