#pragma once
// Folders the program writes into or deletes in, reached from a trusted root
// without following links. A link planted in place of a folder below the
// root (a project's "visuals", the workspace's "graphics") would otherwise
// send writes and deletions to the link's target, outside the root.

#include <expected>
#include <filesystem>
#include <system_error>

namespace lumarro::platform {

struct FolderError {
    std::filesystem::path link;  // the component that is a link; empty for other errors
    std::error_code code;        // the system's reason when no link was found
};

// Makes sure `root / below` is a real folder: every component of `below` is a
// folder (created, mode 0755, when missing and `create` is set) and none is a
// link. The root itself is taken as it is: the user may keep the library
// behind a link. `below` is relative, without "." or ".." components (else
// EINVAL). Answers `root / below`.
std::expected<std::filesystem::path, FolderError> real_folder_below(const std::filesystem::path& root,
                                                                    const std::filesystem::path& below,
                                                                    bool create = true);

}  // namespace lumarro::platform
