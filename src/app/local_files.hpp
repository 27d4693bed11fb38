#pragma once
// Whole-file reads and replacing writes on local files. A replacing write
// goes to a temporary file beside the target and is renamed over it, so a
// reader never sees a half-written file and a failed write leaves the old
// one in place.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lumarro {

// The whole content of a regular file (a folder or unreadable file fails).
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& p);

// Writes bytes to p through a temporary file in the same folder and a rename.
std::expected<void, std::error_code> replace_file(const std::filesystem::path& p, std::string_view bytes);

// The operating system's text for an error.
std::string error_text(const std::error_code& ec);

}  // namespace lumarro
