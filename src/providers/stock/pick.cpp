/*
 * Stores a picked stock file as a scene's visual. Kind and address give the extension and with it
 * the final path; the bytes go to a staging file first, a picture is then checked, and only after
 * that is the scene locked, the cancel handle asked to commit and the staging file renamed into
 * place. Older visuals are pruned last, so a pick that is refused or cancelled leaves them as they
 * were.
 */
#include "providers/stock/pick.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/ascii.hpp"
#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "json/read.hpp"
#include "library/paths.hpp"
#include "library/picture_header.hpp"
#include "providers/cancel.hpp"
#include "providers/http.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/search.hpp"
#include "providers/stock/sources.hpp"
#include "scenesync/sync_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

std::string io_error(const std::error_code& ec) { return ec.message(); }

}  // namespace

// The kind is not compared with a list of known values here; the code below handles every text
// other than "video" as a picture.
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
    // The folders and host are cut off before the dot is looked for, otherwise a dot in the host
    // name could pass for the start of an extension. A last part "Photo.PNG?w=940" ends up as
    // "png".
    if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    std::string ext;
    if (size_t dot = name.rfind('.'); dot != std::string_view::npos) ext = ascii_lower(name.substr(dot + 1));
    std::string_view wanted = kind == "video" ? "video" : "image";
    // The address's extension counts only when it fits the kind: a clip whose address names a
    // picture file is stored as "mp4". The same default covers a name without a dot, whose
    // extension is empty.
    if (media_kind(ext) == wanted) return ext;
    return kind == "video" ? "mp4" : "jpg";
}

Result<VisualAsset> stock_download(const StockPickRequest& request, const StoreCancel& cancel) {
    std::string ext = stock_file_extension(request.full_url, request.kind);
    VisualFilePath target = LUM_TRY(visual_file_path(request.project_id, request.scene_id, ext));
    // The transfer lands under a name no item owns, so another store for the
    // same scene cannot prune it halfway; it takes the scene's name only once
    // complete, under the scene's lock. The name carries this process's id, so
    // a run killed halfway leaves a file the next start knows to be unowned.
    fs::path staging = target.folder / fmt::format(".stock-{}-{}", ::getpid(), target.file.filename().native());
    http::DownloadLimits limits;
    limits.cancelled = cancel.cancelled;
    LUM_CHECK(http::download_to_file(request.full_url, staging, kStockPickCap, limits));
    // A picture the render's decoder could not take never becomes the scene's.
    if (request.kind != "video") {
        // The check reads the staging file before the scene's lock is taken, so other stores for
        // the scene do not wait for it.
        if (auto problem = picture_file_problem(staging)) {
            std::error_code ec;
            fs::remove(staging, ec);
            const auto* source = stock::stock_source(request.source);
            std::string from = source ? std::string(source->label) : request.source;
            return fail(picture_refusal("The picture from " + from, *problem) + " Pick another.");
        }
    }
    {
        auto guard = lock_scene_visuals(request.project_id, target.prefix);
        std::error_code ec;
        // The last point where a cancel can win: once the commit succeeds, the rename follows
        // without asking again. Asking under the lock keeps another store for the scene from
        // coming between the decision and the rename.
        if (!cancel.committed()) {
            fs::remove(staging, ec);
            return fail("cancelled");
        }
        // Both names are in one folder, so the file is moved within one file system rather than
        // copied, and a reader never meets a half-written visual.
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
    // An empty text counts as absent, so the asset holds either a licence with content or none;
    // the source address is handled alike.
    if (request.license && !request.license->empty()) asset.license = request.license;
    if (request.source_url && !request.source_url->empty()) asset.source_url = request.source_url;
    return asset;
}

}  // namespace lumarro
