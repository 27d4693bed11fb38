/*
 * Searches the Internet Archive for films and turns the answer into stock video hits. One search
 * request yields the items with their texts, and a second request per item fetches its metadata,
 * from which a single MP4 file is chosen. Both answers are read leniently: numbers may arrive as
 * JSON numbers or as text, and texts as a string or an array. The item's identifier ties the steps
 * together, since the metadata, download, picture and page URLs are all built from it.
 */
#include "providers/stock/archive.hpp"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/ascii.hpp"
#include "providers/endpoints.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kArchiveTexts{"archive"};
constexpr uint64_t kLargestFile = 209'715'200;  // 200 MiB
constexpr std::string_view kCollections = "prelinger OR home_movies";

// What is kept of one search result until its file has been looked up; the hit is then made from
// both.
struct ArchiveItem {
    std::string identifier;
    std::string title;
    std::string search_text;
    std::string creator;
    std::string licence;
};

// A string as it is; an array's strings joined with one space; else empty.
std::string json_text(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v) return "";
    if (v->is_string()) return v->as_string();
    return joined_strings(v);
}

std::optional<double> decimal(std::string_view text) {
    double d = 0;
    // The whole text must be a number: "12.5" is read, while "12.5s" and " 12.5" give nothing.
    // Infinity and NaN parse but are refused by the last test.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A JSON number, or a text holding a decimal number; else 0.
double number_value(const json::Value* v) {
    if (!v) return 0;
    if (v->is_number()) return v->as_number();
    if (v->is_string()) return decimal(v->as_string()).value_or(0);
    return 0;
}

uint64_t whole_size(double d) {
    // Written as a negation so that NaN ends up here too. The limit below is needed because
    // converting a double that does not fit the integer type is undefined.
    if (!(d > 0)) return 0;
    if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(d);
}

// Fractions are cut off, not rounded: 719.9 becomes 719.
uint32_t whole_dimension(double d) {
    if (!(d > 0)) return 0;
    if (d >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(d);
}

}  // namespace

float archive_length(const json::Value* value) {
    if (!value) return 0;
    if (value->is_number()) return static_cast<float>(value->as_number());
    if (!value->is_string()) return 0;
    std::string_view text = value->as_string();
    if (text.find(':') == std::string_view::npos) return static_cast<float>(decimal(text).value_or(0));
    // Each part moves the earlier ones up by a factor of 60: "1:02:03" goes 1, 62, 3723 seconds.
    // An unreadable part counts as 0, so "1:xx" gives 60.
    double total = 0;
    while (true) {
        size_t colon = text.find(':');
        total = total * 60 + decimal(text.substr(0, colon)).value_or(0);
        // Without a further colon, the substr above has already taken the rest of the text as the
        // last part.
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return static_cast<float>(total);
}

std::optional<ArchiveFile> archive_file_of(const json::Value& metadata) {
    const json::Value* files = array_of(metadata, "files");
    if (!files) return std::nullopt;
    const json::Value* best = nullptr;
    uint64_t best_size = 0;
    for (const auto& f : files->as_array()) {
        if (!f.is_object()) continue;
        auto name = text_of(f, "name");
        if (!name || !ascii_lower(*name).ends_with(".mp4")) continue;
        uint64_t size = whole_size(number_value(f.find("size")));
        // A missing or unreadable size was turned into 0, so such a file is passed over like one
        // above the limit.
        if (size < 1 || size > kLargestFile) continue;
        // The largest file within the limit wins, and of two equal sizes the later one. `best`
        // points into `metadata`, so nothing is copied until the choice is made.
        if (!best || size >= best_size) {
            best = &f;
            best_size = size;
        }
    }
    if (!best) return std::nullopt;
    ArchiveFile file;
    file.name = text_or(*best, "name");
    file.width = whole_dimension(number_value(best->find("width")));
    file.height = whole_dimension(number_value(best->find("height")));
    file.duration = archive_length(best->find("length"));
    return file;
}

Hits archive_search(const SearchArgs& args) {
    std::vector<StockHit> none;
    // Only videos are offered here, so any other kind of search gets an empty list without a
    // request.
    if (!args.video()) return none;
    const std::string web = endpoints::base("archive");
    // The brackets around the query keep its own operators together: with "cat OR dog" both words
    // stay bound by the two filters.
    std::string q = fmt::format("({}) AND mediatype:(movies) AND collection:({})", args.query, kCollections);
    std::string url = fmt::format(
        "{}/advancedsearch.php?q={}&fl%5B%5D=identifier&fl%5B%5D=title&fl%5B%5D=description&fl%5B%5D=creator"
        "&fl%5B%5D=licenseurl&rows={}&page={}&output=json",
        web, encode_query_value(q), clamp_count(args.per_page, 50), std::max<uint32_t>(args.page, 1));
    json::Value answer = LUM_TRY(fetch_json(url, {}, kArchiveTexts, args.stopped));
    std::vector<ArchiveItem> items;
    const json::Value* response = object_of(answer, "response");
    if (const json::Value* docs = response ? array_of(*response, "docs") : nullptr) {
        for (const auto& doc : docs->as_array()) {
            if (!doc.is_object()) continue;
            auto identifier = text_of(doc, "identifier");
            // Without an identifier no URL could be built, so the entry is dropped.
            if (!identifier) continue;
            ArchiveItem item;
            item.identifier = *identifier;
            item.title = json_text(doc, "title");
            item.creator = json_text(doc, "creator");
            item.search_text = search_text({item.title, json_text(doc, "description")});
            item.licence = json_text(doc, "licenseurl");
            if (item.licence.empty()) item.licence = "Public domain / open collection \u2014 see the item page";
            items.push_back(std::move(item));
        }
    }
    return hits_from_lookups(
        items,
        [web](const ArchiveItem& item) -> std::optional<ArchiveFile> {
            // This request is made for each item looked up. If it fails, or the item has no
            // fitting MP4, the lookup gives nothing.
            auto metadata = lookup_json(fmt::format("{}/metadata/{}", web, encode_path(item.identifier)));
            if (!metadata) return std::nullopt;
            return archive_file_of(*metadata);
        },
        [&](const ArchiveItem& item, const ArchiveFile& file) -> std::optional<StockHit> {
            // The encoded form is for the URLs only; the hit's id keeps the identifier as the
            // service sent it.
            std::string id = encode_path(item.identifier);
            StockHit h;
            h.id = item.identifier;
            h.kind = "video";
            h.full_url = fmt::format("{}/download/{}/{}", web, id, encode_path(file.name));
            h.thumb_url = fmt::format("{}/services/img/{}", web, id);
            h.source_url = fmt::format("{}/details/{}", web, id);
            h.width = file.width;
            h.height = file.height;
            h.duration = file.duration;
            h.attribution =
                item.creator.empty() ? "Internet Archive" : fmt::format("{} / Internet Archive", item.creator);
            h.license = item.licence;
            h.tags = item.search_text.empty() ? item.title : item.search_text;
            return h;
        });
}

}  // namespace lumarro::stock
