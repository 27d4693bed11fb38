/*
 * Runs one query against several stock sources at once. stock_search_sources turns the request
 * into table rows, starts a task for each row whose key is at hand, then collects the results in
 * the same order against a shared deadline and merges them. Each task owns its arguments and
 * shares a stop flag with the collector, which sets it when the deadline passes. A source's
 * failure becomes a sentence in a list, and that list is returned only if no source delivered a
 * hit.
 */
#include "providers/stock/search.hpp"

#include <fmt/format.h>
#include <atomic>
#include <memory>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "json/read.hpp"
#include "keychain/credential_store.hpp"
#include "keychain/keys.hpp"
#include "providers/stock/sources.hpp"

namespace lumarro::stock {

namespace {

constexpr std::string_view kSearchLog = "lumarro_lib::providers::stock";

struct SourceTask {
    std::string id;
    std::string_view label;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<Hits> result;
};

// An empty source list takes the default rows from stock_sources_for_kind, which have a key and
// are sorted by order. Named sources keep the order of the request, which later decides who comes
// first in the merge; an unknown id, or a source that does not serve the kind, is dropped without
// an error. Their keys are not checked until the tasks are started.
std::vector<const StockSourceSpec*> resolve_sources(const StockSearchRequest& request) {
    bool video = request.kind == "video";
    std::vector<const StockSourceSpec*> rows;
    if (request.sources.empty()) {
        for (const auto* row : stock_sources_for_kind(request.kind))
            if (row->default_on) rows.push_back(row);
        return rows;
    }
    for (const auto& id : request.sources) {
        const StockSourceSpec* row = stock_source(id);
        if (row && (video ? row->video : row->image)) rows.push_back(row);
    }
    return rows;
}

// The sentence of a source's search that ended without an answer; `why` goes to the log.
std::string stopped_unexpectedly(const SourceTask& task, std::string_view why) {
    log::warn(kSearchLog, "stock search: {} did not finish: {}", task.id, why);
    return fmt::format("{} stopped searching unexpectedly \u2014 try again.", task.label);
}

// The task's result once it is there or the deadline has passed (none then).
// Waits in short real-time steps so that a replaced clock is followed.
std::optional<Hits> wait_until(std::future<Hits>& result, Clock::time_point deadline) {
    while (true) {
        // Looked at before the clock, so a result that is ready counts even after the deadline.
        // Sources are collected one by one: if the first uses up all the time, the others that
        // finished meanwhile still deliver.
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
        auto left = deadline - clock().now();
        if (left <= Clock::duration::zero()) return std::nullopt;
        auto step = std::min<Clock::duration>(left, std::chrono::milliseconds(10));
        if (result.wait_for(step) == std::future_status::ready) break;
    }
    // Rethrows whatever the task threw, which is why the caller wraps this function in a try
    // block.
    return result.get();
}

}  // namespace

Result<StockSearchRequest> read_json(const json::Value& v, json::Tag<StockSearchRequest>) {
    StockSearchRequest out;
    json::Record r(v, "StockSearchRequest");
    // Leaving "sources" out reads as an empty list, which resolve_sources takes as a wish for the
    // default sources.
    r.with_default("sources", out.sources, std::vector<std::string>{})
        .required("kind", out.kind)
        .required("query", out.query)
        .required("aspectRatio", out.aspect_ratio)
        .optional("page", out.page)
        .optional("jobTag", out.job_tag);
    LUM_CHECK(r.finish());
    return out;
}

Hits stock_provider_search(std::string_view source, const SearchArgs& args) {
    if (const StockSourceSpec* row = stock_source(source)) return row->search(args);
    return fail(fmt::format("unknown stock source: {}", source));
}

std::vector<StockHit> merge_round_robin(std::vector<std::vector<StockHit>> lists) {
    std::vector<StockHit> merged;
    // Lists a1 a2 a3 and b1 merge to a1 b1 a2 a3: an exhausted list is passed over, and the first
    // round that takes nothing ends the loop. Hits found by two sources are not folded into one.
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (auto& list : lists) {
            if (i >= list.size()) continue;
            merged.push_back(std::move(list[i]));
            any = true;
        }
        if (!any) return merged;
    }
}

Hits stock_search_sources(const StockSearchRequest& request) {
    auto rows = resolve_sources(request);
    if (rows.empty())
        return fail(
            fmt::format("no stock source is set up for {}s \u2014 the free archives should always be"
                        "              available, so this usually means the source id was not recognised",
                        request.kind));
    // A lone source is asked for twice as many hits. The count is taken before keys are read, so a
    // source left out for want of a key still leaves the others at 12.
    const uint32_t per_page = rows.size() == 1 ? 24 : 12;
    // Pages count from 1; a missing page and page 0 both mean the first.
    const uint32_t page = std::max<uint32_t>(request.page.value_or(1), 1);

    std::vector<SourceTask> tasks;
    for (const auto* row : rows) {
        std::string key;
        if (row->key_name) {
            auto secret = keychain::read_secret(*row->key_name);
            if (!secret) continue;  // no key, no search: the source is left out silently
            key = std::move(*secret);
        }
        // Owned jointly by the task entry and the closure in the arguments, so the flag exists for
        // as long as either side can still use it.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        SearchArgs args{std::move(key),
                        request.query,
                        request.kind,
                        request.aspect_ratio,
                        per_page,
                        page,
                        [stop] { return stop->load(); }};
        std::string id(row->id);
        // The arguments move into the task, which must be mutable to wipe its copy of the key once
        // the search has returned.
        tasks.push_back({id, row->label, stop, start_task([id, args = std::move(args)]() mutable {
                             Hits hits = stock_provider_search(id, args);
                             keychain::wipe(args.key);
                             return hits;
                         })});
    }
    const auto deadline = clock().now() + kSearchDeadline;
    const auto limit = kSearchDeadline.count();

    std::vector<std::vector<StockHit>> lists;
    std::vector<std::string> errors;
    for (auto& task : tasks) {
        std::optional<Hits> outcome;
        try {
            outcome = wait_until(task.result, deadline);
        } catch (const std::exception& e) {
            errors.push_back(stopped_unexpectedly(task, e.what()));
            continue;
        } catch (...) {
            errors.push_back(stopped_unexpectedly(task, "the task failed"));
            continue;
        }
        if (!outcome) {
            // Only asks the search to stop; the collector does not wait for it to do so.
            task.stop->store(true);
            log::warn(kSearchLog, "stock search: {} missed the {}s deadline", task.id, limit);
            errors.push_back(fmt::format("{} took longer than {} s to answer \u2014 try again in a few minutes.",
                                         task.label, limit));
            continue;
        }
        if (!*outcome) {
            errors.push_back(outcome->error());
            continue;
        }
        for (auto& hit : **outcome) hit.source = task.id;
        lists.push_back(std::move(**outcome));
    }
    auto merged = merge_round_robin(std::move(lists));
    // One hit from anywhere hides all failures. With no hits, a single failure makes the whole
    // search fail, even if other sources answered properly with nothing.
    if (merged.empty() && !errors.empty()) {
        std::string joined;
        // Each source's failure is a sentence of its own that names it.
        for (const auto& e : errors) joined += (joined.empty() ? "" : " ") + e;
        return fail(joined);
    }
    return merged;
}

}  // namespace lumarro::stock
