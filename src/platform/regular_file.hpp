#pragma once
// The kind of a file a user named, learnt without opening it: opening a pipe
// (FIFO) waits until a writer comes, and folders and devices are no input
// for the commands either. User-named files are checked before they are
// opened or handed to ffmpeg.

#include <filesystem>
#include <string>

namespace lumarro::platform {

enum class PathKind {
    Missing,  // nothing there (or it cannot be looked at)
    Regular,  // a regular file, possibly behind a link
    Other,    // a folder, a pipe, a socket or a device
};

PathKind path_kind(const std::filesystem::path& path);

// "{path} is not a regular file".
std::string not_a_regular_file(const std::filesystem::path& path);

}  // namespace lumarro::platform
