/*
 * Searches Wikimedia Commons for pictures or clips. wikimedia_search derives a few query texts,
 * from the full query down to a single keyword, and tries them in turn until one yields hits. The
 * main way is the MediaWiki API, whose answer holds everything a hit needs. If a request to it
 * fails, gateway_search goes through the same texts from the start at the API gateway, where each
 * page found needs a further lookup for its file. Finding nothing at all is an empty list, not an
 * error.
 */
#include "providers/stock/wikimedia.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "providers/endpoints.hpp"
#include "providers/stock/keywords.hpp"

namespace lumarro::stock {

namespace {

constexpr SourceTexts kWikimediaTexts{"wikimedia"};
constexpr std::string_view kGatewayLicense = "See the Commons file page for licence and author";

std::vector<http::Header> user_agent_header() { return {{"User-Agent", std::string(http::kUserAgent)}}; }

// The text to replace must not be empty, as an empty one is found at every position and the loop
// would not end. The search goes on behind the inserted text, so a replacement is not scanned
// again: with "&amp;" to "&", the text "&amp;amp;" becomes "&amp;".
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Pages of query.pages sorted by their index; pages without an integer index last.
std::vector<const json::Value*> pages_by_index(const json::Value& answer) {
    std::vector<const json::Value*> pages;
    const json::Value* query = object_of(answer, "query");
    const json::Value* all = query ? object_of(*query, "pages") : nullptr;
    if (!all) return pages;
    for (const auto& [key, page] : all->as_object()) pages.push_back(&page);
    auto index = [](const json::Value* p) -> std::optional<double> {
        const json::Value* i = p->is_object() ? p->find("index") : nullptr;
        if (!i || !i->is_integer()) return std::nullopt;
        return i->as_number();
    };
    // A page without an index compares as greater than any page with one and as equal to its like.
    // That keeps the ordering consistent, as the sort requires, and leaves such pages in the order
    // they came.
    std::stable_sort(pages.begin(), pages.end(), [&](const json::Value* a, const json::Value* b) {
        auto ia = index(a), ib = index(b);
        if (!ia) return false;
        if (!ib) return true;
        return *ia < *ib;
    });
    return pages;
}

// The search filter only names a broad class of files. This narrows it to the formats accepted
// here, so a TIFF picture or an Ogg clip is passed over.
bool wanted_mime(std::string_view mime, bool video) {
    if (video) return mime == "video/mp4" || mime == "video/webm";
    return mime == "image/jpeg" || mime == "image/webp" || mime == "image/png" || mime == "image/gif";
}

std::vector<StockHit> api_hits(const json::Value& answer, bool video) {
    std::vector<StockHit> hits;
    for (const json::Value* page : pages_by_index(answer)) {
        if (!page->is_object()) continue;
        const json::Value* infos = array_of(*page, "imageinfo");
        // Only the first entry is read; a page with an empty list or a first entry that is no
        // object gives no hit.
        if (!infos || infos->as_array().empty() || !infos->as_array()[0].is_object()) continue;
        const json::Value& info = infos->as_array()[0];
        auto url = text_of(info, "url");
        if (!url || !wanted_mime(text_or(info, "mime"), video)) continue;
        std::string artist = extmetadata_text(info, "Artist");
        std::string licence = extmetadata_text(info, "LicenseShortName");
        std::string description = extmetadata_text(info, "ImageDescription");
        std::string name = wikimedia_file_name(text_or(*page, "title"));
        StockHit h;
        const json::Value* pageid = page->find("pageid");
        // The id is written from the signed or unsigned form the number was parsed as, so a large
        // value does not pass through a floating-point type. Without an integer id the file name
        // takes its place.
        h.id = pageid && pageid->is_integer() ? (pageid->kind() == json::Kind::Uint ? std::to_string(pageid->as_uint())
                                                                                    : std::to_string(pageid->as_int()))
                                              : name;
        h.kind = video ? "video" : "image";
        h.thumb_url = text_or(info, "thumburl", *url);
        h.full_url = *url;
        h.width = dimension_of(info, "width");
        h.height = dimension_of(info, "height");
        h.duration = number_of(info, "duration");
        // Artist and licence are both optional in the metadata, so the credit line is built from
        // what is there and always names Wikimedia Commons. Artist "Jane Doe" with licence "CC BY
        // 4.0" gives "Jane Doe / Wikimedia Commons (CC BY 4.0)".
        if (!artist.empty() && !licence.empty())
            h.attribution = fmt::format("{} / Wikimedia Commons ({})", artist, licence);
        else if (!artist.empty())
            h.attribution = fmt::format("{} / Wikimedia Commons", artist);
        else if (!licence.empty())
            h.attribution = fmt::format("Wikimedia Commons ({})", licence);
        else
            h.attribution = "Wikimedia Commons";
        h.license = licence.empty() ? "See the Commons file page" : licence;
        h.source_url = text_or(info, "descriptionurl");
        h.tags = search_text({name, description});
        hits.push_back(std::move(h));
    }
    return hits;
}

struct PageRef {
    std::string id;
    std::string title;
};

struct WikimediaFile {
    std::string url;
    std::string thumb_url;
    std::string page_url;
    uint32_t width = 0;
    uint32_t height = 0;
    float duration = 0;
    bool is_video = false;
};

// Looks up one file by its title at the gateway. A failed request, an unreadable body and a
// missing original address all end in none, without a reason, so the caller cannot tell them
// apart.
std::optional<WikimediaFile> wikimedia_file_info(const std::string& title) {
    auto client = http::http_client(20);
    if (!client) return std::nullopt;
    http::Request request = http::Request::get(
        fmt::format("{}/core/v1/commons/file/{}", endpoints::base("wikimedia_gateway"), encode_path(title)));
    http::with_header(request, "User-Agent", http::kUserAgent);
    auto answer = client->send(request);
    if (!answer || !answer->success()) return std::nullopt;
    auto body = json::parse(utf8_lossy(answer->body));
    if (!body) return std::nullopt;
    const json::Value* original = object_of(*body, "original");
    if (!original) return std::nullopt;
    auto url = text_of(*original, "url");
    if (!url) return std::nullopt;
    WikimediaFile f;
    f.url = *url;
    const json::Value* preferred = object_of(*body, "preferred");
    // The preview falls back to the original's address, so it is never left empty for want of a
    // smaller rendition.
    f.thumb_url = preferred ? text_or(*preferred, "url", *url) : *url;
    f.width = dimension_of(*original, "width");
    f.height = dimension_of(*original, "height");
    f.duration = number_of(*original, "duration");
    f.is_video = ascii_upper(text_or(*original, "mediatype")) == "VIDEO";
    f.page_url = text_or(*body, "file_description_url");
    // The address may come without a scheme, starting with two slashes; it needs one to be usable
    // outside a web page.
    if (f.page_url.starts_with("//")) f.page_url = "https:" + f.page_url;
    return f;
}

// The search through the API gateway, after the API failed (its failure in
// the log already): a failure here is the search's sentence.
Hits gateway_search(const std::vector<std::string>& texts, const SearchArgs& args) {
    const uint32_t limit = clamp_count(args.per_page, 50);
    // Moves to the next, broader text only when the current one gave no hits of the wanted kind. A
    // failed request ends the loop at once with its error, even if later texts have not been
    // tried.
    for (const auto& text : texts) {
        std::string url = fmt::format("{}/core/v1/commons/search/page?q={}&limit={}",
                                      endpoints::base("wikimedia_gateway"), encode_query_value(text), limit);
        json::Value answer = LUM_TRY(fetch_json(url, user_agent_header(), kWikimediaTexts, args.stopped));
        std::vector<PageRef> refs;
        if (const json::Value* pages = array_of(answer, "pages")) {
            for (const auto& p : pages->as_array()) {
                if (!p.is_object()) continue;
                auto title = text_of(p, "title");
                if (!title) continue;
                auto id = id_of(p, "id");
                // The title is needed for the file lookup, so a page without one is skipped; a
                // missing id is replaced by the title.
                refs.push_back({id ? *id : *title, *title});
            }
        }
        const bool video = args.video();
        auto hits = hits_from_lookups(
            refs, [](const PageRef& r) { return wikimedia_file_info(r.title); },
            [&](const PageRef& r, const WikimediaFile& f) -> std::optional<StockHit> {
                // The kind is known for certain only after the lookup, since the search answer is
                // read for ids and titles alone.
                if (f.is_video != video) return std::nullopt;  // a file of the other kind
                StockHit h;
                std::string name = wikimedia_file_name(r.title);
                h.id = r.id;
                h.kind = video ? "video" : "image";
                h.thumb_url = f.thumb_url;
                h.full_url = f.url;
                h.width = f.width;
                h.height = f.height;
                h.duration = f.duration;
                h.attribution = fmt::format("{} / Wikimedia Commons", name);
                // Neither artist nor licence is read from the gateway's answer, so the credit uses
                // the file name and the licence text refers to the file page.
                h.license = kGatewayLicense;
                h.source_url = f.page_url;
                h.tags = name;
                return h;
            });
        if (!hits.empty()) return hits;
    }
    return std::vector<StockHit>{};
}

}  // namespace

// Strips the namespace and the part from the last dot on: "File:Old mill.v2.jpg" becomes "Old
// mill.v2". A title without a dot is kept whole.
std::string wikimedia_file_name(std::string_view title) {
    if (title.starts_with("File:")) title.remove_prefix(5);
    size_t dot = title.rfind('.');
    return std::string(dot == std::string_view::npos ? title : title.substr(0, dot));
}

// Gives the texts from narrowest to broadest. If the keywords of "old lighthouse storm" are its
// three words, they sort by length to lighthouse, storm, old, and the texts after the filter are
// "old lighthouse storm", "lighthouse storm" and "lighthouse". A blank query without keywords
// gives no text, and so no request.
std::vector<std::string> wikimedia_search_variants(std::string_view query, std::string_view filter) {
    std::vector<std::string> keywords;
    for (auto& k : query_keywords(query))
        if (std::find(keywords.begin(), keywords.end(), k) == keywords.end()) keywords.push_back(std::move(k));
    // Longer words come first, as a rough measure of how telling they are; length is counted in
    // bytes, and words of equal length keep the order of the query.
    std::stable_sort(keywords.begin(), keywords.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::vector<std::string> texts;
    std::string_view trimmed = trim_unicode(query);
    if (!trimmed.empty()) texts.push_back(fmt::format("{} {}", filter, trimmed));
    if (keywords.size() >= 2) texts.push_back(fmt::format("{} {} {}", filter, keywords[0], keywords[1]));
    if (!keywords.empty()) {
        std::string one = fmt::format("{} {}", filter, keywords[0]);
        // For a one-word query this text may equal the full query, and sending it again would only
        // repeat an empty answer.
        if (std::find(texts.begin(), texts.end(), one) == texts.end()) texts.push_back(std::move(one));
    }
    // Catches the other repeat: a query made of just its two keywords, longest first, equals the
    // pair text right after it.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// The metadata values may hold HTML. Tags are cut first, then a few entities are decoded and runs
// of white space shrink to one space, so "<b>Jane</b>&nbsp; Doe" becomes "Jane Doe". An absent
// entry gives an empty text, which api_hits reads as unknown.
std::string extmetadata_text(const json::Value& info, std::string_view name) {
    const json::Value* meta = object_of(info, "extmetadata");
    const json::Value* entry = meta ? object_of(*meta, name) : nullptr;
    auto value = entry ? text_of(*entry, "value") : std::nullopt;
    if (!value) return "";
    std::string bare;
    bool in_tag = false;
    for (char c : *value) {
        if (in_tag) {
            if (c == '>') in_tag = false;
        } else if (c == '<') {
            in_tag = true;
        } else if (c != '>') {
            bare += c;
        }
    }
    // Decoding has to follow the tag removal; otherwise an escaped "&lt;" in the text would turn
    // into the start of a tag and swallow what follows it.
    replace_all(bare, "&amp;", "&");
    replace_all(bare, "&lt;", "<");
    replace_all(bare, "&gt;", ">");
    replace_all(bare, "&quot;", "\"");
    replace_all(bare, "&#39;", "'");
    replace_all(bare, "&nbsp;", " ");
    std::string out;
    size_t i = 0;
    while (i < bare.size()) {
        while (i < bare.size() && is_space(bare[i])) ++i;
        size_t start = i;
        while (i < bare.size() && !is_space(bare[i])) ++i;
        if (i > start) {
            if (!out.empty()) out += ' ';
            out.append(bare, start, i - start);
        }
    }
    return out;
}

Hits wikimedia_search(const SearchArgs& args) {
    const bool video = args.video();
    auto texts = wikimedia_search_variants(args.query, video ? "filetype:video" : "filetype:bitmap");
    const uint32_t limit = clamp_count(args.per_page, 50);
    // Computed in 64 bits, as a high page number times the limit could exceed 32. With a limit of
    // 24, page 3 starts at offset 48, and pages 0 and 1 both start at 0. Using the clamped limit
    // keeps neighbouring pages free of gaps.
    const uint64_t offset = uint64_t{limit} * (args.page == 0 ? 0 : args.page - 1);
    for (const auto& text : texts) {
        // Namespace 6 holds the file pages. The requested width of 640 is what makes the API add
        // the "thumburl" that api_hits takes as the preview.
        std::string url = fmt::format(
            "{}/w/api.php?action=query&format=json&generator=search&gsrsearch={}&gsrnamespace=6&gsrlimit={}"
            "&gsroffset={}&prop=imageinfo&iiprop=url%7Csize%7Cmime%7Cextmetadata&iiurlwidth=640",
            endpoints::base("wikimedia"), encode_query_value(text), limit, offset);
        auto answer = fetch_json(url, user_agent_header(), kWikimediaTexts, args.stopped);
        // The gateway gets the whole list of texts, not just the one that failed, and its result
        // is final: the API is not asked again in this search.
        if (!answer) return gateway_search(texts, args);
        auto hits = api_hits(*answer, video);
        if (!hits.empty()) return hits;
    }
    return std::vector<StockHit>{};
}

}  // namespace lumarro::stock
