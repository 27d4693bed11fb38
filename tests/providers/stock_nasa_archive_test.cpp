/*
 * Checks two sources that need a second lookup for a result: the search reply lists items, and a
 * manifest or metadata document then names the files to choose from. The choosing and parsing
 * functions are tested alone first, on literal input. The whole searches then run against a local
 * fake that serves both kinds of document, so routes must be registered before the search and the
 * request log read after it. Items without a usable file drop out of the hits without failing the
 * search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.hpp"
#include "providers/stock/archive.hpp"
#include "providers/stock/nasa.hpp"
#include "stock_fakes.hpp"

namespace lumarro::stock {
namespace {

using fakes::Reply;
using testing::search_args;
using testing::SourceFake;
using Links = std::vector<std::string>;

TEST(NasaSearch, ManifestFileBySizeVariantAndEnding) {
    // The original-size variant wins over smaller ones, endings must fit the wanted kind, and
    // upper case counts as a match. With no picture or clip to offer the result is empty. The last
    // case shows the repair of a link: http becomes https, a space becomes %20 and a bare percent
    // sign %25, while the slashes and the tilde stay.
    struct Case {
        Links links;
        bool video;
        std::optional<std::string> chosen;
    } cases[] = {
        {{"https://n.test/a~thumb.jpg", "https://n.test/a~medium.jpg", "https://n.test/a~orig.jpg"},
         false,
         "https://n.test/a~orig.jpg"},
        {{"https://n.test/v~mobile.mp4", "https://n.test/v~orig.mp4"}, true, "https://n.test/v~orig.mp4"},
        {{"https://n.test/v.srt", "https://n.test/v~thumb.jpg"}, true, std::nullopt},
        {{"https://n.test/P~ORIG.JPG"}, false, "https://n.test/P~ORIG.JPG"},
        {{"https://n.test/x.png", "https://n.test/y~small.jpg"}, false, "https://n.test/x.png"},
        {{"http://n.test/my dir/a 100%~orig.jpg"}, false, "https://n.test/my%20dir/a%20100%25~orig.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_manifest_url(c.links, c.video), c.chosen) << c.links[0];

    // Characters unfit for an id become underscores, and underscores at the ends are trimmed.
    // "///" has nothing left after that, so it gets the fallback word.
    EXPECT_EQ(nasa_safe_id("A B/C"), "A_B_C");
    EXPECT_EQ(nasa_safe_id("__x__"), "x");
    EXPECT_EQ(nasa_safe_id("///"), "unknown");
    // Ids are cut to 120 characters.
    EXPECT_EQ(nasa_safe_id(std::string(130, 'n')), std::string(120, 'n'));
}

TEST(NasaSearch, ItemsWithTheirManifestLookups) {
    SourceFake api("nasa");
    endpoints::ScopedOverride web("nasa_web", "https://images.test");
    // data_extra is spliced in right after nasa_id, so it must be empty or start with a comma. The
    // canonical link stands before the preview one to show that the thumbnail is found by its rel,
    // not by position.
    auto item = [&](const std::string& id, const std::string& data_extra, const std::string& manifest) {
        return R"({"href":")" + api.server.url(manifest) + R"(","data":[{"nasa_id":")" + id + "\"" + data_extra +
               R"(}],"links":[{"rel":"canonical","href":"x"},{"rel":"preview","href":"https://p.test/)" + id +
               R"(.jpg"}]})";
    };
    // The number among the keywords must be skipped, not turned into text.
    std::string moon =
        R"(,"title":"Moon","description":"Footprint","keywords":["apollo",3,"moon"],"photographer":"NASA/JPL")";
    // Five items go in and three hits come out: the one with empty data has no id to work with,
    // and "d" loses its manifest to the 500 reply below.
    std::string items = item("as11 40", moon, "/m1") + "," +
                        item("b", R"(,"title":"Only title","center":"nasa")", "/m2") + "," +
                        item("c", R"(,"photographer":7,"center":"JSC")", "/m3") + "," + R"({"href":"x","data":[]})" +
                        "," + item("d", "", "/m4");
    api.server.on("GET", "/search", {Reply::json(200, R"({"collection":{"items":[)" + items + "]}}")});
    api.server.on("GET", "/m1", {Reply::json(200, R"(["https://n.test/a~orig.jpg","https://n.test/a~small.jpg"])")});
    api.server.on("GET", "/m2", {Reply::json(200, R"(["https://n.test/b~large.png"])")});
    api.server.on("GET", "/m3", {Reply::json(200, R"(["https://n.test/c~orig.jpg"])")});
    api.server.on("GET", "/m4", {Reply::text(500, "no")});

    // Out-of-range paging is corrected, not refused: 500 per page becomes 100 and page 0 becomes
    // 1.
    auto hits = nasa_search(search_args("image", "moon walk", "16:9", 500, 0));
    ASSERT_TRUE(hits) << hits.error();
    // The search is the first request because manifest addresses are known only from its reply.
    // only_request() would not do here, as it gives an empty request once there are several.
    auto first = api.server.received()[0];
    EXPECT_EQ(first.target, "/search?q=moon+walk&media_type=image&page_size=100&page=1");
    ASSERT_EQ(hits->size(), 3u);
    // The hit's id is the cleaned form, but the details link encodes the raw id, so "as11 40"
    // gives as11_40 in one place and as11+40 in the other. Tags are title, description and text
    // keywords joined by spaces.
    EXPECT_EQ(to_json((*hits)[0]).dump(),
              R"({"id":"as11_40","kind":"image","source":"","thumbUrl":"https://p.test/as11 40.jpg",)"
              R"("fullUrl":"https://n.test/a~orig.jpg","width":0,"height":0,"duration":0.0,)"
              "\"attribution\":\"NASA/JPL / NASA\",\"license\":\"NASA media guidelines \u2014 public domain, except "
              "third-party material\","
              R"("sourceUrl":"https://images.test/details/as11+40","tags":"Moon Footprint apollo moon"})");
    // A center of "nasa" adds nothing to the credit, which stays "NASA" alone.
    EXPECT_EQ((*hits)[1].attribution, "NASA");
    EXPECT_EQ((*hits)[1].tags, "Only title");
    EXPECT_EQ((*hits)[2].attribution, "NASA");  // a photographer that is not a text is "NASA"
    EXPECT_EQ((*hits)[2].full_url, "https://n.test/c~orig.jpg");

    (void)nasa_search(search_args("video", "q", "16:9", 24, 2));
    // Manifest lookups can follow the search in the log, so the last request need not be the
    // search. The loop keeps the last one with the search path.
    std::string last_search;
    for (const auto& r : api.server.received())
        if (r.path == "/search") last_search = r.target;
    EXPECT_EQ(last_search, "/search?q=q&media_type=video&page_size=24&page=2");
}

TEST(ArchiveSearch, FileChoiceAndLengths) {
    // Wraps a file list into a metadata document and gives the chosen name, or "none" when no file
    // qualifies.
    auto pick = [](const char* files) {
        auto f = archive_file_of(*json::parse(std::string(R"({"files":)") + files + "}"));
        return f ? f->name : std::string("none");
    };
    // The limit is 209715200 bytes, or 200 MiB: the 150 MiB file passes and the 300 MiB one does
    // not. Sizes may come as text or as numbers.
    EXPECT_EQ(pick(R"([{"name":"a.mp4","size":"157286400"},{"name":"b.mp4","size":"314572800"}])"), "a.mp4");
    // An mp4 without a size cannot be checked against the limit and is passed over, and a small
    // file of another type does not replace it.
    EXPECT_EQ(pick(R"([{"name":"a.mp4"},{"name":"b.ogv","size":"10"}])"), "none");
    // With equal sizes the later file is taken, and the ending is matched whatever its case.
    EXPECT_EQ(pick(R"([{"name":"a.mp4","size":100},{"name":"B.MP4","size":"100"}])"), "B.MP4");
    // The limit itself is allowed; one byte more is not.
    EXPECT_EQ(pick(R"([{"name":"edge.mp4","size":209715200},{"name":"over.mp4","size":209715201}])"), "edge.mp4");
    EXPECT_EQ(pick(R"({"name":"a.mp4"})"), "none");

    // Numbers are read from text too, and a fraction is cut, not rounded: 480.7 gives 480. The
    // length is 1 * 3600 + 2 * 60 + 3.5 = 3723.5 seconds.
    auto f = archive_file_of(
        *json::parse(R"({"files":[{"name":"a.mp4","size":"5","width":"640","height":480.7,"length":"1:02:03.5"}]})"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width, 640u);
    EXPECT_EQ(f->height, 480u);
    EXPECT_EQ(f->duration, 3723.5f);

    // Lengths come as plain seconds or as clock parts, so "02:15" is 2 * 60 + 15 = 135. A part
    // that is not a number counts as 0, which leaves 10 for "x:10".
    struct Case {
        const char* value;
        float seconds;
    } lengths[] = {{R"("95.5")", 95.5f}, {R"("02:15")", 135}, {"12", 12},
                   {R"("x:10")", 10},    {"true", 0},         {R"("abc")", 0}};
    for (const auto& c : lengths) {
        // Kept in a local because archive_length takes a pointer to the value.
        auto v = *json::parse(c.value);
        EXPECT_EQ(archive_length(&v), c.seconds) << c.value;
    }
}

TEST(ArchiveSearch, ItemsWithTheirMetadataLookups) {
    SourceFake fake("archive");
    fake.server.on("GET", "/advancedsearch.php", {Reply::json(200, R"({"response":{"docs":[
        {"identifier":"film one","title":["Part","One"],"description":"Old film","creator":"Studio",
         "licenseurl":"https://cc.test/pd"},
        {"identifier":"nofile","title":"x"},
        {"title":"no identifier"},
        {"identifier":"plain","title":"Plain"}]}})")});
    fake.server.on("GET", "/metadata/film one", {Reply::json(200, R"({"files":[
        {"name":"sub dir/Film One.mp4","size":"1048576","width":"640","height":"480","length":"95.5"}]})")});
    // An mp4 without a size is not usable, so this item gives no hit. The document without an
    // identifier gives none either, which leaves two of the four.
    fake.server.on("GET", "/metadata/nofile", {Reply::json(200, R"({"files":[{"name":"a.mp4"}]})")});
    fake.server.on("GET", "/metadata/plain", {Reply::json(200, R"({"files":[{"name":"p.mp4","size":1}]})")});

    auto hits = archive_search(search_args("video", "old cars", "16:9", 80, 0));
    ASSERT_TRUE(hits) << hits.error();
    auto search = fake.server.received()[0];
    // param() gives the decoded text, while target below holds the line as sent, so both the
    // query's wording and its encoding are checked.
    EXPECT_EQ(search.param("q"), "(old cars) AND mediatype:(movies) AND collection:(prelinger OR home_movies)");
    EXPECT_TRUE(search.target.starts_with("/advancedsearch.php?q=%28old+cars%29+AND+mediatype%3A%28movies%29+AND+"))
        << search.target;
    // 80 rows were asked for and 50 is the most that is sent.
    EXPECT_EQ(search.param("rows"), "50");
    EXPECT_EQ(search.param("page"), "1");
    ASSERT_EQ(hits->size(), 2u);
    const std::string web = fake.server.url();
    // Thumbnail, download and details links are all built on the overridden address. Spaces in the
    // file name are encoded but its slash is kept, since it separates folders. A title given as a
    // list is joined with spaces.
    EXPECT_EQ(to_json((*hits)[0]).dump(),
              R"({"id":"film one","kind":"video","source":"","thumbUrl":")" + web + R"(/services/img/film%20one",)" +
                  R"("fullUrl":")" + web +
                  R"(/download/film%20one/sub%20dir/Film%20One.mp4","width":640,"height":480,)" +
                  R"("duration":95.5,"attribution":"Studio / Internet Archive","license":"https://cc.test/pd",)" +
                  R"("sourceUrl":")" + web + R"(/details/film%20one","tags":"Part One Old film"})");
    // Without a creator the credit is the source's name alone, and without a licence link a
    // general text stands in.
    EXPECT_EQ((*hits)[1].attribution, "Internet Archive");
    EXPECT_EQ((*hits)[1].license, "Public domain / open collection \u2014 see the item page");

    // Pictures give an empty success, not an error. The count is compared with its earlier value
    // because the video search has already made several requests.
    size_t before = fake.server.count();
    auto pictures = archive_search(search_args("image"));
    ASSERT_TRUE(pictures);
    EXPECT_TRUE(pictures->empty());
    EXPECT_EQ(fake.server.count(), before);
}

}  // namespace
}  // namespace lumarro::stock
