/*
 * Searches Openverse for pictures with a single request and turns each usable result into a hit,
 * with no lookup per item. The licence text is made first, because the attribution builds on it
 * when a result brings no credit line of its own. Results without a text id or file address are
 * skipped.
 */
#include "providers/stock/openverse.hpp"

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "providers/endpoints.hpp"
#include "providers/stock/keywords.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kOpenverseTexts{"openverse", true};

std::string openverse_tag_names(const json::Value& item) {
    std::string out;
    const json::Value* tags = array_of(item, "tags");
    if (!tags) return out;
    for (const auto& t : tags->as_array()) {
        auto name = json_name_text(t);
        if (!name) continue;
        if (!out.empty()) out += ' ';
        out += *name;
    }
    return out;
}

}  // namespace

// Built up in steps, each leaving out what is missing: "by-sa" with version "4.0" gives "CC BY-SA
// 4.0", and the licence address follows in brackets. "cc0" and "pdm" have their own names because
// the "CC" prefix does not suit them.
std::string openverse_license_text(const json::Value& item) {
    std::string code = ascii_lower(text_or(item, "license"));
    std::string text;
    if (code.empty())
        text = "Unknown licence";
    else if (code == "cc0")
        text = "CC0";
    else if (code == "pdm")
        text = "Public Domain Mark";
    else
        text = fmt::format("CC {}", ascii_upper(code));
    if (auto version = text_or(item, "license_version"); !version.empty()) text = fmt::format("{} {}", text, version);
    if (auto address = text_or(item, "license_url"); !address.empty()) text = fmt::format("{} ({})", text, address);
    return text;
}

// A credit line from the answer wins if it holds more than white space. Otherwise the line is put
// together from title and creator, as far as they are there, and the licence text.
std::string openverse_attribution(const json::Value& item, std::string_view license_text) {
    if (auto own = text_of(item, "attribution"); own && !trim_unicode(*own).empty()) {
        std::string_view credit = *own;
        // Drops the closing pointer to the licence and what follows it; the trim then removes the
        // space left before it.
        if (size_t at = credit.find("To view a copy of this license"); at != std::string_view::npos)
            credit = credit.substr(0, at);
        return std::string(trim_unicode(credit));
    }
    std::string title = text_or(item, "title");
    std::string creator = text_or(item, "creator");
    if (!title.empty() && !creator.empty()) return fmt::format("\"{}\" by {} \u2014 {}", title, creator, license_text);
    if (!title.empty()) return fmt::format("\"{}\" \u2014 {}", title, license_text);
    if (!creator.empty()) return fmt::format("{} \u2014 {}", creator, license_text);
    return fmt::format("Openverse \u2014 {}", license_text);
}

Hits openverse_search(const SearchArgs& args) {
    std::vector<StockHit> hits;
    // Clips give an empty list as a success, before any request is made, since the address below
    // serves images only.
    if (args.video()) return hits;
    std::string url =
        fmt::format("{}/v1/images/?q={}&page_size={}&page={}&aspect_ratio={}", endpoints::base("openverse"),
                    encode_query_value(args.query), clamp_count(args.per_page, 20), std::max<uint32_t>(args.page, 1),
                    args.landscape() ? "wide" : "tall");
    json::Value answer = LUM_TRY(fetch_json(url, {}, kOpenverseTexts, args.stopped));
    const json::Value* items = array_of(answer, "results");
    // An answer without a `results` array counts as no hits, not as a failure.
    if (!items) return hits;
    for (const auto& item : items->as_array()) {
        if (!item.is_object()) continue;
        auto id = text_of(item, "id");
        auto full = text_of(item, "url");
        if (!id || !full) continue;
        StockHit h;
        h.id = *id;
        h.kind = "image";
        // The full picture stands in when the result has no thumbnail text.
        h.thumb_url = text_or(item, "thumbnail", *full);
        h.full_url = *full;
        h.width = dimension_of(item, "width");
        h.height = dimension_of(item, "height");
        h.license = openverse_license_text(item);
        // Must follow the line above: it reads h.license, which would still be empty.
        h.attribution = openverse_attribution(item, h.license);
        h.source_url = text_or(item, "foreign_landing_url");
        h.tags = search_text({text_or(item, "title"), openverse_tag_names(item)});
        hits.push_back(std::move(h));
    }
    return hits;
}

}  // namespace lumarro::stock
