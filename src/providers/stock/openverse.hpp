#pragma once
// Openverse search: openly licensed pictures, each with a credit line and a
// licence text built from the item's licence code, version and address.

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

Hits openverse_search(const SearchArgs& args);

// "CC BY-SA 4.0 (https://...)", "CC0", "Public Domain Mark", "Unknown licence" ...
std::string openverse_license_text(const json::Value& item);
// The item's credit line: its own attribution cut before the licence link
// sentence, else built from title, creator and licence text.
std::string openverse_attribution(const json::Value& item, std::string_view license_text);

}  // namespace lumarro::stock
