#pragma once
// Pexels search: photos or videos for a query with the user's API key.

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

inline constexpr std::string_view kPexelsLicense = "Pexels License (free, attribution not required)";

Hits pexels_search(const SearchArgs& args);

// The MP4 file of a Pexels video to download: the widest up to 1920 pixels
// (wider files count as 1920), the later one of equal scores.
const json::Value* pick_pexels_file(const json::Value& video);

}  // namespace lumarro::stock
