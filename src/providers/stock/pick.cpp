#include "providers/stock/pick.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "ass/text.hpp"
#include "library/paths.hpp"
#include "scenesync/sync_files.hpp"
#include "json/read.hpp"
#include "providers/cancel.hpp"
#include "providers/http.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/search.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// Runs a job beside a watch on its job tag and answers whichever ends first:
// the job's result, or "cancelled". A cancelled job is left to end on its own;
// the flag it is handed turns true so it can stop early. An absent or empty
// tag runs the job alone.
template <class T>
Result<T> run_cancellable(const std::optional<std::string>& tag,
                          std::function<Result<T>(std::function<bool()> cancelled)> job) {
    if (!tag || tag->empty()) return job([] { return false; });
    if (is_cancelled(*tag)) return fail("cancelled");

    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::optional<Result<T>> result;
        std::atomic<bool> cancelled{false};
    };
    auto shared = std::make_shared<Shared>();
    // The job gets a thread of its own: this command already holds a slot of
    // the task pool while it waits, and a burst of tagged commands must never
    // fill the pool with waiters whose jobs sit queued behind them.
    auto run = [shared, job] {
        Result<T> r = fail("cancelled");
        try {
            r = job([shared] { return shared->cancelled.load(); });
        } catch (...) {
            std::string what = report_panic(std::current_exception(), "task");
            r = fail(fmt::format("background task failed: task panicked with message {}", json_quote_for_panic(what)));
        }
        std::lock_guard g(shared->m);
        shared->result = std::move(r);
        shared->cv.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        return job([] { return false; });  // no thread to spare: the job runs here, not cancellable
    }
    std::jthread watch([shared, tag = *tag](std::stop_token stop) {
        if (!wait_cancelled(tag, stop)) return;
        std::lock_guard g(shared->m);
        shared->cancelled = true;
        shared->cv.notify_all();
    });
    std::unique_lock lock(shared->m);
    shared->cv.wait(lock, [&] { return shared->result.has_value() || shared->cancelled.load(); });
    // A job that saw the cancel and stopped may answer before this wait wakes:
    // its failure is the cancel, not an error of its own.
    if (shared->result && (shared->result->has_value() || !shared->cancelled)) return std::move(*shared->result);
    return fail("cancelled");
}

std::string io_error(const std::error_code& ec) { return ec.message(); }

}  // namespace

Result<StockPickRequest> read_json(const json::Value& v, json::Tag<StockPickRequest>) {
    StockPickRequest out;
    json::Record r(v, "StockPickRequest");
    r.required("projectId", out.project_id)
        .required("sceneId", out.scene_id)
        .required("source", out.source)
        .required("kind", out.kind)
        .required("fullUrl", out.full_url)
        .required("attribution", out.attribution)
        .optional("license", out.license)
        .optional("sourceUrl", out.source_url)
        .optional("jobTag", out.job_tag);
    LUM_CHECK(r.finish());
    return out;
}

std::string stock_file_extension(std::string_view full_url, std::string_view kind) {
    std::string_view name = full_url.substr(0, full_url.find('?'));
    if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    std::string ext;
    if (size_t dot = name.rfind('.'); dot != std::string_view::npos) ext = text::ascii_lower(name.substr(dot + 1));
    std::string_view wanted = kind == "video" ? "video" : "image";
    if (media_kind(ext) == wanted) return ext;
    return kind == "video" ? "mp4" : "jpg";
}

Result<VisualAsset> stock_download(const StockPickRequest& request, std::function<bool()> cancelled) {
    std::string ext = stock_file_extension(request.full_url, request.kind);
    VisualFilePath target = LUM_TRY(visual_file_path(request.project_id, request.scene_id, ext));
    // The transfer lands under a name no item owns, so another store for the
    // same scene cannot prune it halfway; it takes the scene's name only once
    // complete, under the scene's lock.
    fs::path staging = target.folder / fmt::format(".stock-{}", target.file.filename().native());
    http::DownloadLimits limits;
    limits.cancelled = std::move(cancelled);
    LUM_CHECK(http::download_to_file(request.full_url, staging, kStockPickCap, limits));
    {
        auto guard = lock_scene_visuals(request.project_id, target.prefix);
        std::error_code ec;
        fs::rename(staging, target.file, ec);
        if (ec) {
            fs::remove(staging, ec);
            return fail(fmt::format("failed to save download: {}", io_error(ec)));
        }
        prune_scene_visuals(target.folder, target.prefix, target.file, {});
    }
    VisualAsset asset;
    asset.kind = request.kind;
    asset.source = request.source;
    asset.path = path_text(target.file);
    asset.attribution = request.attribution;
    if (request.license && !request.license->empty()) asset.license = request.license;
    if (request.source_url && !request.source_url->empty()) asset.source_url = request.source_url;
    return asset;
}

}  // namespace lumarro
