// image_generate stores a picture through each of the six image services'
// fakes, and lumarro_image_check answers for the fake server.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <filesystem>
#include <list>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/models.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::call;

// Sends the same small PNG through every image service the fake server plays and checks that the
// stored file holds exactly those bytes. The fake's replies cover the ways a picture can arrive:
// as a link to fetch, as base64 inside JSON, or as the raw body, at once or after polling a task.
// Keys and server addresses come from an in-memory credential store, which has to be in place
// before a command is called. A second test follows the server check from a missing address to a
// connected answer.
std::string base64(std::string_view bytes) {
    // Four characters for each started group of three bytes: 10 bytes give 4 * (12 / 3) = 16.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator and is
    // not counted in n.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(ImageServices, EachServiceStoresAPictureThroughImageGenerate) {
    testing::SetUpApp app;
    fakes::VirtualClock clock;
    auto store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_store{store};
    // Done here and again at the end, so that an ai33 model list neither comes in from another
    // test nor stays behind for one.
    images::forget_ai33_image_models();
    FakeServer server;
    // A list builds each override in place and never moves it, so the type need not be movable.
    std::list<endpoints::ScopedOverride> overrides;
    // Only these four are redirected by name; modal and lumarro get the fake's address from the
    // settings stored below.
    for (const char* name : {"runware", "replicate", "together", "ai33"}) overrides.emplace_back(name, server.url(""));
    std::string png = testing::picture_bytes(12, 8, {30, 60, 90}, ".png");
    std::string picture_url = server.url("/files/out.png");
    server.on("GET", "/files/out.png", {Reply::text(200, png)});
    server.on("POST", "/v1", {Reply::json(200, R"({"data":[{"imageURL":")" + picture_url + R"("}]})")});
    server.on("POST", "/v1/models/black-forest-labs/flux-schnell/predictions",
              {Reply::json(201, R"({"status":"succeeded","output":")" + picture_url + R"("})")});
    server.on("POST", "/v1/images/generations",
              {Reply::json(200, R"({"data":[{"b64_json":")" + base64(png) + R"("}]})")});
    server.on("POST", "/modal/generate", {Reply::text(200, png)});
    // ai33 takes three replies: the model list, a task with the id t1, and that task's status with
    // the picture link.
    server.on("GET", "/v1i/models", {Reply::json(200, R"({"models":[{"model_id":"flux"}]})")});
    server.on("POST", "/v1i/task/generate-image", {Reply::json(200, R"({"success":true,"task_id":"t1"})")});
    server.on("GET", "/v1/task/t1",
              {Reply::json(
                  200, R"({"status":"done","metadata":{"result_images":[{"imageUrl":")" + picture_url + R"("}]}})")});
    // The lumarro server accepts the job with 202 and the id j1, and the picture link comes from
    // asking for that job.
    server.on("POST", "/v1/jobs", {Reply::json(202, R"({"id":"j1"})")});
    server.on("GET", "/v1/jobs/j1",
              {Reply::json(200, R"({"status":"succeeded","result":{"data":[{"url":")" + picture_url + R"("}]}})")});
    const std::pair<const char*, std::string> settings[] = {
        {"RUNWARE_API_KEY", "rw"},  {"REPLICATE_API_TOKEN", "r8"},
        {"TOGETHER_API_KEY", "tg"}, {"MODAL_ENDPOINT_URL", server.url("/modal/generate")},
        {"AI33_API_KEY", "a3"},     {"LUMARRO_IMAGE_URL", server.url("")}};
    for (const auto& [name, value] : settings) ASSERT_TRUE(store->write(name, value));

    for (const char* provider : {"runware", "replicate", "together", "modal", "ai33", "lumarro"}) {
        // Scene and job tag differ per provider, so no round can replace another's picture or
        // share its tag.
        nlohmann::json req = {{"projectId", "p1"},           {"sceneId", std::string("s-") + provider},
                              {"provider", provider},        {"model", ""},
                              {"sceneDescription", "a fox"}, {"imageStyle", "watercolor"},
                              {"aspectRatio", "16:9"},       {"jobTag", std::string("run-six/") + provider}};
        auto a = call(app.dispatcher, "image_generate", nlohmann::json{{"req", req}}.dump());
        ASSERT_TRUE(a.ok) << provider << ": " << a.text;
        auto v = nlohmann::json::parse(a.text);
        EXPECT_EQ(v["source"], provider);
        EXPECT_EQ(testing::read_file(v["path"].get<std::string>()), png) << provider;
        EXPECT_EQ(fs::path(v["path"].get<std::string>()).extension(), ".png");
    }
    images::forget_ai33_image_models();
}

TEST(ImageServices, ImageCheckAnswersForTheServer) {
    testing::SetUpApp app;
    auto store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_store{store};
    // With nothing stored the check is answered before any fake server exists.
    EXPECT_EQ(call(app.dispatcher, "lumarro_image_check").text, "Add the server URL first.");
    FakeServer server;
    server.on("GET", "/v1/health", {Reply::json(200, R"({"status":"loading","default_model":"klein"})")});
    ASSERT_TRUE(store->write("LUMARRO_IMAGE_URL", server.url("")));
    ASSERT_TRUE(store->write("LUMARRO_IMAGE_API_KEY", "srv"));
    auto a = call(app.dispatcher, "lumarro_image_check");
    ASSERT_TRUE(a.ok) << a.text;
    // A server still loading its model counts as connected, and its default_model becomes the
    // detail.
    EXPECT_EQ(a.text, R"({"ok":true,"headline":"Connected — loading the model…","detail":"klein","warning":null})");
    EXPECT_EQ(server.received()[0].header("Authorization"), "Bearer srv");
}

}  // namespace
}  // namespace lumarro
