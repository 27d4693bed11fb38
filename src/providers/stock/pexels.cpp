/*
 * Turns one Pexels search into stock hits: pexels_search builds the address, sends the key in the
 * Authorization header and passes each entry of the answer through photo_hit or video_hit. Whether
 * clips are wanted decides the endpoint, the array read from the answer and the mapper, so these
 * three choices must stay in step. An entry that lacks an id or a file to download is dropped on
 * its own, while a failed fetch ends the whole search with its error.
 */
#include "providers/stock/pexels.hpp"

#include <fmt/format.h>

#include "providers/endpoints.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kPexelsTexts{"pexels"};

std::optional<StockHit> photo_hit(const json::Value& photo) {
    auto id = id_of(photo, "id");
    const json::Value* src = object_of(photo, "src");
    if (!id || !src) return std::nullopt;
    // The "large2x" address is what gets downloaded, so a photo without it is no hit. A missing
    // "medium" costs only the small preview, since the large address stands in for it.
    auto full = text_of(*src, "large2x");
    if (!full) return std::nullopt;
    StockHit h;
    h.id = *id;
    h.kind = "image";
    h.thumb_url = text_or(*src, "medium", *full);
    h.full_url = *full;
    h.width = dimension_of(photo, "width");
    h.height = dimension_of(photo, "height");
    h.attribution = fmt::format("Photo by {} on Pexels", text_or(photo, "photographer", "Pexels"));
    h.license = kPexelsLicense;
    h.source_url = text_or(photo, "url");
    h.tags = text_or(photo, "alt");
    return h;
}

std::optional<StockHit> video_hit(const json::Value& video) {
    const json::Value* file = pick_pexels_file(video);
    if (!file) return std::nullopt;
    auto link = text_of(*file, "link");
    auto id = id_of(video, "id");
    if (!link || !id) return std::nullopt;
    StockHit h;
    h.id = *id;
    h.kind = "video";
    h.thumb_url = text_or(video, "image");
    h.full_url = *link;
    // The size is that of the video entry, not of the chosen file, so the downloaded rendition may
    // measure differently.
    h.width = dimension_of(video, "width");
    h.height = dimension_of(video, "height");
    h.duration = number_of(video, "duration");
    std::string name = "Pexels";
    if (const json::Value* user = object_of(video, "user")) name = text_or(*user, "name", name);
    h.attribution = fmt::format("Video by {} on Pexels", name);
    h.license = kPexelsLicense;
    h.source_url = text_or(video, "url");
    return h;
}

}  // namespace

// The result points into the given value and lives only as long as it does; null when no MP4 entry
// is listed.
const json::Value* pick_pexels_file(const json::Value& video) {
    const json::Value* files = array_of(video, "video_files");
    if (!files) return nullptr;
    const json::Value* best = nullptr;
    uint32_t best_score = 0;
    for (const auto& f : files->as_array()) {
        if (!f.is_object() || text_of(f, "file_type") != "video/mp4") continue;
        // Widths 1280, 1920, 3840 and 960 score 1280, 1920, 1920 and 960, so the 3840 file wins:
        // it ties with the 1920 one and comes later.
        uint32_t score = std::min<uint32_t>(dimension_of(f, "width"), 1920);
        if (!best || score >= best_score) {
            best = &f;
            best_score = score;
        }
    }
    return best;
}

Hits pexels_search(const SearchArgs& args) {
    std::string url = fmt::format("{}{}?query={}&per_page={}&page={}&orientation={}", endpoints::base("pexels"),
                                  args.video() ? "/videos/search" : "/v1/search", encode_query_value(args.query),
                                  args.per_page, args.page, args.landscape() ? "landscape" : "portrait");
    json::Value answer = LUM_TRY(fetch_json(url, {{"Authorization", args.key, true}}, kPexelsTexts, args.stopped));
    std::vector<StockHit> hits;
    const json::Value* items = array_of(answer, args.video() ? "videos" : "photos");
    if (!items) return hits;
    for (const auto& item : items->as_array()) {
        if (!item.is_object()) continue;
        auto hit = args.video() ? video_hit(item) : photo_hit(item);
        if (hit) hits.push_back(std::move(*hit));
    }
    return hits;
}

}  // namespace lumarro::stock
