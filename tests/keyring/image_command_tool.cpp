// lumarro-cmd image_generate stores a shot's picture from the Replicate fake,
// with the token in a real Secret Service (scripts/test.d/keyring.sh) and the
// service named in LUMARRO_ENDPOINTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// Follows one picture through the service's steps: a POST creates the prediction, its answer names
// an address to poll, the poll names the output file, and that file is downloaded and stored. A
// second run with the same request is then led to an HTML page, to show that a bad download leaves
// the first result in place.
TEST(ImageCommandToolWithKeys, ReplicateStoresAShotsPicture) {
    const char* flag = std::getenv("LUMARRO_TEST_KEYRING");
    if (!flag || std::string(flag) != "1" || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs only inside scripts/test.d/keyring.sh (a private keyring)";
    testing::TempDir home;
    // Kept in a variable so that the stored file can be compared with the served one byte for
    // byte.
    std::string png = testing::picture_bytes(32, 18, {250, 200, 10}, ".png");
    FakeServer server;
    // The creation answer is still processing and holds no output, so the picture can be reached
    // only by following urls.get to the next route.
    server.on(
        "POST", "/v1/models/black-forest-labs/flux-schnell/predictions",
        {Reply::json(201, R"({"status":"processing","urls":{"get":")" + server.url("/v1/predictions/p1") + R"("}})")});
    server.on("GET", "/v1/predictions/p1",
              {Reply::json(200, R"({"status":"succeeded","output":[")" + server.url("/files/out.png") + R"("]})")});
    server.on("GET", "/files/out.png", {Reply::text(200, png)});
    server.on("GET", "/files/page.html", {Reply::text(200, "<html>not a picture</html>")});

    auto set = testing::run_tool(
        home, "keychain_set " + testing::shell_quote(R"({"key":"REPLICATE_API_TOKEN","value":"r8-1"})"));
    ASSERT_EQ(set.status, 0) << set.out;
    // An empty path gives the bare server address, to which the tool adds the /v1 paths registered
    // above.
    testing::ScopedEnv point("LUMARRO_ENDPOINTS", ("replicate=" + server.url("")).c_str());
    std::string args = R"({"req":{"projectId":"demo","sceneId":"s1__shot1","provider":"replicate","model":"",)"
                       R"("sceneDescription":"a lighthouse at dusk","imageStyle":"cinematic","aspectRatio":"16:9",)"
                       R"("jobTag":"run-cmd-1/s1__shot1"}})";
    auto run = testing::run_tool(home, "image_generate " + testing::shell_quote(args));
    ASSERT_EQ(run.status, 0) << run.out;
    auto v = nlohmann::json::parse(run.out);
    std::string path = v["path"];
    EXPECT_EQ(v["source"], "replicate");
    EXPECT_TRUE(fs::path(path).parent_path().string().ends_with("/demo/visuals")) << path;
    EXPECT_EQ(testing::read_file(path), png);
    // The first request received is the one that creates the prediction, and it must carry the
    // token stored in the keyring.
    EXPECT_EQ(server.received()[0].header("Authorization"), "Bearer r8-1");

    // An answer that is not a picture fails and keeps the stored one.
    server.on("GET", "/v1/predictions/p1",
              {Reply::json(200, R"({"status":"succeeded","output":")" + server.url("/files/page.html") + R"("})")});
    // The arguments are unchanged; only the poll's answer differs. Its output is now a single
    // string instead of an array, and it leads to the page.
    auto refused = testing::run_tool(home, "image_generate " + testing::shell_quote(args));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("the image service sent something that is not a picture"), std::string::npos)
        << refused.out;
    // This is the path printed by the first run.
    EXPECT_TRUE(fs::exists(path));
    testing::run_tool(home, "keychain_delete " + testing::shell_quote(R"({"key":"REPLICATE_API_TOKEN"})"));
}

}  // namespace
}  // namespace lumarro
