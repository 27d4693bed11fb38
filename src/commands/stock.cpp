#include "commands/stock.hpp"

#include <chrono>
#include <string_view>
#include <vector>

#include "providers/stock/hit.hpp"
#include "providers/stock/pick.hpp"
#include "providers/stock/search.hpp"
#include "providers/stock/sources.hpp"

namespace lumarro::commands {

namespace {

// How long the source listing, which answers on the window's thread, waits for
// the credential store: a Secret Service waiting on an unlock prompt would
// otherwise freeze the window for as long as the prompt stays open.
constexpr std::chrono::milliseconds kKeyCheckBudget{500};

json::Out sources_answer(std::string_view kind) {
    json::Out list = json::Out::array();
    for (const auto* row : stock::stock_sources_for_kind_within(kind, kKeyCheckBudget)) {
        json::Out o = json::Out::object();
        o["id"] = row->id;
        o["label"] = row->label;
        o["needsKey"] = row->key_name.has_value();
        o["attributionRequired"] = row->attribution_required;
        o["license"] = row->license;
        list.push_back(std::move(o));
    }
    return list;
}

}  // namespace

Result<json::Out> stock_pick(CommandContext& c) {
    auto req = LUM_TRY(c.arg<StockPickRequest>("req"));
    StoreCancel cancel{[&c] { return c.cancelled(); }, [&c] { return c.commit(); }};
    return to_json(LUM_TRY(stock_download(req, cancel)));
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
    return sources_answer(kind);
}

}  // namespace lumarro::commands
