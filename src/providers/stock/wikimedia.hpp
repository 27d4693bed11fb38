#pragma once
// Wikimedia Commons search: up to three search texts, from the whole query
// down to its longest keyword, asked of the Commons action API; when that
// fails, the same texts are asked of the Wikimedia API gateway, whose results
// each need one file lookup.

#include <string>
#include <string_view>
#include <vector>

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

Hits wikimedia_search(const SearchArgs& args);

// The search texts for a query and a filter ("filetype:bitmap" or "filetype:video").
std::vector<std::string> wikimedia_search_variants(std::string_view query, std::string_view filter);

// One metadata entry of an image info with markup removed, entities decoded
// and white space collapsed; empty when missing.
std::string extmetadata_text(const json::Value& info, std::string_view name);

// "File:Eiffel.Tower.jpg" → "Eiffel.Tower"; "File:README" → "README".
std::string wikimedia_file_name(std::string_view title);

}  // namespace lumarro::stock
