/*
 * Checks the Wikimedia Commons search, which first asks the action API and falls back to a second
 * gateway. The query becomes a short list of search texts, tried in turn while the API answers
 * without hits; a failed request hands the search over to the gateway, which lists pages and then
 * asks for each file. Two fakes stand for the two services, and their request counts show which
 * one was used. Both paths end in the same kind of hit, with fallback texts where credit or
 * licence is not given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.hpp"
#include "json/value.hpp"
#include "providers/stock/wikimedia.hpp"
#include "stock_fakes.hpp"
#include "support/call.hpp"

namespace lumarro::stock {
namespace {

using fakes::Reply;
using testing::search_args;
using testing::SourceFake;
using Texts = std::vector<std::string>;

// Makes one entry of the pages object, keyed by its page id. Without an index the field is left
// out altogether. The extra text lands inside the imageinfo item after the height, so it has to
// begin with a comma.
std::string api_page(int pageid, std::optional<int> index, const std::string& title, const std::string& mime,
                     const std::string& extra = "") {
    std::string idx = index ? R"("index":)" + std::to_string(*index) + "," : "";
    return "\"" + std::to_string(pageid) + R"(":{"pageid":)" + std::to_string(pageid) + "," + idx + R"("title":")" +
           title + R"(","imageinfo":[{"url":"https://upload.test/)" + std::to_string(pageid) + R"(","mime":")" + mime +
           R"(","width":640,"height":480)" + extra + "}]}";
}

// The order is the whole trimmed query, its two longest keywords, then the longest alone. In "Red
// fox in snow" snow has four letters and comes first, and red beats fox by standing earlier. Texts
// that repeat are dropped, so "volcano" gives one and "fox fox" gives two. A blank query gives
// none.
TEST(WikimediaSearch, SearchTextsFromTheQueryDownToItsLongestKeyword) {
    EXPECT_EQ(wikimedia_search_variants(" Red fox in snow ", "filetype:bitmap"),
              (Texts{"filetype:bitmap Red fox in snow", "filetype:bitmap snow red", "filetype:bitmap snow"}));
    EXPECT_EQ(wikimedia_search_variants("volcano", "filetype:video"), (Texts{"filetype:video volcano"}));
    EXPECT_EQ(wikimedia_search_variants("fox fox", "f"), (Texts{"f fox fox", "f fox"}));
    EXPECT_TRUE(wikimedia_search_variants("  ", "f").empty());
}

TEST(WikimediaSearch, MetadataTextsAndFileNames) {
    auto info = *json::parse(R"({"extmetadata":{
        "Artist":{"value":"<a href=\"//x\">Jane &amp; Joe</a>\n  Smith"},
        "Enc":{"value":"&lt;b&gt; &amp;lt; a>b"},
        "Open":{"value":"kept <span never closed"},
        "Num":{"value":5}}})");
    EXPECT_EQ(extmetadata_text(info, "Artist"), "Jane & Joe Smith");
    // Tags are removed before entities are decoded, otherwise the decoded <b> would vanish as a
    // tag. A stray > is dropped, and &amp;lt; is decoded twice, first to &lt; and then to <.
    EXPECT_EQ(extmetadata_text(info, "Enc"), "<b> < ab");
    // A tag that is not closed swallows the rest of the text.
    EXPECT_EQ(extmetadata_text(info, "Open"), "kept");
    EXPECT_EQ(extmetadata_text(info, "Num"), "");
    EXPECT_EQ(extmetadata_text(info, "Missing"), "");
    // Just the last extension is cut, so other dots in the name remain.
    EXPECT_EQ(wikimedia_file_name("File:Eiffel.Tower.jpg"), "Eiffel.Tower");
    EXPECT_EQ(wikimedia_file_name("File:README"), "README");
}

TEST(WikimediaSearch, ActionApiPagesInIndexOrderFilteredByMime) {
    SourceFake api("wikimedia");
    SourceFake gateway("wikimedia_gateway");
    std::string credit =
        R"(,"thumburl":"https://upload.test/t.jpg","descriptionurl":"https://commons.test/f","extmetadata":{)"
        R"("Artist":{"value":"<b>Ann</b>"},"LicenseShortName":{"value":"CC BY-SA 4.0"},)"
        R"("ImageDescription":{"value":"A fox"}})";
    // The entries are deliberately out of order. Sorted by index they are 10, 40, 30, and 50 comes
    // last because it has no index; 40 is then left out as an SVG.
    std::string pages = "{" + api_page(30, 3, "File:Three.jpg", "image/jpeg") + "," +
                        api_page(10, 1, "File:One.png", "image/png", credit) + "," +
                        api_page(50, std::nullopt, "File:None.gif", "image/gif") + "," +
                        api_page(40, 2, "File:Drawing.svg", "image/svg+xml") + "}";
    api.server.on("GET", "/w/api.php", {Reply::json(200, R"({"query":{"pages":)" + pages + "}}")});
    auto hits = wikimedia_search(search_args("image", "red fox", "16:9", 24, 3));
    ASSERT_TRUE(hits) << hits.error();
    auto req = api.only_request();
    EXPECT_EQ(req.param("gsrsearch"), "filetype:bitmap red fox");
    EXPECT_EQ(req.param("gsrlimit"), "24");
    // Page 3 at 24 per page skips (3 - 1) x 24 = 48 results.
    EXPECT_EQ(req.param("gsroffset"), "48");
    EXPECT_EQ(req.param("iiprop"), "url|size|mime|extmetadata");
    EXPECT_EQ(req.header("User-Agent"), std::string(http::kUserAgent));
    ASSERT_EQ(hits->size(), 3u);
    // The tags join the file name without its extension and the description. The source is still
    // empty at this level. The raw string with the credit needs its own delimiter, since a bracket
    // followed by a quote would end a plain one.
    EXPECT_EQ(to_json((*hits)[0]).dump(),
              R"({"id":"10","kind":"image","source":"","thumbUrl":"https://upload.test/t.jpg",)"
              R"("fullUrl":"https://upload.test/10","width":640,"height":480,"duration":0.0,)"
              R"x("attribution":"Ann / Wikimedia Commons (CC BY-SA 4.0)","license":"CC BY-SA 4.0",)x"
              R"("sourceUrl":"https://commons.test/f","tags":"One A fox"})");
    EXPECT_EQ((*hits)[1].id, "30");
    // Page 30 came without metadata, so the general credit and licence texts stand in.
    EXPECT_EQ((*hits)[1].attribution, "Wikimedia Commons");
    EXPECT_EQ((*hits)[1].license, "See the Commons file page");
    EXPECT_EQ((*hits)[2].id, "50");
    EXPECT_EQ(gateway.server.count(), 0u);
}

TEST(WikimediaSearch, EmptyAnswersTryTheNextTextAndNeverTheGateway) {
    SourceFake api("wikimedia");
    SourceFake gateway("wikimedia_gateway");
    // Two replies serve three requests: the last one is repeated. An empty pages object and an
    // answer without a query both count as no hits, not as a failure.
    api.server.on("GET", "/w/api.php", {Reply::json(200, R"({"query":{"pages":{}}})"), Reply::json(200, "{}")});
    auto hits = wikimedia_search(search_args("video", "Red fox in snow", "16:9", 12, 0));
    ASSERT_TRUE(hits) << hits.error();
    EXPECT_TRUE(hits->empty());
    auto all = api.server.received();
    ASSERT_EQ(all.size(), 3u);
    // Page 0 is treated like the first page and gives offset 0, not a negative one.
    EXPECT_EQ(all[0].param("gsroffset"), "0");
    EXPECT_EQ(all[1].param("gsrsearch"), "filetype:video snow red");
    EXPECT_EQ(all[2].param("gsrsearch"), "filetype:video snow");
    EXPECT_EQ(gateway.server.count(), 0u);
}

TEST(WikimediaSearch, GatewayTakesOverWhenTheActionApiFails) {
    SourceFake api("wikimedia");
    SourceFake gateway("wikimedia_gateway");
    // The first text answers empty; the second fails and hands over to the gateway.
    api.server.on("GET", "/w/api.php", {Reply::json(200, "{}"), Reply::text(502, "bad gateway")});
    // Five entries lead to two hits. The webm is a video in an image search, the third entry has
    // no title, and the fourth file answers 404, which drops that entry without failing the
    // search. The last has no id, so its title serves as one.
    gateway.server.on("GET", "/core/v1/commons/search/page", {Reply::json(200, R"({"pages":[
        {"id":1,"title":"File:Red fox.jpg"},{"id":2,"title":"File:Fox clip.webm"},{"id":3},
        {"id":4,"title":"File:Gone.jpg"},{"title":"File:Second: fox.jpg"}]})")});
    gateway.server.on("GET", "/core/v1/commons/file/File:Red fox.jpg", {Reply::json(200, R"({
        "original":{"url":"https://upload.test/red.jpg","width":800,"height":600,"mediatype":"BITMAP"},
        "preferred":{"url":"https://upload.test/red-640.jpg"},"file_description_url":"//commons.test/wiki/Red"})")});
    gateway.server.on("GET", "/core/v1/commons/file/File:Fox clip.webm", {Reply::json(200, R"({
        "original":{"url":"https://upload.test/clip.webm","mediatype":"video","duration":9.5}})")});
    gateway.server.on("GET", "/core/v1/commons/file/File:Gone.jpg", {Reply::text(404, "gone")});
    gateway.server.on("GET", "/core/v1/commons/file/File:Second: fox.jpg", {Reply::json(200, R"({
        "original":{"url":"https://upload.test/s.jpg"},"file_description_url":"https://commons.test/wiki/S"})")});

    auto hits = wikimedia_search(search_args("image", "Red fox in snow", "16:9", 80, 2));
    ASSERT_TRUE(hits) << hits.error();
    ASSERT_EQ(hits->size(), 2u);
    const auto& a = (*hits)[0];
    EXPECT_EQ(a.id, "1");
    EXPECT_EQ(a.full_url, "https://upload.test/red.jpg");
    EXPECT_EQ(a.thumb_url, "https://upload.test/red-640.jpg");
    // The address came without a scheme, as //commons.test/wiki/Red, and https: is put in front.
    EXPECT_EQ(a.source_url, "https://commons.test/wiki/Red");
    EXPECT_EQ(a.attribution, "Red fox / Wikimedia Commons");
    EXPECT_EQ(a.license, "See the Commons file page for licence and author");
    EXPECT_EQ(a.tags, "Red fox");
    EXPECT_EQ(a.width, 800u);
    EXPECT_EQ((*hits)[1].id, "File:Second: fox.jpg");
    // This file has no preferred size, so the original address doubles as the thumbnail.
    EXPECT_EQ((*hits)[1].thumb_url, "https://upload.test/s.jpg");
    EXPECT_EQ((*hits)[1].source_url, "https://commons.test/wiki/S");

    auto searches = gateway.server.received();
    // The gateway gets the full query again, not the shortened text that failed at the API. The 80
    // hits asked for are limited to 50.
    EXPECT_EQ(searches[0].target, "/core/v1/commons/search/page?q=filetype%3Abitmap+Red+fox+in+snow&limit=50");
    bool encoded = false;
    // Looks through all requests, so the check does not depend on the order in which the files
    // were asked for. The colon and space of the title must be encoded in the path.
    for (const auto& r : searches) encoded = encoded || r.target == "/core/v1/commons/file/File%3ASecond%3A%20fox.jpg";
    EXPECT_TRUE(encoded);
}

// When the API and then its gateway fail, the user reads the gateway's
// sentence; the log keeps both failures.
TEST(WikimediaSearch, BothFailuresAreNamed) {
    testing::TempDir dir;
    ASSERT_TRUE(log::init({dir / "log", "Lumarro", 5'242'880, false, {}}));
    SourceFake gateway("wikimedia_gateway");
    // Points the API at an address that refuses the connection, which is logged as "no answer",
    // unlike the gateway's 503.
    endpoints::ScopedOverride api("wikimedia", fakes::refused_url(""));
    gateway.server.on("GET", "/core/v1/commons/search/page", {Reply::text(503, std::string(170, 'g'))});
    auto hits = wikimedia_search(search_args("image", "fox"));
    ASSERT_FALSE(hits);
    EXPECT_EQ(hits.error(),
              "Wikimedia Commons is having trouble right now \u2014 try again in a "
              "few minutes.");
    const std::string logged = testing::read_file(log::current_file());
    // The log is read first and then shut down while its temporary folder still exists.
    log::shutdown();
    EXPECT_NE(logged.find("Wikimedia Commons: no answer: "), std::string::npos) << logged;
    // The body has 170 letters and 160 of them are looked for, so a log line that shortens the
    // body to that length passes.
    EXPECT_NE(logged.find("Wikimedia Commons: refused with 503: " + std::string(160, 'g')), std::string::npos)
        << logged;
}

}  // namespace
}  // namespace lumarro::stock
