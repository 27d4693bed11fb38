#pragma once
// Character files: one cartoon presenter exported to, or imported from, a
// small JSON file anywhere on the user's disk. The content is the
// interface's; here only the extension, the size and UTF-8 are checked.

#include <cstdint>
#include <string>

#include "core/result.hpp"

namespace lumarro {

inline constexpr uint64_t kCharacterSizeLimit = 65'536;

// "A character file ends in .json" unless the extension is json in any case.
Status check_character_path(const std::string& path);

// Block; commands run them on the blocking pool.
Result<std::string> character_file_read(const std::string& path);
// Replaces the file as a whole (through a temporary file beside it), so a
// failed save leaves the earlier file as it was.
Status character_file_save(const std::string& path, const std::string& text);

}  // namespace lumarro
