/*
 * Drives the stock_pick command through the app's dispatcher against a fake server and checks what
 * ends up in a project's visuals folder. A test builds a request with base_req, adjusts a field or
 * two, wraps it with pick_req, then compares the answer and the folder's file names. A successful
 * pick replaces the scene's earlier files, while a refused or cancelled one must leave nothing new
 * behind. Routes have to be set on the fake before the call that uses them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "fakes/fake_server.hpp"
#include "library/paths.hpp"
#include "providers/cancel.hpp"
#include "providers/stock/pick.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::call;

// A folder that does not exist gives an empty set, because the error goes to ec instead of being
// thrown. The emptiness checks below therefore hold whether or not a failed pick created the
// folder.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

std::string pick_req(nlohmann::json req) { return nlohmann::json{{"req", std::move(req)}}.dump(); }

nlohmann::json base_req(const std::string& url) {
    return {{"projectId", "p1"}, {"sceneId", "scene-1"}, {"source", "pexels"},
            {"kind", "image"},   {"fullUrl", url},       {"attribution", ""}};
}

// The last segment of the path decides, after the query is cut and the letters are lowered:
// Photo.JPG?w=640 gives jpg. An extension that does not suit the kind gives way to mp4 for video
// and jpg for image, so pic.png picked as video is mp4. The kind is compared with its case, so
// "Video" does not count as video and png stands. Dots in a folder name or in the query are
// ignored.
TEST(StockPick, ExtensionFromTheAddressOrTheKindsFallback) {
    struct Case {
        const char* url;
        const char* kind;
        const char* ext;
    } cases[] = {
        {"https://h.test/a/Photo.JPG?w=640", "image", "jpg"},
        {"https://h.test/a/noext", "video", "mp4"},
        {"https://h.test/a/noext", "image", "jpg"},
        {"https://h.test/a/clip.webm", "video", "webm"},
        {"https://h.test/a/pic.png", "video", "mp4"},
        {"https://h.test/a/pic.png", "Video", "png"},
        {"https://h.test/a.mp4/readme?x=a.png", "image", "jpg"},
        {"https://h.test/..%2F..%2Fevil.sh", "image", "jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(stock_file_extension(c.url, c.kind), c.ext) << c.url << " " << c.kind;
}

TEST(StockPick, StoresTheFileAsTheScenesVisualWithItsCredit) {
    testing::SetUpApp app;
    FakeServer fake;
    const std::string jpeg = testing::picture_bytes(8, 6, {200, 10, 10}, ".jpg");
    fake.on("GET", "/files/Photo.JPG", {Reply::text(200, jpeg)});
    fs::path visuals = *project_subdir("p1", "visuals");
    // The old picture and the stale partial file of scene-1 must go, but scene-10 begins with the
    // same letters and must stay, so matching on the bare scene id would delete too much.
    testing::write_file(visuals / "scene-1_100.png", "old");
    testing::write_file(visuals / "scene-1_200.part", "stale");
    testing::write_file(visuals / "scene-10_100.png", "other scene");

    auto req = base_req(fake.url("/files/Photo.JPG?w=640"));
    req["license"] = "";
    req["sourceUrl"] = "https://pexels.test/p/1";
    auto a = call(app.dispatcher, "stock_pick", pick_req(req));
    ASSERT_TRUE(a.ok) << a.text;
    auto v = nlohmann::json::parse(a.text);
    fs::path stored = v["path"].get<std::string>();
    EXPECT_EQ(stored.parent_path(), visuals);
    EXPECT_TRUE(stored.filename().string().starts_with("scene-1_"));
    EXPECT_EQ(stored.extension(), ".jpg");
    EXPECT_EQ(testing::read_file(stored), jpeg);
    // Comparing the whole object also proves what is absent: the empty license is dropped, while
    // the empty attribution is kept.
    EXPECT_EQ(v, (nlohmann::json{{"kind", "image"},
                                 {"source", "pexels"},
                                 {"path", stored.string()},
                                 {"attribution", ""},
                                 {"sourceUrl", "https://pexels.test/p/1"}}));
    EXPECT_EQ(names_in(visuals), (std::set<std::string>{stored.filename().string(), "scene-10_100.png"}));
    EXPECT_EQ(fake.received()[0].header("User-Agent"), "Lumarro/4.5.0 (desktop video generator; stock media search)");

    // A scene id cannot lead the file out of the visuals folder.
    fake.on("GET", "/clip", {Reply::text(200, "mp4-bytes")});
    auto escape = base_req(fake.url("/clip"));
    escape["sceneId"] = "../../escape";
    escape["kind"] = "video";
    escape["license"] = "CC0";
    auto b = call(app.dispatcher, "stock_pick", pick_req(escape));
    ASSERT_TRUE(b.ok) << b.text;
    auto w = nlohmann::json::parse(b.text);
    EXPECT_EQ(fs::path(w["path"].get<std::string>()).parent_path(), visuals);
    EXPECT_EQ(w["license"], "CC0");
    // The address /clip has no extension, so the kind supplies mp4.
    EXPECT_EQ(fs::path(w["path"].get<std::string>()).extension(), ".mp4");
}

TEST(StockPick, RefusedDownloadsKeepTheirSentencesAndLeaveNothing) {
    testing::SetUpApp app;
    FakeServer fake;
    fake.on("GET", "/missing", {Reply::text(404, "no")});
    fake.on("GET", "/busy", {Reply::text(429, "later")});
    // One byte over the cap, the tightest body that has to trip the size limit.
    fake.on("GET", "/huge", {Reply::bytes(kStockPickCap + 1)});
    struct Case {
        std::string url;
        std::string text;
    } cases[] = {
        {fake.url("/missing"), "download returned 404"},
        {fake.url("/busy"), "download returned 429"},
        {fake.url("/huge"), "the file is larger than 250 MB, too big to use \u2014 pick another"},
    };
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, "stock_pick", pick_req(base_req(c.url)));
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.text);
    }
    // A file: address must end as a failed download, not as a copy of a local file. Just the
    // opening words of the sentence are compared.
    auto local = call(app.dispatcher, "stock_pick", pick_req(base_req("file:///etc/hostname")));
    EXPECT_FALSE(local.ok);
    EXPECT_TRUE(local.text.starts_with("download failed: ")) << local.text;
    EXPECT_TRUE(names_in(*project_subdir("p1", "visuals")).empty());

    auto missing = call(app.dispatcher, "stock_pick", pick_req({{"projectId", "p1"}}));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.text.find("missing field `sceneId`"), std::string::npos) << missing.text;
}

TEST(StockPick, APictureTheRenderCannotTakeIsRefusedAndLeavesTheScenesPicture) {
    testing::SetUpApp app;
    testing::TempDir src;
    FakeServer fake;
    fs::path visuals = *project_subdir("p1", "visuals");
    testing::write_file(visuals / "scene-1_100.png", "old");
    for (const auto& bad : testing::write_bad_pictures(src.path())) {
        // The server answers 200 with the whole file, so the refusal comes from checking the
        // picture and not from the transfer.
        fake.on("GET", "/files/" + bad.name, {Reply::text(200, testing::read_file(src / bad.name))});
        auto a = call(app.dispatcher, "stock_pick", pick_req(base_req(fake.url("/files/" + bad.name))));
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, "The picture from Pexels can't be used: " + bad.problem + ". Pick another.");
        // The old picture must survive each refusal, so it may be removed only once the new one
        // has been accepted. A leftover partial file would fail this check too.
        EXPECT_EQ(names_in(visuals), std::set<std::string>{"scene-1_100.png"});
    }
}

TEST(StockPick, CancelledThroughTheJobTag) {
    testing::SetUpApp app;
    FakeServer fake;
    // Sends 1024 of its 4096 bytes and then stalls, which keeps the transfer open until the cancel
    // arrives.
    Reply stalling = Reply::text(200, std::string(4096, 'v'));
    stalling.stall_after = 1024;
    fake.on("GET", "/clip.mp4", {stalling});

    // Cancelling run-pick-1 also covers the longer tag run-pick-1/m2, and it counts although it
    // comes before the call: the server is not asked at all.
    cancel_registry().cancel("run-pick-1");
    auto req = base_req(fake.url("/clip.mp4"));
    req["jobTag"] = "run-pick-1/m2";
    auto a = call(app.dispatcher, "stock_pick", pick_req(req));
    EXPECT_EQ(a.text, "cancelled");
    EXPECT_EQ(fake.count(), 0u);

    // The second half needs another run name, since run-pick-1 has already been cancelled.
    req["jobTag"] = "run-pick-2/m2";
    std::thread canceller([&] {
        ASSERT_TRUE(fake.wait_for_waiting(1));
        cancel_registry().cancel("run-pick-2/m2");
    });
    auto b = call(app.dispatcher, "stock_pick", pick_req(req));
    // Joined before leaving the scope, because destroying a thread that is still joinable ends the
    // process.
    canceller.join();
    EXPECT_EQ(b.text, "cancelled");
    fs::path visuals = *project_subdir("p1", "visuals");
    // The abandoned transfer stops and leaves no file behind.
    for (int i = 0; i < 200 && !names_in(visuals).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The call may return before the transfer has removed its partial file, so the loop above
    // allows up to 200 x 10 ms = 2 s for that.
    EXPECT_TRUE(names_in(visuals).empty());
    // Released after the folder was checked, so the empty folder is the work of the cancellation
    // and not of a reply that ran to its end.
    fake.release();
}

}  // namespace
}  // namespace lumarro
