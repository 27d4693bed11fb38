/*
 * Turns one Pixabay search into stock hits. pixabay_search puts the escaped key and query into the
 * address of the picture or clip endpoint, fetches the answer and hands each object in its "hits"
 * array to pixabay_hit, which reads different fields for the two kinds. Entries without a usable
 * file address are skipped, an answer without the array gives an empty list, and a failed fetch is
 * returned as the search's error.
 */
#include "providers/stock/pixabay.hpp"

#include <fmt/format.h>

#include "providers/endpoints.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kPixabayTexts{"pixabay"};

std::optional<StockHit> pixabay_hit(const json::Value& item, bool video) {
    StockHit h;
    // A missing id does not drop the item; the hit then carries an empty id, so the file address
    // is the only field that decides whether there is a hit.
    h.id = id_of(item, "id").value_or("");
    std::string name = text_or(item, "user", "Pixabay");
    h.source_url = text_or(item, "pageURL");
    h.tags = text_or(item, "tags");
    h.license = kPixabayLicense;
    if (!video) {
        auto full = text_of(item, "largeImageURL");
        if (!full) return std::nullopt;
        h.kind = "image";
        h.full_url = *full;
        // The large address doubles as the preview when the smaller one is missing.
        h.thumb_url = text_or(item, "webformatURL", *full);
        h.width = dimension_of(item, "imageWidth");
        h.height = dimension_of(item, "imageHeight");
        h.attribution = fmt::format("Image by {} on Pixabay", name);
        return h;
    }
    const json::Value* videos = object_of(item, "videos");
    if (!videos) return std::nullopt;
    // A present "large" is used even when unusable; "medium" only stands in for a missing one.
    const json::Value* rendition = videos->find("large");
    if (!rendition) rendition = videos->find("medium");
    if (!rendition || !rendition->is_object()) return std::nullopt;
    auto url = text_of(*rendition, "url");
    if (!url) return std::nullopt;
    h.kind = "video";
    h.full_url = *url;
    h.thumb_url = text_or(*rendition, "thumbnail");
    // Size and preview belong to the chosen rendition, so they match the file that will be
    // downloaded; the duration is a property of the whole item and is read from there.
    h.width = dimension_of(*rendition, "width");
    h.height = dimension_of(*rendition, "height");
    h.duration = number_of(item, "duration");
    h.attribution = fmt::format("Video by {} on Pixabay", name);
    return h;
}

}  // namespace

Hits pixabay_search(const SearchArgs& args) {
    std::string base = endpoints::base("pixabay");
    // A key is letters, digits and dashes; anything else is escaped so it can
    // never add parameters of its own.
    std::string key = encode_query_value(args.key);
    // Only the picture search passes an orientation, so clips come back in either shape whatever
    // the request's aspect ratio. For pictures, everything that is not landscape is asked for as
    // "vertical".
    std::string url = args.video()
                          ? fmt::format("{}/api/videos/?key={}&q={}&per_page={}&page={}", base, key,
                                        encode_query_value(args.query), args.per_page, args.page)
                          : fmt::format("{}/api/?key={}&q={}&image_type=photo&orientation={}&per_page={}&page={}", base,
                                        key, encode_query_value(args.query),
                                        args.landscape() ? "horizontal" : "vertical", args.per_page, args.page);
    json::Value answer = LUM_TRY(fetch_json(url, {}, kPixabayTexts, args.stopped));
    std::vector<StockHit> hits;
    const json::Value* items = array_of(answer, "hits");
    if (!items) return hits;
    for (const auto& item : items->as_array()) {
        if (!item.is_object()) continue;
        if (auto hit = pixabay_hit(item, args.video())) hits.push_back(std::move(*hit));
    }
    return hits;
}

}  // namespace lumarro::stock
