// Replicate against its loopback fake: the creation request, status polling
// in virtual time, the output address, and the sentences of every failure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/providers.hpp"

namespace lumarro::images {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using fakes::VirtualClock;

// Runs whole generate_image calls for Replicate and checks both what was sent and what came back.
// A job is posted to the model's predictions route; an unfinished answer names a status address,
// which is asked again after a pause until it succeeds, fails or the tries run out. The fixture
// holds a virtual clock and a fake server, so pauses are recorded instead of waited for, and
// status addresses lead back to the fake. The last test covers what the services have in common:
// refusing unknown ids and choosing a picture size.
constexpr const char* kCreate = "/v1/models/black-forest-labs/flux-schnell/predictions";

struct ReplicateFake : ::testing::Test {
    VirtualClock clock;
    FakeServer server;
    // Declared after server because its initialiser asks the server for its address.
    endpoints::ScopedOverride point{"replicate", server.url("")};

    // The seed and the reference are set so that the request test can show they are not sent, and
    // the quotes in the prompt test its escaping.
    ImageJob job() const {
        return ImageJob{.seed = 7,
                        .setting = "r8-token",
                        .model = "black-forest-labs/flux-schnell",
                        .prompt = "a fox \"quoted\"",
                        .aspect_ratio = "9:16",
                        .references = {"data:image/jpeg;base64,AAAA"}};
    }
    // Builds an answer whose status address is on the fixture's server. The extra text goes in
    // just before the closing brace, so it must begin with its own comma.
    std::string prediction(const std::string& status, const std::string& extra = "") const {
        return R"({"id":"p1","status":")" + status + R"(","urls":{"get":")" + server.url("/v1/predictions/p1") +
               R"("})" + extra + "}";
    }
};

TEST_F(ReplicateFake, CreatesPollsAndAnswersTheFirstOutput) {
    // "starting" is not a final state, so the client goes on to the status address.
    server.on("POST", kCreate, {Reply::json(201, prediction("starting"))});
    server.on("GET", "/v1/predictions/p1",
              {Reply::json(200, prediction("processing")),
               Reply::json(200, prediction("succeeded", R"(,"output":["https://cdn/a.png","https://cdn/b.png"])"))});
    auto answer = generate_image("replicate", job());
    ASSERT_TRUE(answer) << answer.error();
    // With several outputs, the first is the answer.
    EXPECT_EQ(*answer, "https://cdn/a.png");
    auto got = server.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].header("Authorization"), "Bearer r8-token");
    EXPECT_EQ(got[0].header("Prefer"), "wait");
    EXPECT_EQ(got[0].header("Content-Type"), "application/json");
    EXPECT_EQ(got[0].header("User-Agent"), "Lumarro/4.5.0 (desktop video generator; stock media search)");
    // Keys in byte order; no seed and no reference pictures.
    EXPECT_EQ(got[0].body, R"({"input":{"aspect_ratio":"9:16","disable_safety_checker":true,)"
                           R"("num_inference_steps":4,"output_format":"png","prompt":"a fox \"quoted\""}})");
    EXPECT_EQ(got[1].header("Authorization"), "Bearer r8-token");
    // The pause comes before each check, including the first, so two checks make two pauses.
    EXPECT_EQ(clock.sleeps(),
              (std::vector<Clock::duration>{std::chrono::milliseconds(1200), std::chrono::milliseconds(1200)}));
}

TEST_F(ReplicateFake, AFinishedCreationAnswerSendsNothingMore) {
    // A finished answer needs no status address, and its output may be a plain string as well as
    // an array.
    server.on("POST", kCreate, {Reply::json(201, R"({"status":"succeeded","output":"https://cdn/x.png"})")});
    EXPECT_EQ(*generate_image("replicate", job()), "https://cdn/x.png");
    EXPECT_EQ(server.count(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST_F(ReplicateFake, APredictionThatNeverFinishesRunsOutOfCycles) {
    server.on("POST", kCreate, {Reply::json(201, prediction("starting"))});
    // The last scripted reply repeats, so this one serves every check.
    server.on("GET", "/v1/predictions/p1", {Reply::json(200, prediction("processing"))});
    EXPECT_EQ(generate_image("replicate", job()).error(), "replicate generation timed out");
    // Sixty checks at 1.2 seconds apart come to 72 seconds of virtual time before giving up.
    EXPECT_EQ(server.count("/v1/predictions/p1"), 60u);
    EXPECT_EQ(clock.sleeps().size(), 60u);
}

TEST_F(ReplicateFake, FailuresAreWorded) {
    struct Case {
        std::vector<Reply> create;
        std::vector<Reply> poll;
        std::string error;
    };
    const std::string poll_url = server.url("/v1/predictions/p1");
    constexpr const char* kNoPicture =
        "Replicate answered with something that is not a picture \u2014 try again, or choose another image service.";
    // A final state without an error text is reported as "unknown". A success whose output is
    // empty, missing or not a string is no picture, and so is an unfinished answer without a web
    // address to follow: a file: address is not opened.
    const Case cases[] = {
        {{Reply::text(422, std::string(400, 'e'))},
         {},
         "Replicate turned the request down \u2014 try again, or choose another image service."},
        {{Reply::text(201, "<html>")}, {}, kNoPicture},
        {{Reply::json(201, R"({"status":"canceled"})")}, {}, "replicate generation canceled: unknown"},
        {{Reply::json(201, R"({"status":"failed","error":"NSFW"})")}, {}, "replicate generation failed: NSFW"},
        // Answers without a picture or a status address to follow.
        {{Reply::json(201, R"({"status":"succeeded","output":[]})")}, {}, kNoPicture},
        {{Reply::json(201, R"({"status":"succeeded","output":[5]})")}, {}, kNoPicture},
        {{Reply::json(201, R"({"status":"succeeded"})")}, {}, kNoPicture},
        {{Reply::json(201, R"({"status":"starting"})")}, {}, kNoPicture},
        {{Reply::json(201, R"([1])")}, {}, kNoPicture},
        {{Reply::json(201, R"({"urls":{"get":"file:///etc/passwd"}})")}, {}, kNoPicture},
        // An error object sent with a 404 has neither status nor urls.
        {{Reply::json(201, prediction("starting"))}, {Reply::json(404, R"({"detail":"Not found"})")}, kNoPicture},
        {{Reply::json(201, prediction("starting"))}, {Reply::text(502, "<html>bad gateway")}, kNoPicture},
    };
    for (const auto& c : cases) {
        // Creation goes to this case's own server while the inner override lasts. When the case
        // ends the override goes with it and the fixture's address applies again, which the 404
        // check after the loop relies on, as no creation route is scripted there.
        FakeServer fake;
        endpoints::ScopedOverride here("replicate", fake.url(""));
        std::vector<Reply> create = c.create;
        fake.on("POST", kCreate, create);
        if (!c.poll.empty()) fake.on("GET", "/v1/predictions/p1", c.poll);
        // The poll address of these answers names the test's own server.
        server.on("GET", "/v1/predictions/p1", c.poll.empty() ? std::vector<Reply>{Reply::json(404, "{}")} : c.poll);
        auto answer = generate_image("replicate", job());
        ASSERT_FALSE(answer) << c.error;
        // Compares the start only, so details after the sentence do not matter.
        EXPECT_TRUE(answer.error().starts_with(c.error)) << answer.error();
    }
    // The prediction route gone: the fake answers 404 to anything unscripted.
    EXPECT_EQ(
        generate_image("replicate", job()).error(),
        "Replicate does not have the address or model the app asked for \u2014 try again, or choose another image service.");
    // Points the service at an address that refuses connections, to tell an unreachable service
    // from one that answers with an error.
    endpoints::ScopedOverride nowhere("replicate", fakes::refused_url(""));
    EXPECT_EQ(generate_image("replicate", job()).error(),
              "Replicate can't be reached \u2014 check your connection and try again.");
}

TEST(ImageFrame, UnknownServicesAndPictureSizes) {
    // Service ids are case-sensitive. The empty job shows that the id is checked before anything
    // in the job is.
    for (const char* id : {"Replicate", "RUNWARE", "", "stock"})
        EXPECT_EQ(generate_image(id, ImageJob{}).error(), std::string("unknown image provider: ") + id);
    EXPECT_EQ(picture_size("16:9").width, 1344u);
    // Landscape needs exactly "16:9". The other values here, even "16:9 " with a trailing space,
    // give the portrait size.
    for (const char* aspect : {"9:16", "1:1", "", "16:9 "}) {
        EXPECT_EQ(picture_size(aspect).width, 768u) << aspect;
        EXPECT_EQ(picture_size(aspect).height, 1344u) << aspect;
    }
    // The second argument is the landscape size, and portrait swaps its sides: 1392 by 752 becomes
    // 752 wide.
    EXPECT_EQ(picture_size("9:16", {1392, 752}).width, 752u);
}

}  // namespace
}  // namespace lumarro::images
