// The update check: the service's answer read member by member, and the
// exchange with a loopback fake of the service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "providers/endpoints.hpp"
#include "support/setup_app.hpp"
#include "updater/check.hpp"

namespace lumarro::updater {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::call;

// Parentheses matter here: braces would build a two-character string instead of 64 letters.
// Sixty-four characters is the length of a SHA-256 digest in hex, which is all these tests need,
// since no file is hashed here.
const std::string kDigest(64, 'a');

TEST(UpdateAnswer, MembersAreReadByTheirRules) {
    struct Case {
        const char* body;
        const char* info;  // the UpdateInfo answer
    };
    // Across the rows, the number 4.6 becomes the text "4.6" and 512 becomes "512", while blank
    // strings turn into null. Flags match exactly, so "True" does not make the update available. A
    // false "supported", as a boolean or as text, makes the update mandatory; leaving the member
    // out does not. The last row shows that an uppercase extension, a query after the file name
    // and an uppercase digest still allow autoInstall.
    const std::vector<Case> cases = {
        {R"({"latest_version":null})",
         R"({"currentVersion":"4.5.0","latestVersion":null,"available":false,"mandatory":false,"blockedReason":null,)"
         R"("downloadUrl":null,"releaseNotes":null,"fileSize":null,"autoInstall":false})"},
        {R"({"latest_version":"4.6.0","update_available":"1","supported":false,"file_size":512,"release_notes":"  "})",
         R"({"currentVersion":"4.5.0","latestVersion":"4.6.0","available":true,"mandatory":true,"blockedReason":null,)"
         R"("downloadUrl":null,"releaseNotes":null,"fileSize":"512","autoInstall":false})"},
        {R"({"latest_version":4.6,"update_available":"True","supported":"false","file_size":"   ","blocked_reason":"old OS"})",
         R"({"currentVersion":"4.5.0","latestVersion":"4.6","available":false,"mandatory":true,"blockedReason":"old OS",)"
         R"("downloadUrl":null,"releaseNotes":null,"fileSize":null,"autoInstall":false})"},
        {R"({"latest_version":"4.6.0","update_available":1,"supported":"1","download_url":"https://x.example/a/Lumarro.RUN?sig=1",)"
         R"("sha256":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})",
         R"({"currentVersion":"4.5.0","latestVersion":"4.6.0","available":true,"mandatory":false,"blockedReason":null,)"
         R"("downloadUrl":"https://x.example/a/Lumarro.RUN?sig=1","releaseNotes":null,"fileSize":null,"autoInstall":true})"},
    };
    for (const auto& c : cases) {
        auto info = read_update_answer(200, c.body);
        ASSERT_TRUE(info) << c.body << ": " << info.error();
        // The comparison is on serialized text, so the order of the members and the choice between
        // string and number are fixed along with the values.
        EXPECT_EQ(to_json(*info).dump(), c.info) << c.body;
    }

    // autoInstall needs an https installer address and a digest.
    const std::string head = R"({"latest_version":"4.6.0","update_available":true,)";
    // Each row completes the object that head leaves open. After the accepted first row, each one
    // breaks a single condition: no digest, a digest of the wrong length, plain http, another
    // extension, and a space before the address.
    for (auto [rest, auto_install] : std::vector<std::pair<std::string, bool>>{
             {R"("download_url":"https://x.example/Lumarro-4.6.0-setup.run","sha256":")" + kDigest + "\"}", true},
             {R"("download_url":"https://x.example/Lumarro-4.6.0-setup.run"})", false},
             {R"("download_url":"https://x.example/Lumarro-4.6.0-setup.run","sha256":"abc"})", false},
             {R"("download_url":"http://x.example/Lumarro-4.6.0-setup.run","sha256":")" + kDigest + "\"}", false},
             {R"("download_url":"https://x.example/Lumarro-4.6.0-setup.msi","sha256":")" + kDigest + "\"}", false},
             {R"("download_url":" https://x.example/Lumarro-4.6.0-setup.run","sha256":")" + kDigest + "\"}", false},
         }) {
        auto info = read_update_answer(200, head + rest);
        ASSERT_TRUE(info) << rest;
        EXPECT_EQ(info->auto_install, auto_install) << rest;
    }

    // Flags: only true, "true", "1" and whole non-zero numbers within i64.
    json::Value big(uint64_t(1) << 63);
    // 2^63 is one more than the largest int64_t, so it reads as false although it is whole and not
    // zero.
    EXPECT_FALSE(read_flag(&big));
    json::Value neg(int64_t(-2));
    EXPECT_TRUE(read_flag(&neg));
    json::Value one_point_o(1.0);
    // The value equals 1 but is held as a floating-point number, and the rule goes by the stored
    // kind.
    EXPECT_FALSE(read_flag(&one_point_o));
    EXPECT_FALSE(read_flag(nullptr));

    // Status 429 has its own message, and it does not depend on the body being JSON.
    EXPECT_EQ(read_update_answer(429, "<html>").error(),
              "The update server is limiting requests from this device right now. Try again shortly.");
    // A refusal the check cannot read names its status and says what to do, whatever its body.
    for (const char* body : {"bad gateway", R"({"error":"gone"})", ""})
        EXPECT_EQ(read_update_answer(502, body).error(),
                  "The update server answered 502 with something this version can't read \u2014 try again later.")
            << body;
    // All three are valid JSON: an array, an object without latest_version and a bare string. A
    // null latest_version is readable, as the first table row shows, so it is the missing member
    // that makes the object unreadable.
    for (const char* unreadable : {"[1]", R"({"latest":"4.6.0"})", "\"4.6.0\""})
        EXPECT_EQ(read_update_answer(200, unreadable).error(),
                  "The update server gave an answer this version can't read.");
    // A failing status with a readable answer is read like a success.
    EXPECT_TRUE(read_update_answer(500, R"({"latest_version":"4.6.0"})"));
}

// Runs the command twice against two queued replies, then once with the service stopped. The order
// matters: the second call can only show an offer being dropped because the first one stored it.
TEST(UpdateCheck, AsksTheServiceAndRemembersTheOffer) {
    testing::SetUpApp app;
    FakeServer fake;
    // Declared after the fake whose address it holds, so it is undone before the fake is
    // destroyed.
    endpoints::ScopedOverride service{"update", fake.url("")};
    const std::string url = fake.url("/files/Lumarro-4.6.0-setup.run");
    fake.on("POST", "/api/app/version",
            {Reply::json(200, R"({"latest_version":"4.6.0","update_available":true,"download_url":")" + url +
                                  R"(","sha256":")" + kDigest + "\"}"),
             Reply::json(200, R"({"latest_version":"4.6.0","update_available":false})")});

    auto a = call(app.dispatcher, "update_check");
    ASSERT_TRUE(a.ok) << a.text;
    auto info = nlohmann::json::parse(a.text);
    EXPECT_EQ(info["downloadUrl"], url);
    EXPECT_EQ(info["autoInstall"], true);
    // Fatal on purpose, because the next line indexes the first received request.
    ASSERT_EQ(fake.count(), 1u);
    auto sent = fake.received()[0];
    EXPECT_EQ(sent.body, R"({"version":"4.5.0","platform":"linux"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The offer outlives the command call. The installer checks a requested address and a
    // downloaded file against it, so both the address and the digest must be kept.
    ASSERT_TRUE(last_offer());
    EXPECT_EQ(last_offer()->url, url);
    EXPECT_EQ(last_offer()->sha256, kDigest);

    // The next answer offers nothing: the earlier offer is gone.
    ASSERT_TRUE(call(app.dispatcher, "update_check").ok);
    EXPECT_FALSE(last_offer());

    fake.stop();
    auto down = call(app.dispatcher, "update_check");
    EXPECT_FALSE(down.ok);
    // Only the beginning is compared, since what follows the colon is the reason for this
    // particular connection failure.
    EXPECT_TRUE(down.text.starts_with("Couldn't reach the update server at " + fake.url("") + ": ")) << down.text;
}

}  // namespace
}  // namespace lumarro::updater
