#include "commands/stock.hpp"

#include <vector>

#include "music/music_tracks.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/pick.hpp"
#include "providers/stock/search.hpp"

namespace lumarro::commands {

Result<json::Out> stock_pick(CommandContext& c) {
    auto req = LUM_TRY(c.arg<StockPickRequest>("req"));
    return to_json(LUM_TRY(stock_download(req, [&c] { return c.cancelled(); })));
}

Result<json::Out> stock_search(CommandContext& c) {
    auto req = LUM_TRY(c.arg<stock::StockSearchRequest>("req"));
    std::vector<stock::StockHit> hits = LUM_TRY(stock::stock_search_sources(req));
    json::Out out = json::Out::array();
    for (const auto& h : hits) out.push_back(stock::to_json(h));
    return out;
}

Result<json::Out> stock_sources(CommandContext& c) {
    auto kind = LUM_TRY(c.arg<std::string>("kind"));
    return lumarro::stock_sources(kind);
}

}  // namespace lumarro::commands
