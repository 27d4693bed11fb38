#include "providers/stock/sources.hpp"

#include <algorithm>
#include <string>

#include "keychain/keys.hpp"

namespace lumarro::stock {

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
    // Only whether the key can be read counts; its value is dropped at once.
    auto value = keychain::read_secret(*row.key_name);
    if (!value) return false;
    keychain::wipe(*value);
    return true;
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
