#pragma once
// Reading a script file from anywhere on the user's disk (plain text,
// Markdown or subtitles) to start a project from: checked by extension, size
// and UTF-8, leading byte-order marks removed.

#include <cstdint>
#include <string>

#include "core/result.hpp"

namespace lumarro {

inline constexpr uint64_t kScriptSizeLimit = 8'388'608;

// Blocks; commands run it on the blocking pool.
Result<std::string> script_read(const std::string& path);

}  // namespace lumarro
