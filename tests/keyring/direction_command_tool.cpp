// lumarro-cmd vision_find_things and llm_key_plan with keys in a real Secret
// Service (scripts/test.d/keyring.sh) and the providers as loopback fakes
// named in LUMARRO_ENDPOINTS: a fake vision model and a provider answering
// the key probe with its rate-limit headers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/vision_model.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Received;
using fakes::Reply;

// Runs the tool the way a user would: keys go into the keyring through keychain_set,
// LUMARRO_ENDPOINTS points both providers at one loopback server, then each command's printed JSON
// is checked. The keys are deleted at the end because the keyring outlives the temporary home.
TEST(DirectionCommandToolWithKeys, VisionAndKeyPlan) {
    const char* flag = std::getenv("LUMARRO_TEST_KEYRING");
    // The null test must come first, since building a std::string from a null pointer is
    // undefined.
    if (!flag || std::string(flag) != "1" || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs only inside scripts/test.d/keyring.sh (a private keyring)";
    testing::TempDir home;
    FakeServer server;
    server.on("POST", "/gemini/chat/completions", [](const Received& r) { return fakes::vision_reply(r); });
    Reply limits = Reply::json(200, "{}");
    limits.headers = {{"x-ratelimit-limit-tokens", "250000"}, {"x-ratelimit-limit-requests", "10000"}};
    server.on("POST", "/openai/chat/completions", {limits});
    for (const char* key : {"GEMINI_API_KEY", "OPENAI_API_KEY"}) {
        auto set = testing::run_tool(home, "keychain_set " + testing::shell_quote(R"({"key":")" + std::string(key) +
                                                                                  R"(","value":"k-0123456789"})"));
        ASSERT_EQ(set.status, 0) << set.out;
    }
    // A comma-separated list of name=address pairs. The path prefixes keep the two providers apart
    // on the one server, as both are asked for /chat/completions.
    std::string endpoints = "gemini=" + server.url("/gemini") + ",openai=" + server.url("/openai");
    testing::ScopedEnv point("LUMARRO_ENDPOINTS", endpoints.c_str());

    // A picture inside the library of this home.
    auto info = testing::run_tool(home, "library_info '{}'");
    ASSERT_EQ(info.status, 0) << info.out;
    // The root comes from the tool itself, so the picture lies in whatever library this home
    // resolves to.
    fs::path picture =
        fs::path(nlohmann::json::parse(info.out)["root"].get<std::string>()) / "demo" / "images" / "one.png";
    testing::make_picture(picture, 64, 32, {20, 120, 220});
    // Item a is a readable 64 by 32 picture in the library; item b names a file outside it and has
    // to come back under missed without failing the command.
    std::string args = R"({"req":{"items":[{"id":"a","path":")" + picture.string() + R"(","line":"A ship."},)" +
                       R"({"id":"b","path":"/etc/hostname"}]}})";
    auto run = testing::run_tool(home, "vision_find_things " + testing::shell_quote(args));
    ASSERT_EQ(run.status, 0) << run.out;
    // ordered_json keeps the keys as printed. Plain json would sort them, putting height before
    // id, and the text comparison of the dump would fail.
    auto v = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(v["provider"], "gemini");
    EXPECT_EQ(v["results"].dump(),
              R"([{"id":"a","width":64,"height":32,"things":[{"label":"ship","box":[0.2,0.1,0.6,0.5]}]}])");
    EXPECT_EQ(v["missed"].dump(), R"(["b"])");

    auto plan =
        testing::run_tool(home, "llm_key_plan " + testing::shell_quote(R"({"provider":"openai","probeNow":true})"));
    ASSERT_EQ(plan.status, 0) << plan.out;
    auto p = nlohmann::json::parse(plan.out);
    EXPECT_EQ(p["tier"], "paid");
    // The figure is the x-ratelimit-limit-tokens header of the fake's answer, read back as a
    // number.
    EXPECT_EQ(p["tpm"], 250000);
    for (const char* key : {"GEMINI_API_KEY", "OPENAI_API_KEY"})
        testing::run_tool(home, "keychain_delete " + testing::shell_quote(R"({"key":")" + std::string(key) + R"("})"));
}

}  // namespace
}  // namespace lumarro
