/*
 * Checks the stock search from the table of sources up to the stock_search command, with the
 * network replaced by one fake server per source. A command request names its sources; those that
 * can be asked are queried, and their hits are merged in turns into one list, each tagged with its
 * source. The fixture supplies an in-memory key store and fakes for two sources, so a test stores
 * a key and sets routes before it calls. Timing is tested with a virtual clock and held replies,
 * and cancellation with job tags that a second thread cancels while a request is waiting.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "keychain/keys.hpp"
#include "providers/cancel.hpp"
#include "providers/stock/search.hpp"
#include "providers/stock/sources.hpp"
#include "stock_fakes.hpp"
#include "support/call.hpp"

namespace lumarro::stock {
namespace {

using fakes::Reply;
using testing::call;
using testing::SourceFake;

// Builds a Pexels photo answer with just an id and one image address per item. Fields left out
// here show that the reader copes without them.
std::string photos(std::vector<int> ids) {
    std::string items;
    for (int id : ids)
        items += (items.empty() ? "" : ",") + std::string(R"({"id":)") + std::to_string(id) +
                 R"(,"src":{"large2x":"https://img.test/)" + std::to_string(id) + R"(.jpg"}})";
    return R"({"photos":[)" + items + "]}";
}

// The ids go into the JSON unescaped, so they must be plain text without quotes or backslashes.
std::string openverse_results(std::vector<std::string> ids) {
    std::string items;
    for (const auto& id : ids)
        items += (items.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","url":"https://ov.test/)" + id +
                 R"(.jpg"})";
    return R"({"results":[)" + items + "]}";
}

// Shortens an answer to "source:id" strings in the order received, such as "pexels:1". A failed
// answer gives an empty list, so it shows up as a mismatch wherever hits are expected.
std::vector<std::string> source_ids(const testing::Answer& a) {
    std::vector<std::string> out;
    if (!a.ok) return out;
    for (const auto& h : nlohmann::json::parse(a.text))
        out.push_back(h["source"].get<std::string>() + ":" + h["id"].get<std::string>());
    return out;
}

std::string search_req(const nlohmann::json& req) { return nlohmann::json{{"req", req}}.dump(); }

// Every row is complete, names a known key, and its search asks its own
// source: each row's fake address family receives the row's request.
TEST(StockSourceTable, EveryRowIsCompleteAndSearchesItsOwnSource) {
    std::set<std::string_view> ids;
    for (const auto& row : stock_source_table()) {
        SCOPED_TRACE(row.id);
        // insert reports false for an id that is already in the set, which is how a duplicate row
        // is caught.
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_FALSE(row.label.empty());
        EXPECT_FALSE(row.license.empty());
        EXPECT_TRUE(row.image || row.video);
        if (row.key_name) {
            EXPECT_TRUE(keychain::check_key_name(*row.key_name));
        }
        ASSERT_NE(row.search, nullptr);
        // Compares addresses: the lookup must return the table's own row, not an equal one or an
        // earlier row with the same id.
        EXPECT_EQ(stock_source(row.id), &row);

        // The fake takes over this row's address for one turn of the loop. No route is set, so the
        // result of the search is ignored and the number of requests is what counts. A row wired
        // to another source's search would leave this count at 0.
        SourceFake fake{std::string(row.id)};
        (void)stock_provider_search(
            row.id, testing::search_args(row.image ? "image" : "video", "fox", "16:9", 12, 1, row.key_name ? "k" : ""));
        EXPECT_GE(fake.server.count(), 1u);
    }
    EXPECT_EQ(stock_source("unknown"), nullptr);
    EXPECT_EQ(stock_provider_search("unknown", testing::search_args("image")).error(), "unknown stock source: unknown");
}

// gtest builds a new fixture for each test, so every test starts with an empty key store and fresh
// request counts. The members are destroyed in reverse order, which ends both fakes and the scoped
// store before the store and app they were set up over.
struct StockSearchTest : ::testing::Test {
    testing::TestApp app;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    SourceFake pexels{"pexels"};
    SourceFake openverse{"openverse"};
};

// Of the four names, two are asked: "Pexels" is not recognised because ids are compared with their
// case, and archive has no images. With two sources each is asked for 12 hits. When openverse runs
// out after one hit, the remaining pexels hits follow in their own order.
TEST_F(StockSearchTest, HitsOfTheSourcesAlternateAndCarryTheirSource) {
    store->put_raw("PEXELS_API_KEY", "pk");
    pexels.server.on("GET", "/v1/search", {Reply::json(200, photos({1, 2, 3}))});
    openverse.server.on("GET", "/v1/images/", {Reply::json(200, openverse_results({"y1"}))});
    auto a = call(app.dispatcher, "stock_search",
                  search_req({{"sources", {"pexels", "openverse", "Pexels", "archive"}},
                              {"kind", "image"},
                              {"query", "red fox"},
                              {"aspectRatio", "16:9"},
                              {"page", 0}}));
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(source_ids(a), (std::vector<std::string>{"pexels:1", "openverse:y1", "pexels:2", "pexels:3"}));
    // Page 0 in the request is sent as page 1, and 16:9 becomes landscape.
    EXPECT_EQ(pexels.only_request().target, "/v1/search?query=red+fox&per_page=12&page=1&orientation=landscape");
    EXPECT_EQ(pexels.only_request().header("Authorization"), "pk");
    EXPECT_EQ(openverse.only_request().param("page_size"), "12");
    auto first = nlohmann::json::parse(a.text)[0];
    EXPECT_EQ(first["fullUrl"], "https://img.test/1.jpg");
    EXPECT_EQ(first["duration"], 0.0);

    // One source asked twice: 12 per page each, the two lists alternating.
    auto twice = call(app.dispatcher, "stock_search",
                      search_req({{"sources", {"openverse", "openverse"}},
                                  {"kind", "image"},
                                  {"query", "q"},
                                  {"aspectRatio", "9:16"},
                                  {"page", 2}}));
    EXPECT_EQ(source_ids(twice), (std::vector<std::string>{"openverse:y1", "openverse:y1"}));
    // Index 0 is the request of the first search; this is the first of the two made by the
    // repeated source.
    EXPECT_EQ(openverse.server.received()[1].param("page_size"), "12");
    EXPECT_EQ(openverse.server.received()[1].param("page"), "2");
}

// Three outcomes are kept apart: no usable source is an error, a known source without its key
// gives an empty success, and a missing field is an error that names the field.
TEST_F(StockSearchTest, SourcesThatCannotBeAskedAndMissingKeys) {
    auto images = call(
        app.dispatcher, "stock_search",
        search_req({{"sources", {"archive", "Pexels"}}, {"kind", "image"}, {"query", "q"}, {"aspectRatio", "16:9"}}));
    EXPECT_FALSE(images.ok);
    EXPECT_EQ(images.text,
              "no stock source is set up for images \u2014 the free archives should always be"
              "              available, so this usually means the source id was not recognised");

    // A keyed source without its key is left out: an empty answer, nothing asked.
    auto keyless =
        call(app.dispatcher, "stock_search",
             search_req({{"sources", {"pexels"}}, {"kind", "video"}, {"query", "q"}, {"aspectRatio", "16:9"}}));
    ASSERT_TRUE(keyless.ok) << keyless.text;
    EXPECT_EQ(keyless.text, "[]");
    EXPECT_EQ(pexels.server.count(), 0u);

    // A lone source is asked for 24.
    store->put_raw("PEXELS_API_KEY", "pk");
    pexels.server.on("GET", "/videos/search", {Reply::json(200, R"({"videos":[]})")});
    auto lone = call(app.dispatcher, "stock_search",
                     search_req({{"sources", {"pexels"}}, {"kind", "video"}, {"query", "q"}, {"aspectRatio", "16:9"}}));
    EXPECT_EQ(lone.text, "[]");
    // only_request can be used here because the keyless search above sent nothing.
    EXPECT_EQ(pexels.only_request().param("per_page"), "24");

    auto missing = call(app.dispatcher, "stock_search", search_req({{"kind", "image"}, {"aspectRatio", "16:9"}}));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.text.find("missing field `query`"), std::string::npos) << missing.text;
}

TEST_F(StockSearchTest, LateSourcesAreDroppedAtTheSharedDeadline) {
    fakes::VirtualClock clock;
    store->put_raw("PEXELS_API_KEY", "pk");
    // The replies are used in turn: the first run gets a hit, the second a 500. Openverse is held
    // in both, so the runs differ in whether the prompt source has something to show.
    pexels.server.on("GET", "/v1/search", {Reply::json(200, photos({1})), Reply::text(500, "broken")});
    openverse.server.on("GET", "/v1/images/", {Reply::held(Reply::json(200, openverse_results({"late"})))});
    auto req =
        search_req({{"sources", {"pexels", "openverse"}}, {"kind", "image"}, {"query", "q"}, {"aspectRatio", "16:9"}});
    // Moves the virtual clock past the deadline once the late source is
    // waiting, and keeps moving it until the search answers: the search may
    // only start its deadline after the first move.
    auto run = [&](size_t held) {
        std::atomic<bool> done{false};
        std::thread mover([&] {
            ASSERT_TRUE(openverse.server.wait_for_waiting(held));
            // Give the prompt source's answer time to be read before the deadline passes.
            for (int i = 0; i < 200 && pexels.server.count() < held; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            while (!done) {
                // One step of 16 s is longer than the 15 s limit, so a single move after the
                // deadline has started is enough.
                clock.advance(std::chrono::seconds(16));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        auto a = call(app.dispatcher, "stock_search", req);
        // Set after the answer is in and before the join; the mover loops until it sees the flag,
        // so joining first would hang.
        done = true;
        mover.join();
        return a;
    };
    // Hits of one source are the answer; the late one is not reported.
    auto some = run(1);
    EXPECT_EQ(source_ids(some), (std::vector<std::string>{"pexels:1"}));
    // No hit at all: every failure, in source order.
    auto none = run(2);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.text,
              "Pexels is having trouble right now \u2014 try again in a few minutes. Openverse took "
              "longer than 15 s to answer \u2014 try again in a few minutes.");
    // Lets go of the two replies that the runs left waiting.
    openverse.server.release();
}

TEST_F(StockSearchTest, CancelledThroughTheJobTag) {
    openverse.server.on("GET", "/v1/images/", {Reply::held(Reply::json(200, openverse_results({"x"})))});
    cancel_registry().cancel("run-search-1");
    auto base = nlohmann::json{{"sources", {"openverse"}}, {"kind", "image"}, {"query", "q"}, {"aspectRatio", "16:9"}};
    auto before = base;
    // The tag carries a part after the slash, but cancelling the run's name alone must reach it,
    // and before any request is sent.
    before["jobTag"] = "run-search-1/m1";
    auto a = call(app.dispatcher, "stock_search", search_req(before));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "cancelled");
    EXPECT_EQ(openverse.server.count(), 0u);

    auto during = base;
    during["jobTag"] = "run-search-2/m1";
    std::thread canceller([&] {
        // Waiting for the held request makes sure the cancel hits a search in progress, not one
        // that has yet to start.
        ASSERT_TRUE(openverse.server.wait_for_waiting(1));
        cancel_registry().cancel("run-search-2");
    });
    auto b = call(app.dispatcher, "stock_search", search_req(during));
    canceller.join();
    EXPECT_EQ(b.text, "cancelled");

    // An empty tag is no tag.
    openverse.server.release();
    auto untagged = base;
    untagged["jobTag"] = "";
    // Sets an answer that is not held, so the untagged search can finish by itself.
    openverse.server.on("GET", "/v1/images/", {Reply::json(200, openverse_results({"x"}))});
    EXPECT_EQ(source_ids(call(app.dispatcher, "stock_search", search_req(untagged))),
              (std::vector<std::string>{"openverse:x"}));
}

// An empty list of sources means the automatic choice. For video that is Wikimedia and NASA at 12
// hits each; archive has a fake just to prove that it is not asked, and Pexels has no key stored.
// The query is one word, for which Wikimedia has a single search text, so the empty answer does
// not lead to a second request.
TEST_F(StockSearchTest, AnAutomaticSearchAsksTheSourcesOnByDefault) {
    SourceFake wikimedia("wikimedia");
    SourceFake nasa("nasa");
    SourceFake archive("archive");
    wikimedia.server.on("GET", "/w/api.php", {Reply::json(200, "{}")});
    nasa.server.on("GET", "/search", {Reply::json(200, R"({"collection":{"items":[]}})")});
    auto a = call(
        app.dispatcher, "stock_search",
        search_req(
            {{"sources", nlohmann::json::array()}, {"kind", "video"}, {"query", "volcano"}, {"aspectRatio", "16:9"}}));
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, "[]");
    EXPECT_EQ(wikimedia.only_request().param("gsrlimit"), "12");
    EXPECT_EQ(nasa.only_request().param("page_size"), "12");
    EXPECT_EQ(archive.server.count(), 0u);
    EXPECT_EQ(pexels.server.count() + openverse.server.count(), 0u);
}

TEST(StockMerge, RoundRobinKeepsEveryHit) {
    auto hit = [](std::string id) {
        StockHit h;
        h.id = std::move(id);
        return h;
    };
    // Round one takes x1, y1, z1, round two x2, z2, and round three x3. The empty second list
    // takes no turn, and all six hits come out.
    auto merged = merge_round_robin({{hit("x1"), hit("x2"), hit("x3")}, {}, {hit("y1")}, {hit("z1"), hit("z2")}});
    std::vector<std::string> ids;
    for (const auto& h : merged) ids.push_back(h.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"x1", "y1", "z1", "x2", "z2", "x3"}));
}

}  // namespace
}  // namespace lumarro::stock
