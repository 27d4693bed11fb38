// image_generate, image_prompt_preview and image_list_models through the
// dispatcher: a shot's picture from the Replicate fake stored in the project,
// cancelling by job tag, every failure sentence, and the preview's prompt.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "library/paths.hpp"
#include "providers/cancel.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/models.hpp"
#include "providers/images/store.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::call;
using namespace std::chrono_literals;

// Drives the image commands through the dispatcher against a fake Replicate server, with the
// fixture supplying the key, the address override and a finished picture to download. Tests script
// the creation reply, send a request built by request(), and then look at both the answer and the
// file names left in the project's visuals folder. Cancelling goes by job tag and is tested before
// a request, while one hangs, and around the moment the store commits. The last tests cover what
// needs no picture: the prompt preview and the model lists.
constexpr const char* kCreate = "/v1/models/black-forest-labs/flux-schnell/predictions";

// The error_code form turns a folder that cannot be opened into an empty set instead of an
// exception, so a missing folder reads as no files.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// Members are built in this order and destroyed in reverse: the store must exist before it is
// installed, and the server must be listening before its URL goes into the override.
struct ImageCommand : ::testing::Test {
    testing::SetUpApp app;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_store{store};
    FakeServer server;
    endpoints::ScopedOverride point{"replicate", server.url("")};
    std::string png = testing::picture_bytes(16, 9, {20, 120, 220}, ".png");

    ImageCommand() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and does
        // not compile in a constructor.
        EXPECT_TRUE(store->write("REPLICATE_API_TOKEN", "r8-token"));
        server.on("GET", "/files/out.png", {Reply::text(200, png)});
    }
    // The model is left blank and no job tag is set; tests add or replace fields as they need
    // them.
    nlohmann::json request(const std::string& scene = "s1") const {
        return {{"projectId", "p1"},           {"sceneId", scene},          {"provider", "replicate"}, {"model", ""},
                {"sceneDescription", "a fox"}, {"imageStyle", "cinematic"}, {"aspectRatio", "16:9"}};
    }
    // A prediction that is already finished, with its output as a list of links, so no polling is
    // needed after it.
    std::string done() const {
        return R"({"status":"succeeded","output":[")" + server.url("/files/out.png") + R"("]})";
    }
    testing::Answer generate(const nlohmann::json& req) {
        return call(app.dispatcher, "image_generate", nlohmann::json{{"req", req}}.dump());
    }
};

// Of the four files put down first, the timestamped PNG and the plain s1__shot2.jpg belong to this
// shot and must go. The _hook.mp4 and the __x_1.png only share the beginning of its name and must
// stay.
TEST_F(ImageCommand, StoresTheShotsPictureFromReplicateAndPrunesItsOlderOnes) {
    fs::path visuals = *project_subdir("p1", "visuals");
    for (const char* name :
         {"s1__shot2_1700000000000.png", "s1__shot2_hook.mp4", "s1__shot2.jpg", "s1__shot2__x_1.png"})
        testing::write_file(visuals / name, "old");
    // The first reply is unfinished and carries only a status link, so the picture can be reached
    // only by following that link.
    server.on(
        "POST", kCreate,
        {Reply::json(201, R"({"status":"starting","urls":{"get":")" + server.url("/v1/predictions/p1") + R"("}})")});
    server.on("GET", "/v1/predictions/p1", {Reply::json(200, done())});
    auto req = request("s1__shot2");
    req["model"] = "   ";
    req["jobTag"] = "run-img-1/s1__shot2";
    req["seed"] = 42;
    // A reference written as a pair of path and label, whose file does not exist; the call must
    // succeed all the same.
    req["referenceImages"] = nlohmann::json::array({nlohmann::json::array({"/nowhere.png", "Ana"})});
    auto a = generate(req);
    ASSERT_TRUE(a.ok) << a.text;
    auto v = nlohmann::json::parse(a.text);
    EXPECT_EQ(v["kind"], "image");
    EXPECT_EQ(v["source"], "replicate");
    // Kind, source and path are the whole answer.
    EXPECT_EQ(v.size(), 3u);
    fs::path stored = v["path"].get<std::string>();
    EXPECT_EQ(testing::read_file(stored), png);
    EXPECT_EQ(names_in(visuals),
              (std::set<std::string>{stored.filename().string(), "s1__shot2_hook.mp4", "s1__shot2__x_1.png"}));
    auto create = server.received()[0];
    EXPECT_EQ(create.path, kCreate);  // the blank model is the list's first
    auto body = nlohmann::json::parse(create.body);
    EXPECT_TRUE(body["input"]["prompt"].get<std::string>().starts_with("Cinematic film still of a fox. "));
    // The seed of 42 is accepted in the request but not passed on to this model.
    EXPECT_FALSE(body["input"].contains("seed"));
}

TEST_F(ImageCommand, FailuresAreAnsweredAndWriteNothing) {
    fs::path visuals = *project_subdir("p1", "visuals");
    // An older picture of the same scene, which no failed call may prune.
    testing::write_file(visuals / "s1_1700000000000.png", png);
    // The output is a bare string here, not a list as in done(), and the link leads to an HTML
    // page served with status 200.
    server.on("POST", kCreate,
              {Reply::json(201, R"({"status":"succeeded","output":")" + server.url("/files/error.html") + R"("})")});
    server.on("GET", "/files/error.html", {Reply::text(200, "<html>quota exceeded</html>")});
    struct Case {
        nlohmann::json patch;
        std::string error;
    };
    // The first case differs from a known name only in its capital letter. The empty patch leaves
    // the request valid, so it gets as far as the HTML page and fails on the content.
    const Case cases[] = {
        {{{"provider", "Replicate"}}, "unknown provider: Replicate"},
        {{{"provider", "runware"}}, "RUNWARE_API_KEY is not set \u2014 add it in Settings"},
        {{{"provider", "pexels"}}, "PEXELS_API_KEY is not set \u2014 add it in Settings"},
        {nlohmann::json::object(), "the image service sent something that is not a picture"},
    };
    for (const auto& c : cases) {
        auto req = request();
        // Each case patches a fresh request, so no change carries over to the next one.
        req.update(c.patch);
        EXPECT_EQ(generate(req).text, c.error) << c.patch.dump();
    }
    EXPECT_EQ(names_in(visuals), std::set<std::string>{"s1_1700000000000.png"});

    // These are refused while the arguments are decoded: null is no list and no model name, and a
    // seed must be a whole number that is not negative.
    for (const char* bad : {R"("referenceImages":null)", R"("seed":-1)", R"("seed":1.5)", R"("model":null)"}) {
        std::string args = R"({"req":{"projectId":"p1","sceneId":"s1","provider":"replicate","model":"m",)"
                           R"("sceneDescription":"d","imageStyle":"x","aspectRatio":"16:9",)" +
                           std::string(bad) + "}}";
        auto a = call(app.dispatcher, "image_generate", args);
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.text.starts_with("invalid args `req` for command `image_generate`")) << a.text;
    }
}

TEST_F(ImageCommand, CancellingARunEndsItsHangingRequestsOnly) {
    // The creation request of scene s1 is held without any answer.
    server.on("POST", kCreate, {Reply::held(Reply::json(201, done()))});
    auto req1 = request("s1");
    req1["jobTag"] = "run-img-2/s1";
    // The async policy gives the call its own thread, since it blocks on the held reply. It uses
    // req1 by reference, so req1 has to outlive it.
    auto first = std::async(std::launch::async, [&] { return generate(req1); });
    // Without this wait the cancel below could come before the request was sent, and no hanging
    // request would be tested.
    ASSERT_TRUE(server.wait_for_waiting(1));

    // Another run's request goes on while the first one hangs, and
    // cancelling a tag that only shares its first letters touches neither.
    server.on("POST", "/v1/models/black-forest-labs/flux-dev/predictions", {Reply::json(201, done())});
    auto req2 = request("s2");
    req2["model"] = "black-forest-labs/flux-dev";
    req2["jobTag"] = "run-img-3/s2";
    // Tags match by whole parts: run-img-3x does not cover run-img-3/s2, while run-img-2 further
    // down does cover run-img-2/s1. It is cancelled before the second call starts, because a
    // cancelled tag also stops later calls.
    EXPECT_TRUE(call(app.dispatcher, "visuals_cancel", R"({"tag":"run-img-3x"})").ok);
    auto second = generate(req2);
    EXPECT_TRUE(second.ok) << second.text;
    // A zero wait only asks for the state: the first call must still be running.
    EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout);

    EXPECT_TRUE(call(app.dispatcher, "visuals_cancel", R"({"tag":"run-img-2"})").ok);
    ASSERT_EQ(first.wait_for(testing::hang_guard(10s)), std::future_status::ready);
    EXPECT_EQ(first.get().text, "cancelled");
    // The held reply goes out only now, after its call was answered, so a late picture would have
    // its chance to be stored.
    server.release();
    server.on("POST", kCreate, {Reply::json(201, done())});
    fs::path visuals = *project_subdir("p1", "visuals");
    // The abandoned request never stores its picture, even once the service answers.
    std::this_thread::sleep_for(300ms);
    // The picture of s2 was stored rightly, so only names of scene s1 are looked for.
    for (const auto& name : names_in(visuals)) EXPECT_FALSE(name.starts_with("s1_")) << name;

    // A tag cancelled before the call: nothing is sent and no key is read.
    size_t sent = server.count();
    size_t reads = store->calls();
    auto req3 = request("s3");
    // The run was cancelled earlier and stays so, also for a scene that had not been asked for
    // yet.
    req3["jobTag"] = "run-img-2/s3";
    EXPECT_EQ(generate(req3).text, "cancelled");
    EXPECT_EQ(server.count(), sent);
    EXPECT_EQ(store->calls(), reads);

    // An empty tag cannot be cancelled.
    auto req4 = request("s4");
    req4["jobTag"] = "";
    EXPECT_TRUE(call(app.dispatcher, "visuals_cancel", R"({"tag":""})").ok);
    EXPECT_TRUE(generate(req4).ok);
}

// A cancel that lands while the picture is being stored: the answer must hold
// whichever way the race goes. Either the call is answered "cancelled" and
// the shot's older picture stays, or it is answered with the new picture.
TEST_F(ImageCommand, ACancelLandingDuringTheStoreNeverLosesTheOlderPicture) {
    fs::path visuals = *project_subdir("p1", "visuals");
    const fs::path older = visuals / "s1_1700000000000.png";
    int run = 0;
    for (bool cancel_first : {false, true}) {
        SCOPED_TRACE(cancel_first ? "cancel lands before the store's last look" : "cancel lands just after it");
        fs::remove_all(visuals);
        testing::write_file(older, png);
        // Each round needs a new tag, because a cancelled one would stop the next call before its
        // handler ran.
        const std::string tag = fmt::format("run-img-store-{}", ++run);
        // The command's store, with the run cancelled right before or right
        // after the store commits; the cancel has the time to be heard.
        auto land_cancel = [&](CommandContext& c) {
            cancel_registry().cancel(tag);
            testing::eventually([&c] { return c.cancelled(); }, 300ms);
        };
        // A cancelled call can be answered while its handler is still storing. This promise tells
        // the test when the store has finished.
        std::promise<void> stored;
        app.dispatcher.set_handler("image_generate", [&](CommandContext& c) -> Result<json::Out> {
            // The store gets two questions to ask: whether the run is cancelled, and whether it
            // may commit. The second one carries the cancel, placed on either side of the real
            // commit.
            StoreCancel cancel{[&c] { return c.cancelled(); },
                               [&] {
                                   if (cancel_first) land_cancel(c);
                                   bool committed = c.commit();
                                   if (!cancel_first) land_cancel(c);
                                   return committed;
                               }};
            auto asset = images::save_generated_image("p1", "s1", "replicate",
                                                      "data:image/png;base64," + images::encode_base64(png), cancel);
            // Set before either return, so a failed store releases the waiting test as well.
            stored.set_value();
            if (!asset) return fail(asset.error());
            return to_json(*asset);
        });
        auto req = request("s1");
        req["jobTag"] = tag + "/s1";
        auto a = generate(req);
        // Needed before the folder is read and before this round's locals, which the handler uses
        // by reference, go out of scope.
        stored.get_future().wait();
        if (a.ok) {
            fs::path path = nlohmann::json::parse(a.text)["path"].get<std::string>();
            // One file and no more: the new picture has replaced the older one.
            EXPECT_EQ(names_in(visuals), std::set<std::string>{path.filename().string()});
        } else {
            EXPECT_EQ(a.text, "cancelled");
            EXPECT_EQ(names_in(visuals), std::set<std::string>{older.filename().string()});
        }
        // Each order has one right outcome: a cancel before the commit wins, and one after it
        // comes too late.
        EXPECT_EQ(a.ok, !cancel_first);
    }
}

TEST_F(ImageCommand, PromptPreviewBuildsThePromptWithoutAnyService) {
    testing::TempDir refs;
    // Every reference but b.jpg exists, so the list of six has one gap.
    for (const char* name : {"a.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}) testing::write_file(refs / name, "x");
    nlohmann::json six = nlohmann::json::array();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
        six.push_back({{"path", (refs / name).string()}, {"label", std::string("P-") + name[0]}});
    auto req = request();
    req["provider"] = "lumarro";  // no server address is set
    req["referenceImages"] = six;
    req["rawPrompt"] = "draw anything";
    auto a = call(app.dispatcher, "image_prompt_preview", nlohmann::json{{"req", req}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    std::string prompt = nlohmann::json::parse(a.text);
    // The missing b.jpg is skipped without using up a number, so a, c, d and e become images 1 to
    // 4. The fifth existing file, f.jpg, is beyond the four that are taken.
    EXPECT_TRUE(prompt.starts_with("Reference image 1 shows P-a.")) << prompt;
    EXPECT_NE(prompt.find("Reference image 4 shows P-e."), std::string::npos);
    EXPECT_EQ(prompt.find("P-b"), std::string::npos);
    EXPECT_EQ(prompt.find("P-f"), std::string::npos);
    // The raw prompt in the request does not show up in the preview.
    EXPECT_EQ(prompt.find("draw anything"), std::string::npos);

    req["provider"] = "together";
    prompt =
        nlohmann::json::parse(call(app.dispatcher, "image_prompt_preview", nlohmann::json{{"req", req}}.dump()).text);
    // For together the same references add no sentence at the front, and the prompt begins with
    // the style.
    EXPECT_TRUE(prompt.starts_with("Cinematic film still of a fox. ")) << prompt;
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(ImageCommand, ModelListsBuiltInOrFetched) {
    auto runware = call(app.dispatcher, "image_list_models", R"({"provider":"runware"})");
    ASSERT_TRUE(runware.ok) << runware.text;
    // The fixture stores only the Replicate token, so this list comes without a Runware key.
    EXPECT_EQ(nlohmann::json::parse(runware.text).size(), 29u);
    EXPECT_EQ(nlohmann::json::parse(call(app.dispatcher, "image_list_models", R"({"provider":"lumarro"})").text).size(),
              3u);
    EXPECT_EQ(call(app.dispatcher, "image_list_models", R"({"provider":"x"})").text, "unknown provider: x");
    EXPECT_EQ(call(app.dispatcher, "image_list_models", R"({"provider":"ai33"})").text,
              "AI33_API_KEY is not set \u2014 add it in Settings");
    // The key is stored first, so the refusal can only be about pexels not being an image
    // provider.
    EXPECT_TRUE(store->write("PEXELS_API_KEY", "k"));
    EXPECT_EQ(call(app.dispatcher, "image_list_models", R"({"provider":"pexels"})").text,
              "unknown image provider: pexels");
    EXPECT_FALSE(call(app.dispatcher, "image_list_models", R"({"provider":3})").ok);
}

}  // namespace
}  // namespace lumarro
