/*
 * Checks how image results become hits with a licence text and a credit line, and how failures
 * become sentences for the user. The two text builders are tested on single JSON items first,
 * because the search puts the licence text into both the hit's license and its generated credit.
 * The search tests then read the fake's request log to check paging limits and aspect names.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/value.hpp"
#include "providers/stock/openverse.hpp"
#include "stock_fakes.hpp"

namespace lumarro::stock {
namespace {

using fakes::Reply;
using testing::search_args;
using testing::SourceFake;

TEST(OpenverseSearch, LicenceTexts) {
    // A Creative Commons code is put in upper case after "CC", but CC0 and the public domain mark
    // have forms of their own. A version or link is added only when it holds text. A missing or
    // non-text code gives the unknown wording, which can still carry a version.
    struct Case {
        const char* item;
        const char* text;
    } cases[] = {
        {R"({"license":"CC0"})", "CC0"},
        {R"({"license":"pdm"})", "Public Domain Mark"},
        {R"({"license":"by-sa","license_version":"4.0"})", "CC BY-SA 4.0"},
        {R"({"license":"by-nc-sa","license_url":"https://cc.test/l"})", "CC BY-NC-SA (https://cc.test/l)"},
        {R"({"license_version":"1.0"})", "Unknown licence 1.0"},
        {R"({"license":7,"license_version":"","license_url":""})", "Unknown licence"},
    };
    for (const auto& c : cases) EXPECT_EQ(openverse_license_text(*json::parse(c.item)), c.text) << c.item;
}

TEST(OpenverseSearch, CreditLines) {
    // A supplied attribution wins, trimmed and cut before the "To view a copy" sentence. If that
    // cut leaves nothing the credit stays empty, even with a title at hand. Only a blank or
    // missing attribution is replaced by one built from title, creator and licence.
    struct Case {
        const char* item;
        const char* credit;
    } cases[] = {
        {R"({"attribution":" \"Fox\" by Ann is licensed under CC BY 2.0. To view a copy of this license, visit x "})",
         "\"Fox\" by Ann is licensed under CC BY 2.0."},
        {R"({"attribution":"To view a copy of this license, visit x","title":"T"})", ""},
        {R"({"attribution":"   ","title":"Fox","creator":"Ann"})", "\"Fox\" by Ann \u2014 L"},
        {R"({"title":"Fox"})", "\"Fox\" \u2014 L"},
        {R"({"creator":"Ann","title":""})", "Ann \u2014 L"},
        {R"({})", "Openverse \u2014 L"},
    };
    // "L" stands for the licence text, which appears only in credits built here, not in supplied
    // ones.
    for (const auto& c : cases) EXPECT_EQ(openverse_attribution(*json::parse(c.item), "L"), c.credit) << c.item;
}

TEST(OpenverseSearch, ResultsBecomeHitsAndCountsAreLimited) {
    SourceFake fake("openverse");
    std::string long_title(600, 't');
    // The literal is split to insert the long title. The last two results must vanish: one has a
    // number as its id, the other has no url.
    fake.server.on("GET", "/v1/images/",
                   {Reply::json(200, R"({"results":[
        {"id":"a1","url":"https://ov.test/a1.jpg","thumbnail":"https://ov.test/a1-t.jpg","width":800,"height":600,
         "title":"Fox","creator":"Ann","license":"by","license_version":"2.0","foreign_landing_url":"https://flickr.test/1",
         "tags":[{"name":"fox"},{"name":3},"x",{"name":"snow"}]},
        {"id":"a2","url":"https://ov.test/a2.jpg","title":")" +
                                         long_title + R"("},
        {"id":3,"url":"https://ov.test/3.jpg"},
        {"id":"a4"}]})")});
    auto hits = openverse_search(search_args("image", "fox", "16:9", 24, 0));
    ASSERT_TRUE(hits) << hits.error();
    // 24 per page is lowered to 20 and page 0 raised to 1. Had more than one request been made,
    // only_request() would be empty and this would fail.
    EXPECT_EQ(fake.only_request().target, "/v1/images/?q=fox&page_size=20&page=1&aspect_ratio=wide");
    ASSERT_EQ(hits->size(), 2u);
    // Tag entries without a text name, here the number 3 and the bare "x", are skipped.
    EXPECT_EQ(to_json((*hits)[0]).dump(),
              R"({"id":"a1","kind":"image","source":"","thumbUrl":"https://ov.test/a1-t.jpg",)"
              R"("fullUrl":"https://ov.test/a1.jpg","width":800,"height":600,"duration":0.0,)"
              "\"attribution\":\"\\\"Fox\\\" by Ann \u2014 CC BY 2.0\",\"license\":\"CC BY 2.0\","
              R"("sourceUrl":"https://flickr.test/1","tags":"Fox fox snow"})");
    // Without a thumbnail the full picture stands in.
    EXPECT_EQ((*hits)[1].thumb_url, "https://ov.test/a2.jpg");
    // The 600 characters of the title are cut to 500.
    EXPECT_EQ((*hits)[1].tags, std::string(500, 't'));

    (void)openverse_search(search_args("image", "fox", "9:16", 0, 2));
    // The lower bound: 0 per page becomes 1.
    EXPECT_EQ(fake.server.received()[1].target, "/v1/images/?q=fox&page_size=1&page=2&aspect_ratio=tall");

    // Clips are not served: nothing is asked.
    auto videos = openverse_search(search_args("video"));
    ASSERT_TRUE(videos);
    EXPECT_TRUE(videos->empty());
    EXPECT_EQ(fake.server.count(), 2u);
}

TEST(OpenverseSearch, DailyLimitIsNamed) {
    SourceFake fake("openverse");
    std::string body(200, 'q');
    // The replies are used in order, one for each search, so the two calls below must stay in this
    // sequence. The long body must not show up in the message.
    fake.server.on("GET", "/v1/images/", {Reply::text(429, body), Reply::text(503, "down")});
    EXPECT_EQ(openverse_search(search_args("image")).error(),
              "Openverse has reached its daily limit of searches \u2014 it resets tomorrow; until then, pick another "
              "source.");
    EXPECT_EQ(openverse_search(search_args("image")).error(),
              "Openverse is having trouble right now \u2014 try again in a few minutes.");
}

}  // namespace
}  // namespace lumarro::stock
