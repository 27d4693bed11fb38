#include "providers/stock/sources.hpp"

#include <algorithm>

namespace lumarro::stock {

namespace {

// Whether a key is stored. The credential store is wired in here; until then
// no key counts as stored, so only the sources without a key are offered.
bool stored_key_readable(std::string_view key_name) {
    (void)key_name;
    return false;
}

}  // namespace

const std::array<StockSourceSpec, 6>& stock_source_table() {
    static const std::array<StockSourceSpec, 6> table{{
        {"PEXELS_API_KEY", "pexels", "Pexels", "Pexels License (free, attribution not required)", 10, true, true,
         false, true},
        {"PIXABAY_API_KEY", "pixabay", "Pixabay", "Pixabay Content License (free, attribution not required)", 12,
         true, true, false, true},
        {std::nullopt, "openverse", "Openverse", "Creative Commons, per item \u2014 the credit line says which", 18,
         true, false, true, true},
        {std::nullopt, "wikimedia", "Wikimedia Commons", "Varies per file \u2014 see the item page", 20, true, true,
         true, true},
        {std::nullopt, "nasa", "NASA", "NASA media guidelines (public domain, third-party material excepted)", 25,
         true, true, false, true},
        {std::nullopt, "archive", "Internet Archive", "Public domain / Creative Commons \u2014 see the item page", 35,
         false, true, false, false},
    }};
    return table;
}

bool stock_key_present(const StockSourceSpec& row) {
    if (!row.key_name) return true;
    return stored_key_readable(*row.key_name);
}

std::vector<const StockSourceSpec*> stock_sources_for_kind(std::string_view kind) {
    bool video = kind == "video";
    std::vector<const StockSourceSpec*> rows;
    for (const auto& row : stock_source_table()) {
        if (!(video ? row.video : row.image)) continue;
        if (!stock_key_present(row)) continue;
        rows.push_back(&row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return rows;
}

}  // namespace lumarro::stock
