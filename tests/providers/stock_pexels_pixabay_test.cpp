/*
 * Checks two keyed sources from request to hit: how key, query and project shape are sent, which
 * results are kept, and which fallbacks fill missing fields. One source gets its key in a header,
 * the other as a query parameter, so their encoding rules differ. Replies are queued on a local
 * fake and used in order, which ties the order of the searches to the order of the expected
 * results. The last test covers the common entry point, which looks a source up by id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.hpp"
#include "providers/stock/pexels.hpp"
#include "providers/stock/pixabay.hpp"
#include "providers/stock/search.hpp"
#include "stock_fakes.hpp"

namespace lumarro::stock {
namespace {

using fakes::Reply;
using testing::search_args;
using testing::SourceFake;

TEST(PexelsSearch, PhotosWithTheKeyAsSentAndTheOrientationOfTheProject) {
    SourceFake fake("pexels");
    // Only the first two photos can become hits: 13 has no large2x picture, -4 is not a valid id,
    // and the last entry is not an object.
    fake.server.on("GET", "/v1/search", {Reply::json(200, R"({"photos":[
        {"id":11,"width":4000,"height":3000,"url":"https://pexels.test/p/11","photographer":"Ann","alt":"fox in snow",
         "src":{"large2x":"https://img.test/11-large.jpg","medium":"https://img.test/11-m.jpg"}},
        {"id":12,"width":1280.5,"height":-1,"src":{"large2x":"https://img.test/12.jpg"}},
        {"id":13,"src":{"medium":"https://img.test/13-m.jpg"}},
        {"id":-4,"src":{"large2x":"https://img.test/neg.jpg"}},
        "not an item"]})")});
    auto hits = pexels_search(search_args("image", "red fox & snow", "9:16", 24, 2, "key-123"));
    ASSERT_TRUE(hits) << hits.error();
    auto req = fake.only_request();
    // The key goes into the header as it is, without a scheme word before it.
    EXPECT_EQ(req.header("Authorization"), "key-123");
    EXPECT_EQ(req.param("query"), "red fox & snow");
    // The ampersand of the query must be encoded, or it would start a new parameter. param() above
    // shows that it decodes back to the same text.
    EXPECT_EQ(req.target, "/v1/search?query=red+fox+%26+snow&per_page=24&page=2&orientation=portrait");
    ASSERT_EQ(hits->size(), 2u);
    const auto& a = (*hits)[0];
    EXPECT_EQ(to_json(a).dump(),
              R"({"id":"11","kind":"image","source":"","thumbUrl":"https://img.test/11-m.jpg",)"
              R"("fullUrl":"https://img.test/11-large.jpg","width":4000,"height":3000,"duration":0.0,)"
              R"x("attribution":"Photo by Ann on Pexels","license":"Pexels License (free, attribution not required)",)x"
              R"("sourceUrl":"https://pexels.test/p/11","tags":"fox in snow"})");
    const auto& b = (*hits)[1];
    // No medium picture was given, so the large one is also the thumbnail.
    EXPECT_EQ(b.thumb_url, "https://img.test/12.jpg");
    // A size that is not a whole, non-negative number becomes 0: 1280.5 is not rounded and -1 does
    // not wrap to a huge unsigned value.
    EXPECT_EQ(b.width, 0u);
    EXPECT_EQ(b.height, 0u);
    // The source's own name fills in for a missing photographer.
    EXPECT_EQ(b.attribution, "Photo by Pexels on Pexels");

    (void)pexels_search(search_args("image", "x", "16:9", 12, 1, "k"));
    EXPECT_EQ(fake.server.received().back().param("orientation"), "landscape");
}

TEST(PexelsSearch, VideosTakeTheWidestMp4UpTo1920) {
    // Builds a video whose files differ in width and are linked f0, f1 and so on, so the answer
    // tells the position of the chosen file.
    auto widths_pick = [](std::vector<int> widths) {
        std::string files;
        for (size_t i = 0; i < widths.size(); ++i)
            files += (i ? "," : "") + std::string(R"({"file_type":"video/mp4","width":)") + std::to_string(widths[i]) +
                     R"(,"link":"f)" + std::to_string(i) + R"("})";
        auto video = *json::parse(R"({"video_files":[)" + files + "]}");
        // The result is a pointer, null when there is no file to choose, so it is read while video
        // is still in scope.
        const json::Value* f = pick_pexels_file(video);
        return f ? text_or(*f, "link") : std::string("none");
    };
    EXPECT_EQ(widths_pick({1280, 1920, 3840}), "f2");
    EXPECT_EQ(widths_pick({3840, 1920, 1280}), "f1");
    EXPECT_EQ(widths_pick({}), "none");

    SourceFake fake("pexels");
    // Video 7 must skip its webm file for the mp4, and 8 has only webm and is dropped. Video 9
    // shows that an mp4 without a width is still accepted.
    fake.server.on("GET", "/videos/search", {Reply::json(200, R"({"videos":[
        {"id":7,"width":1920,"height":1080,"duration":12,"image":"https://img.test/7.jpg","url":"https://pexels.test/v/7",
         "user":{"name":"Bo"},"video_files":[{"file_type":"video/webm","width":640,"link":"https://v.test/7.webm"},
                                             {"file_type":"video/mp4","width":1280,"link":"https://v.test/7.mp4"}]},
        {"id":8,"video_files":[{"file_type":"video/webm","width":1920,"link":"https://v.test/8.webm"}]},
        {"id":9,"user":{"name":5},"video_files":[{"file_type":"video/mp4","link":"https://v.test/9.mp4"}]}]})")});
    auto hits = pexels_search(search_args("video", "waves", "16:9", 12, 1, "k"));
    ASSERT_TRUE(hits) << hits.error();
    ASSERT_EQ(hits->size(), 2u);
    EXPECT_EQ((*hits)[0].full_url, "https://v.test/7.mp4");
    // The size is that of the video entry, not the 1280 of the chosen file.
    EXPECT_EQ((*hits)[0].width, 1920u);
    EXPECT_EQ((*hits)[0].duration, 12.0f);
    EXPECT_EQ((*hits)[0].attribution, "Video by Bo on Pexels");
    EXPECT_EQ((*hits)[0].kind, "video");
    EXPECT_EQ((*hits)[1].id, "9");
    // A user name that is not text is treated like a missing one.
    EXPECT_EQ((*hits)[1].attribution, "Video by Pexels on Pexels");
}

TEST(PexelsSearch, FailuresAsTheSourcesSentences) {
    SourceFake fake("pexels");
    std::string body(300, 'z');
    // Each search below uses up one reply, so the expected sentences follow this order. Neither
    // the long body nor the HTML may appear in them.
    fake.server.on("GET", "/v1/search",
                   {Reply::text(404, body), Reply::text(200, "<html>"), Reply::text(500, "<html>")});
    auto args = search_args("image", "q", "16:9", 12, 1, "k");
    EXPECT_EQ(
        pexels_search(args).error(),
        "Pexels does not have the address or model the app asked for \u2014 try again later, or pick another source.");
    // A 200 reply that is not JSON has a sentence of its own.
    EXPECT_EQ(pexels_search(args).error(),
              "Pexels answered with something that is not a list of results \u2014 try again in a few minutes.");
    // The same HTML with status 500 is reported as trouble at the source, so the status is judged
    // before the body.
    EXPECT_EQ(pexels_search(args).error(), "Pexels is having trouble right now \u2014 try again in a few minutes.");

    // A line break in the key would end the header early, so the search fails before sending. The
    // count below stays at the three requests made so far.
    auto bad_key = pexels_search(search_args("image", "q", "16:9", 12, 1, "bad\r\nkey"));
    EXPECT_EQ(bad_key.error(),
              "Pexels could not be asked: its key or address holds characters a request cannot carry \u2014 check "
              "them in Settings.");
    EXPECT_EQ(fake.server.count(), 3u);

    // Replaces the fake's address with one that refuses connections. Being declared later, this
    // override is destroyed before the one inside fake, so the two are undone in reverse order.
    endpoints::ScopedOverride nowhere("pexels", fakes::refused_url(""));
    EXPECT_EQ(pexels_search(args).error(), "Pexels can't be reached \u2014 check your connection and try again.");
}

TEST(PixabaySearch, PicturesAndVideosWithTheirRules) {
    SourceFake fake("pixabay");
    // Hit -5 is kept with an empty id, while 6 is dropped because it has no picture address.
    fake.server.on("GET", "/api/", {Reply::json(200, R"({"hits":[
        {"id":5,"user":"Cy","pageURL":"https://pixabay.test/5","tags":"fox, snow","largeImageURL":"https://i.test/5.jpg",
         "webformatURL":"https://i.test/5-w.jpg","imageWidth":6000,"imageHeight":4000},
        {"id":-5,"largeImageURL":"https://i.test/x.jpg"},
        {"id":6}]})")});
    // Hit 3 has a "large" entry with no url at all and is dropped, though its "medium" has one.
    // Hit 4 has no files to choose from.
    fake.server.on("GET", "/api/videos/", {Reply::json(200, R"({"hits":[
        {"id":1,"duration":30,"videos":{"large":{"url":"","width":1920},"medium":{"url":"https://v.test/m.mp4"}}},
        {"id":2,"videos":{"medium":{"url":"https://v.test/2.mp4","thumbnail":"https://v.test/2.jpg","width":1280,"height":720}}},
        {"id":3,"videos":{"large":{"width":1920},"medium":{"url":"https://v.test/3m.mp4"}}},
        {"id":4,"videos":{}}]})")});

    auto pictures = pixabay_search(search_args("image", "red fox", "9:16", 12, 3, "k-1"));
    ASSERT_TRUE(pictures) << pictures.error();
    // The key travels in the query here, and a 9:16 project is called vertical.
    EXPECT_EQ(fake.server.received()[0].target,
              "/api/?key=k-1&q=red+fox&image_type=photo&orientation=vertical&per_page=12&page=3");
    ASSERT_EQ(pictures->size(), 2u);
    EXPECT_EQ((*pictures)[0].attribution, "Image by Cy on Pixabay");
    EXPECT_EQ((*pictures)[0].thumb_url, "https://i.test/5-w.jpg");
    EXPECT_EQ((*pictures)[0].width, 6000u);
    EXPECT_EQ((*pictures)[0].tags, "fox, snow");
    EXPECT_EQ((*pictures)[1].id, "");
    // With no webformatURL the large picture is also the thumbnail.
    EXPECT_EQ((*pictures)[1].thumb_url, "https://i.test/x.jpg");
    EXPECT_EQ((*pictures)[1].attribution, "Image by Pixabay on Pixabay");
    EXPECT_EQ((*pictures)[1].license, "Pixabay Content License (free, attribution not required)");

    (void)pixabay_search(search_args("image", "x", "16:9", 12, 1, "k"));
    EXPECT_EQ(fake.server.received()[1].param("orientation"), "horizontal");

    // A present but unusable "large" is used; "medium" stands in only for a missing one.
    auto videos = pixabay_search(search_args("video", "sea", "16:9", 24, 1, "k&x=1"));
    ASSERT_TRUE(videos) << videos.error();
    // The key is encoded like any other value, so "&x=1" inside it cannot add a parameter. Video
    // searches send no orientation.
    EXPECT_EQ(fake.server.received()[2].target, "/api/videos/?key=k%26x%3D1&q=sea&per_page=24&page=1");
    ASSERT_EQ(videos->size(), 2u);
    EXPECT_EQ((*videos)[0].full_url, "");
    EXPECT_EQ((*videos)[0].duration, 30.0f);
    EXPECT_EQ((*videos)[0].attribution, "Video by Pixabay on Pixabay");
    EXPECT_EQ((*videos)[1].full_url, "https://v.test/2.mp4");
    EXPECT_EQ((*videos)[1].thumb_url, "https://v.test/2.jpg");
    // For videos the size and thumbnail come from the chosen file entry, not from the hit around
    // it.
    EXPECT_EQ((*videos)[1].height, 720u);
    EXPECT_EQ((*videos)[1].kind, "video");
}

TEST(StockProviderSearch, UnknownIdsFailBeforeAnyRequest) {
    // The fake is here to count requests: if the lookup did reach the source, the request would
    // land here and break the zero below.
    SourceFake fake("pexels");
    // Ids are matched exactly, so the capitalised display name is not accepted.
    EXPECT_EQ(stock_provider_search("Pexels", search_args("image")).error(), "unknown stock source: Pexels");
    EXPECT_EQ(fake.server.count(), 0u);
}

}  // namespace
}  // namespace lumarro::stock
