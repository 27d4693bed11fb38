#pragma once
// The sound-effect library shipped with the application.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

// The first of "<resources>/resources/sfx", "<executable folder>/resources/sfx"
// and "<working folder>/resources/sfx" whose "CREDITS.txt" is a regular file;
// nothing when none is. Never fails and creates nothing.
std::optional<std::filesystem::path> sfx_library_path(Host& host);

// The library's folder as text, or "the sound-effect library is missing from
// this install".
Result<std::string> sfx_library_dir(Host& host);

}  // namespace lumarro
