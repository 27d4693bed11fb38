/*
 * Runs a NASA search in two stages: one request for a page of items, then one manifest lookup per
 * item to find the file itself. nasa_search reduces each usable item to a NasaItem,
 * hits_from_lookups fetches the manifests side by side, and pick_manifest_url chooses one address
 * from each. An item becomes a hit only if both stages succeed; items dropped on the way do not
 * fail the search.
 */
#include "providers/stock/nasa.hpp"

#include <fmt/format.h>
#include <array>

#include "core/ascii.hpp"
#include "providers/endpoints.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kNasaTexts{"nasa"};

struct NasaItem {
    std::string nasa_id;
    std::string title;
    std::string search_text;
    std::string credit;
    std::string preview_url;
    std::string manifest_url;
};

// An item needs an href, an object as first element of `data`, and a nasa_id in it; without one of
// these it is dropped. The other fields fall back to defaults. Later elements of `data` are not
// read.
std::optional<NasaItem> read_item(const json::Value& item) {
    auto href = text_of(item, "href");
    const json::Value* data_list = array_of(item, "data");
    if (!href || !data_list || data_list->as_array().empty() || !data_list->as_array()[0].is_object())
        return std::nullopt;
    const json::Value& data = data_list->as_array()[0];
    auto id = text_of(data, "nasa_id");
    if (!id) return std::nullopt;
    NasaItem n;
    n.nasa_id = *id;
    n.title = text_or(data, "title");
    n.search_text = search_text({n.title, text_or(data, "description"), joined_strings(data.find("keywords"))});
    // A photographer key wins even when its value is unusable.
    std::string name =
        data.find("photographer") ? text_or(data, "photographer", "NASA") : text_or(data, "center", "NASA");
    // Avoids "NASA / NASA" in whatever case the name is written; a center of "JSC" gives "JSC /
    // NASA".
    n.credit = ascii_lower(name) == "nasa" ? "NASA" : fmt::format("{} / NASA", name);
    if (const json::Value* links = array_of(item, "links")) {
        for (const auto& l : links->as_array()) {
            // A link without `rel` compares unequal and is skipped too. The first preview link
            // ends the search, even if its href is missing and the thumbnail stays empty.
            if (!l.is_object() || text_of(l, "rel") != "preview") continue;
            n.preview_url = text_or(l, "href");
            break;
        }
    }
    n.manifest_url = *href;
    return n;
}

// Runs on a lookup thread of its own, so it works from its arguments alone and touches no shared
// data.
std::optional<std::string> nasa_asset_url(const std::string& manifest_url, bool video) {
    auto manifest = lookup_json(manifest_url);
    if (!manifest || !manifest->is_array()) return std::nullopt;
    std::vector<std::string> links;
    for (const auto& v : manifest->as_array()) {
        // One element that is not a string rejects the whole manifest, and with it the hit.
        if (!v.is_string()) return std::nullopt;
        links.push_back(v.as_string());
    }
    return pick_manifest_url(links, video);
}

}  // namespace

std::optional<std::string> pick_manifest_url(const std::vector<std::string>& links, bool video) {
    // The order is the preference: pictures start with the original, videos with "large" and reach
    // "orig" third.
    static constexpr std::array<std::string_view, 3> kPictureSizes{"orig", "large", "medium"};
    static constexpr std::array<std::string_view, 4> kVideoSizes{"large", "medium", "orig", "small"};
    static constexpr std::array<std::string_view, 3> kPictureEnds{".jpg", ".jpeg", ".png"};
    static constexpr std::array<std::string_view, 3> kVideoEnds{".mp4", ".mov", ".m4v"};
    const auto& ends = video ? kVideoEnds : kPictureEnds;
    auto has_ending = [&](const std::string& lower) {
        for (auto e : ends)
            if (lower.ends_with(e)) return true;
        return false;
    };
    std::optional<std::string> chosen;
    // Goes through the whole list for one size before the next is tried, so size outranks
    // position: from "a~small.mp4" and "a~medium.mp4" a video search takes the second.
    auto try_size = [&](std::string_view size) {
        // The "~" and the "." enclose the size so that only the complete variant name matches. The
        // comparison uses a lower-case copy, but the link is kept in its own spelling, since paths
        // can be case-sensitive.
        std::string mark = fmt::format("~{}.", size);
        for (const auto& link : links) {
            std::string lower = ascii_lower(link);
            if (has_ending(lower) && lower.find(mark) != std::string::npos) return chosen = link, true;
        }
        return false;
    };
    bool found = false;
    if (video)
        for (auto s : kVideoSizes) found = found || try_size(s);
    else
        for (auto s : kPictureSizes) found = found || try_size(s);
    // With no listed size present, the first file with a fitting ending is taken, whether it has
    // no mark, as in "clip.mp4", or an unlisted one, as in "a~thumb.jpg".
    if (!found) {
        for (const auto& link : links)
            if (has_ending(ascii_lower(link))) {
                chosen = link;
                break;
            }
    }
    if (!chosen) return std::nullopt;
    std::string url = *chosen;
    if (url.starts_with("http://")) url = "https://" + url.substr(7);
    if (size_t scheme = url.find("://"); scheme != std::string::npos) {
        // Searching from behind "://" finds the slash after the host, so scheme, host and port
        // stay unencoded. A path "/a b~orig.jpg" becomes "/a%20b~orig.jpg".
        if (size_t slash = url.find('/', scheme + 3); slash != std::string::npos)
            url = url.substr(0, slash) + encode_path(url.substr(slash));
    }
    return url;
}

std::string nasa_safe_id(std::string_view nasa_id) {
    std::string out;
    bool in_run = false;
    for (char c : nasa_id) {
        // "_" is not in the kept set, so it merges with neighbouring replaced characters: "a _b"
        // gives "a_b".
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (kept) {
            out += c;
            in_run = false;
        } else if (!in_run) {
            out += '_';
            in_run = true;
        }
    }
    size_t start = out.find_first_not_of("_.");
    if (start == std::string::npos) return "unknown";
    size_t end = out.find_last_not_of("_.");
    out = out.substr(start, end - start + 1);
    // Only ASCII is left by now, so cutting at a byte cannot split a character.
    if (out.size() > 120) out.resize(120);
    return out;
}

Hits nasa_search(const SearchArgs& args) {
    const bool video = args.video();
    const std::string media_type = video ? "video" : "image";
    // The aspect plays no part in this request, and page 0 is sent as 1.
    std::string url = fmt::format("{}/search?q={}&media_type={}&page_size={}&page={}", endpoints::base("nasa"),
                                  encode_query_value(args.query), media_type, clamp_count(args.per_page, 100),
                                  std::max<uint32_t>(args.page, 1));
    json::Value answer = LUM_TRY(fetch_json(url, {}, kNasaTexts, args.stopped));
    std::vector<NasaItem> items;
    const json::Value* collection = object_of(answer, "collection");
    if (const json::Value* list = collection ? array_of(*collection, "items") : nullptr) {
        for (const auto& item : list->as_array())
            if (item.is_object())
                if (auto n = read_item(item)) items.push_back(std::move(*n));
    }
    const std::string web = endpoints::base("nasa_web");
    // The lookup captures its flag by value because it runs on other threads. The build step may
    // use references to locals, as it runs on this thread before the call returns.
    return hits_from_lookups(
        items, [video](const NasaItem& n) { return nasa_asset_url(n.manifest_url, video); },
        [&](const NasaItem& n, const std::string& file) -> std::optional<StockHit> {
            StockHit h;
            h.id = nasa_safe_id(n.nasa_id);
            h.kind = media_type;
            h.thumb_url = n.preview_url;
            h.full_url = file;
            h.attribution = n.credit;
            h.license = "NASA media guidelines \u2014 public domain, except third-party material";
            // Built from the id as NASA gave it; the shortened hit id cannot be turned back, since
            // "a b" and "a/b" both become "a_b".
            h.source_url = fmt::format("{}/details/{}", web, encode_query_value(n.nasa_id));
            h.tags = n.search_text.empty() ? n.title : n.search_text;
            return h;
        });
}

}  // namespace lumarro::stock
