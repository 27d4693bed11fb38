#pragma once
// The sound-effect library shipped with the application.

#include <filesystem>
#include <optional>

#include "platform/host.hpp"

namespace lumarro {

// The first of "<resources>/resources/sfx", "<executable folder>/resources/sfx"
// and "<working folder>/resources/sfx" whose "CREDITS.txt" is a regular file;
// nothing when none is. Never fails and creates nothing.
std::optional<std::filesystem::path> sfx_library_path(Host& host);

}  // namespace lumarro
