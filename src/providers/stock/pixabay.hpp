#pragma once
// Pixabay search: pictures or videos for a query with the user's API key.

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

inline constexpr std::string_view kPixabayLicense = "Pixabay Content License (free, attribution not required)";

Hits pixabay_search(const SearchArgs& args);

}  // namespace lumarro::stock
