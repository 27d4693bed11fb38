#pragma once
// Fonts shipped with the application.

#include <filesystem>
#include <optional>

#include "app/host.hpp"

namespace lumarro {

// The first of "<resources>/fonts", "<executable folder>/fonts" and
// "<working folder>/fonts" that exists as a folder (links followed); nothing
// when none does, which is no error.
std::optional<std::filesystem::path> fonts_dir(Host& host);

}  // namespace lumarro
