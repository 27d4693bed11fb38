#pragma once
// The free stock sources this program knows: one fixed table with each
// source's id, label, API key name, licence text, listing order, the kinds
// of media it serves and its search, and the list of sources usable for a
// kind.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

struct StockSourceSpec {
    std::optional<std::string_view> key_name = std::nullopt;  // credential-store entry of the source's key
    std::string_view id = {};
    std::string_view label = {};
    std::string_view license = {};
    uint8_t order = 0;  // smaller first
    bool image = false;
    bool video = false;
    bool attribution_required = false;
    bool default_on = false;  // asked by an automatic search
    Hits (*search)(const SearchArgs& args) = nullptr;
};

std::span<const StockSourceSpec> stock_source_table();

// The row of a source id; none for an id not in the table.
const StockSourceSpec* stock_source(std::string_view id);

// True when the source needs no key or its key can be read from the
// credential store; the key's value is not kept.
bool stock_key_present(const StockSourceSpec& row);

// The sources usable for a kind ("video" exactly: those serving clips; any
// other text: those serving pictures) whose key is present, sorted by order.
std::vector<const StockSourceSpec*> stock_sources_for_kind(std::string_view kind);

// The same list for a caller that must not wait on the credential store (the
// window's thread): the keys are read on threads of their own, and a key whose
// read has not finished within `budget` counts as not readable. A read still
// running is shared by the next listing rather than started again.
std::vector<const StockSourceSpec*> stock_sources_for_kind_within(std::string_view kind,
                                                                  std::chrono::milliseconds budget);

}  // namespace lumarro::stock
