#pragma once
// NASA Image and Video Library search: items of the search answer, each with
// one asset-manifest lookup that chooses the file to download.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

Hits nasa_search(const SearchArgs& args);

// The file of a manifest (a list of addresses) to download: by size variant
// ("~orig.", "~large." ...) and file ending, made https and path-encoded.
std::optional<std::string> pick_manifest_url(const std::vector<std::string>& links, bool video);

// A NASA id as a hit id: runs of other characters than ASCII letters, digits,
// "-" and "." become "_", "_" and "." are trimmed, at most 120 characters,
// "unknown" when nothing is left.
std::string nasa_safe_id(std::string_view nasa_id);

}  // namespace lumarro::stock
