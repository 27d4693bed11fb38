#pragma once
// Pixabay search: pictures or videos for a query with the user's API key.

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

Hits pixabay_search(const SearchArgs& args);

}  // namespace lumarro::stock
