#pragma once
// Stock search across sources: one source's search by id, and the fan-out
// that asks several sources at once under one shared deadline and merges
// their hits round robin.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/stock/hit.hpp"

namespace lumarro::stock {

// How long the fan-out waits for its sources, counted once all have started.
inline constexpr std::chrono::seconds kSearchDeadline{15};

struct StockSearchRequest {
    std::vector<std::string> sources;  // empty: the sources on by default for the kind
    std::string kind;
    std::string query;
    std::string aspect_ratio;
    std::optional<uint32_t> page;
    std::optional<std::string> job_tag;
};
Result<StockSearchRequest> read_json(const json::Value& v, json::Tag<StockSearchRequest>);

// One source's search; "unknown stock source: {}" for an id it does not know.
Hits stock_provider_search(std::string_view source, const SearchArgs& args);

// Asks the sources of the request side by side and merges their hits.
Hits stock_search_sources(const StockSearchRequest& request);

// The lists merged round robin: every list's first hit in list order, then
// every list's second hit, and so on.
std::vector<StockHit> merge_round_robin(std::vector<std::vector<StockHit>> lists);

}  // namespace lumarro::stock
