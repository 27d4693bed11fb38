#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a
// temporary file of its own next to the target (so overlapping writers never
// share one), is flushed to the disk and then renamed over the target, so the
// target always holds either the old or the complete new content.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lumarro::platform {

struct WriteError {
    enum Stage { Write, Replace } stage;  // writing the temporary file, or renaming it
    std::error_code code;
};

std::expected<void, WriteError> replace_file(const std::filesystem::path& target, std::string_view bytes);

// The whole file as bytes.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

}  // namespace lumarro::platform
