// The encoder and update commands answered by the command-line tool, with a
// fake ffmpeg on the search path and the update service on a loopback fake.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "fakes/fake_ffmpeg.hpp"
#include "fakes/fake_server.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// The arguments go through a shell, so the JSON is quoted to arrive as one word.
testing::ProcessRun tool(const testing::TempDir& home, const std::string& name, const nlohmann::json& args) {
    return testing::run_tool(home, name + " " + testing::shell_quote(args.dump()));
}

// The JSON answer on the tool's last line (events come before it).
nlohmann::json answer_of(const testing::ProcessRun& run) {
    // Without a newline `rfind` gives npos, and npos + 1 wraps to 0, so a one-line output is
    // parsed whole. An output that ended in a newline would leave an empty string, which does not
    // parse.
    return nlohmann::json::parse(run.out.substr(run.out.rfind('\n') + 1));
}

// Every call is a new process, so a choice remembered from one to the next must have been saved
// under the shared home.
TEST(UpdateAndGpuTool, EncoderCommands) {
    testing::TempDir home;
    const fs::path bin = home / "bin";
    // The fake knows one encoder and notes each call in a log, which lets the test count probes.
    fakes::write_fake_ffmpeg(bin / "ffmpeg", {{.codec = "h264_nvenc"}}, home / "calls.log");
    // The folder goes in front, so the fake is found before any real ffmpeg, while the rest of the
    // path stays usable.
    testing::ScopedEnv path("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str());

    auto set = tool(home, "gpu_set_preference", {{"preference", "nvenc"}});
    ASSERT_EQ(set.status, 0) << set.out;
    auto status = answer_of(set);
    EXPECT_EQ(status["encoder"], "nvenc");
    EXPECT_EQ(status["label"], "NVIDIA NVENC");
    // With a fixed preference only that encoder is tried, so the list has one entry.
    EXPECT_EQ(status["tested"].dump(), R"([{"id":"nvenc","label":"NVIDIA NVENC","ok":true}])");

    // A new run reuses the remembered choice without probing.
    auto again = tool(home, "gpu_status", {{"refresh", false}});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(answer_of(again)["codec"], "h264_nvenc");
    EXPECT_TRUE(answer_of(again)["tested"].empty());
    // One call over both runs: the first run's probe and nothing from the second.
    EXPECT_EQ(fakes::fake_ffmpeg_calls(home / "calls.log").size(), 1u);

    // Preferences are matched with their case.
    auto bad = tool(home, "gpu_set_preference", {{"preference", "NVENC"}});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "unknown GPU preference 'NVENC'");
    auto missing = tool(home, "gpu_status", nlohmann::json::object());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out,
              "invalid args `refresh` for command `gpu_status`: command gpu_status missing required key refresh");
}

// Check, download and install in the order a user meets them, each in a process of its own. The
// path printed by the download is what the install is given.
TEST(UpdateAndGpuTool, CheckDownloadAndInstall) {
    testing::TempDir home;
    fs::create_directories(home / "runtime");
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (home / "runtime").c_str());
    FakeServer fake;
    testing::ScopedEnv endpoints("LUMARRO_ENDPOINTS", ("update=" + fake.url("")).c_str());

    const fs::path marker = home / "installed.txt";
    // The installer is a script that writes its arguments to the marker file, which shows both
    // that it ran and how it was called.
    const std::string installer = "#!/bin/sh\necho \"$@\" > '" + marker.string() + "'\n";
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(installer.data(), installer.size(), d, &len, EVP_sha256(), nullptr);
    std::string digest;
    // Two digits per byte keep leading zeros: a byte of 5 becomes "05". The digest is taken from
    // the same string that is served below, so the two must be changed together.
    for (unsigned i = 0; i < len; ++i) digest += fmt::format("{:02x}", d[i]);
    const std::string url = fake.url("/dl/Lumarro-4.6.0-setup.run");
    fake.on("POST", "/api/app/version",
            {Reply::json(
                200,
                nlohmann::json{
                    {"latest_version", "4.6.0"}, {"update_available", true}, {"download_url", url}, {"sha256", digest}}
                    .dump())});
    fake.on("GET", "/dl/Lumarro-4.6.0-setup.run", {Reply::text(200, installer)});

    auto check = tool(home, "update_check", nlohmann::json::object());
    ASSERT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(answer_of(check)["autoInstall"], true);

    auto download = tool(home, "update_download", {{"url", url}, {"version", "4.6.0"}});
    ASSERT_EQ(download.status, 0) << download.out;
    // The doubled braces are fmt's way to write a plain one, and `{0}` is used twice: the event
    // looked for is the one where the bytes received equal the total.
    EXPECT_NE(download.out.find(
                  fmt::format("event update://progress {{\"downloaded\":{0},\"total\":{0}}}", installer.size())),
              std::string::npos)
        << download.out;
    const fs::path file = answer_of(download).get<std::string>();
    EXPECT_EQ(file.filename(), "Lumarro-4.6.0-setup.run");

    // This path steps out of the download folder to a file that is not there, and is refused
    // before the real install is tried.
    auto refused = tool(home, "update_install", {{"path", (file.parent_path() / ".." / "x.run").string()}});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "The downloaded update is missing. Check for updates again.");

    auto install = tool(home, "update_install", {{"path", file.string()}});
    ASSERT_EQ(install.status, 0) << install.out;
    EXPECT_EQ(install.out, "null");
    // The tool has already answered, and the installer may still be running, so the test waits up
    // to five seconds for its marker.
    testing::eventually([&] { return fs::exists(marker); }, std::chrono::seconds(5));
    // `echo` puts one space between the arguments and a newline at the end.
    EXPECT_EQ(testing::read_file(marker), "/P /R\n");
}

}  // namespace
}  // namespace lumarro
