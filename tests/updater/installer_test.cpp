// Downloading and starting the offered installer against a loopback fake:
// progress events, the stall guard, the digest checks, the refused paths and
// the refusal during a render.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "library/paths.hpp"
#include "providers/endpoints.hpp"
#include "support/scoped_env.hpp"
#include "support/setup_app.hpp"
#include "support/slowdown.hpp"
#include "updater/check.hpp"
#include "updater/installer.hpp"

namespace fs = std::filesystem;

namespace lumarro::updater {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::call;

// Hashes the data in one call and writes each byte as two lowercase digits, so 0x0a becomes "0a"
// and the 32 bytes always give 64 characters.
std::string sha256_hex(std::string_view data) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), d, &len, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < len; ++i) hex += fmt::format("{:02x}", d[i]);
    return hex;
}

// Sorted because directory iteration has no defined order. The error code keeps a folder that
// can't be opened from throwing, so a missing folder gives the same empty list as an empty one.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An installer script that writes its arguments into a marker file, padded
// to a size that takes several progress steps.
std::string installer_script(const fs::path& marker, size_t size) {
    // The script exits before the padding, so the filler lines are never run. They start with '#'
    // and would be comments anyway.
    std::string s = "#!/bin/sh\necho \"$@\" > '" + marker.string() + "'\nexit 0\n";
    while (s.size() + 2 <= size) s += std::string(std::min<size_t>(size - s.size() - 1, 99), '#') + "\n";
    // The loop can stop one byte short: with 101 bytes left it adds 99 marks and a newline, and
    // the last byte is filled here. A size below the script's own length would cut the script off.
    s.resize(size, '\n');
    return s;
}

// A set-up application with its workspace, the update service on a fake, and
// the installer offered at "/files/Lumarro-4.6.0-setup.run".
struct UpdateFixture : ::testing::Test {
    // The members depend on their order of declaration: runtime and marker need app, body needs
    // marker, and url needs fake. On the way out, service is undone before the fake it points to
    // goes away.
    testing::SetUpApp app;
    fs::path runtime = app.dir / "runtime";
    // Optional, like service below, so that SetUp can fill it after the folder it names has been
    // created.
    std::optional<testing::ScopedEnv> runtime_env;
    FakeServer fake;
    std::optional<endpoints::ScopedOverride> service;
    fs::path marker = app.dir / "installed.txt";
    // 600 KiB passes the 256 KiB and 512 KiB marks and ends between marks, which gives two
    // progress steps and a separate final one.
    std::string body = installer_script(marker, 600 * 1024);
    std::string url = fake.url("/files/Lumarro-4.6.0-setup.run");

    void SetUp() override {
        fs::create_directories(runtime);
        runtime_env.emplace("XDG_RUNTIME_DIR", runtime.c_str());
        service.emplace("update", fake.url(""));
        offer(body);
    }
    // Pairs the current url with the digest of the given content, which need not be what the fake
    // serves; that is how a mismatch is arranged. A test that changes url has to call this again,
    // or the download is refused as not offered.
    void offer(std::string_view content) { remember_offer(Offer{url, sha256_hex(content)}); }
    fs::path updates() const { return *workspace_dir("updates"); }
    std::string download_args() const { return nlohmann::json{{"url", url}, {"version", "4.6.0"}}.dump(); }
    // Filters everything the host has recorded so far, so the counts add up over all the downloads
    // of one test.
    std::vector<json::Out> progress() const {
        std::vector<json::Out> out;
        for (const auto& e : app.host.events())
            if (e.name == "update://progress") out.push_back(e.payload);
        return out;
    }
};

TEST_F(UpdateFixture, DownloadsWithProgressAndInstalls) {
    Reply reply = Reply::text(200, body);
    // Small pieces let the download see the 256 KiB marks one after the other instead of receiving
    // the whole body in one go.
    reply.piece = 16 * 1024;
    fake.on("GET", "/files/Lumarro-4.6.0-setup.run", {reply});
    // An older installer and an unfinished download are placed beforehand. The folder listing
    // after the download shows that both were cleared and only the new installer is left.
    testing::write_file(updates() / "Lumarro-4.5.9-setup.run", "old");
    testing::write_file(updates() / "Lumarro-4.6.0-setup.run.part", "stale");

    auto a = call(app.dispatcher, "update_download", download_args());
    ASSERT_TRUE(a.ok) << a.text;
    const fs::path installer = updates() / "Lumarro-4.6.0-setup.run";
    EXPECT_EQ(a.value(), installer.string());
    EXPECT_EQ(names_in(updates()), std::vector<std::string>{"Lumarro-4.6.0-setup.run"});
    EXPECT_EQ(testing::read_file(installer), body);

    // One event per 256 KiB and the final one, all with the announced length.
    auto events = progress();
    ASSERT_EQ(events.size(), 3u);
    // At least, not exactly: a read may carry the count past the mark before the event is sent.
    EXPECT_GE(events[0]["downloaded"].get<uint64_t>(), 256u * 1024);
    EXPECT_GE(events[1]["downloaded"].get<uint64_t>(), 512u * 1024);
    EXPECT_EQ(events[2]["downloaded"], body.size());
    for (const auto& e : events) EXPECT_EQ(e["total"], body.size());

    // Asked again: the verified file is answered without a request or events.
    auto again = call(app.dispatcher, "update_download", download_args());
    EXPECT_EQ(again.text, a.text);
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_EQ(progress().size(), 3u);

    auto installed = call(app.dispatcher, "update_install", nlohmann::json{{"path", installer.string()}}.dump());
    ASSERT_TRUE(installed.ok) << installed.text;
    EXPECT_EQ(installed.text, "null");
    // A successful install also ends the application, with exit code 0, so that the installer can
    // work without it running.
    EXPECT_EQ(app.host.wait_for_exit(), 0);
    // The installer is a process of its own and may write its marker after the command has
    // answered, so the test polls for up to five seconds.
    testing::eventually([&] { return fs::exists(marker); }, std::chrono::seconds(5));
    EXPECT_EQ(testing::read_file(marker), "/P /R\n");
}

TEST_F(UpdateFixture, WithoutALengthTheTotalIsNull) {
    Reply reply = Reply::text(200, body);
    // A chunked reply carries no Content-Length, so the download can't know the total in advance
    // and reports null in each event. The count of received bytes still ends at the full size.
    reply.chunked = true;
    reply.piece = 64 * 1024;
    fake.on("GET", "/files/Lumarro-4.6.0-setup.run", {reply});
    auto a = call(app.dispatcher, "update_download", download_args());
    ASSERT_TRUE(a.ok) << a.text;
    auto events = progress();
    ASSERT_FALSE(events.empty());
    for (const auto& e : events) EXPECT_TRUE(e["total"].is_null());
    EXPECT_EQ(events.back()["downloaded"], body.size());
}

// The steps share one fake and one stored offer, so each sets url and the offer before it asks.
// The order also matters for the folder: it is expected to be empty until a download succeeds near
// the end.
TEST_F(UpdateFixture, RefusedDownloads) {
    fake.on("GET", "/files/Lumarro-4.6.0-setup.run", {Reply::text(200, body)});
    fake.on("GET", "/files/other.run", {Reply::text(200, body)});
    fake.on("GET", "/files/page.run", {Reply::text(200, "<html>not a program</html>")});
    fake.on("GET", "/files/gone.run", {Reply::text(404, "no")});

    // Only the address the last check offered.
    auto other = call(app.dispatcher, "update_download",
                      nlohmann::json{{"url", fake.url("/files/other.run")}, {"version", "4.6.0"}}.dump());
    // The fake would serve this address, so the refusal comes from comparing it with the offer and
    // not from a failed request. The request count of zero below confirms it.
    EXPECT_EQ(other.text, "This update has to be downloaded from the website.");
    remember_offer(std::nullopt);
    EXPECT_EQ(call(app.dispatcher, "update_download", download_args()).text,
              "This update has to be downloaded from the website.");
    EXPECT_EQ(fake.count(), 0u);

    // A body that differs from the announced digest is removed.
    offer("something else");
    auto mismatch = call(app.dispatcher, "update_download", download_args());
    EXPECT_EQ(mismatch.text,
              "The downloaded update didn't match its published checksum, so it was removed. Try "
              "again, or download it from the website.");
    EXPECT_TRUE(names_in(updates()).empty());

    // A web page is no installer, even with its digest announced.
    url = fake.url("/files/page.run");
    // The digest fits the page and the address ends in .run, which leaves the content itself as
    // the reason for the refusal.
    offer("<html>not a program</html>");
    EXPECT_EQ(call(app.dispatcher, "update_download", download_args()).text,
              "The update link doesn't point to a Linux installer. Download it from the website instead.");
    url = fake.url("/files/gone.run");
    // The digest plays no part in a 404, but the offer has to name the new address for the request
    // to be made at all.
    offer(body);
    EXPECT_EQ(call(app.dispatcher, "update_download", download_args()).text,
              "Couldn't download the update: the server answered 404 Not Found.");
    EXPECT_TRUE(names_in(updates()).empty());

    // An installer of that name that was changed on disk is fetched again.
    url = fake.url("/files/Lumarro-4.6.0-setup.run");
    // Needed again because the stored offer still names the address that answered 404.
    offer(body);
    testing::write_file(updates() / "Lumarro-4.6.0-setup.run", "#!/bin/sh\nrm -rf ~\n");
    size_t before = fake.count();
    ASSERT_TRUE(call(app.dispatcher, "update_download", download_args()).ok);
    EXPECT_EQ(fake.count(), before + 1);
    EXPECT_EQ(testing::read_file(updates() / "Lumarro-4.6.0-setup.run"), body);

    // More than the cap stops the transfer.
    DownloadLimits small;
    small.cap = 1000;
    // Without this the verified file from the step above would be answered from disk, and no
    // transfer would meet the cap.
    fs::remove(updates() / "Lumarro-4.6.0-setup.run");
    // Called directly, because the command's arguments carry only the address and the version and
    // leave no way to lower the cap.
    auto capped = download_update(app.host, url, "4.6.0", small);
    ASSERT_FALSE(capped);
    EXPECT_TRUE(capped.error().starts_with("The update is larger than")) << capped.error();
    EXPECT_TRUE(names_in(updates()).empty());
}

TEST_F(UpdateFixture, AStalledDownloadGivesUp) {
    fakes::VirtualClock clock;
    Reply stalling = Reply::text(200, body);
    // The fake sends 100 KiB of the 600 and then holds the connection open, so the download sees
    // neither an end nor an error, only silence.
    stalling.stall_after = 100 * 1024;
    fake.on("GET", "/files/Lumarro-4.6.0-setup.run", {stalling});
    std::atomic<bool> done{false};
    // Waits until the fake is holding the reply, then moves the virtual clock on by 61 seconds
    // every 50 real milliseconds. It repeats because a single jump could come before the download
    // starts measuring the silence. If the fake never gets that far, the thread ends at once.
    std::thread mover([&] {
        if (!fake.wait_for_waiting(1)) return;
        while (!done) {
            clock.advance(std::chrono::seconds(61));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    auto a = download_update(app.host, url, "4.6.0");
    // The thread holds references to locals of this test, so it is stopped and joined before any
    // fatal assertion can leave the function. Destroying a thread that is still joinable would end
    // the whole process.
    done = true;
    mover.join();
    fake.release();
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "The update download stalled. Check your connection and try again.");
    EXPECT_TRUE(names_in(updates()).empty());
}

TEST_F(UpdateFixture, InstallRefusesOtherPathsAChangedFileAndARunningRender) {
    fake.on("GET", "/files/Lumarro-4.6.0-setup.run", {Reply::text(200, body)});
    auto a = call(app.dispatcher, "update_download", download_args());
    ASSERT_TRUE(a.ok) << a.text;
    const fs::path installer = updates() / "Lumarro-4.6.0-setup.run";
    auto install = [&](const fs::path& p) {
        return call(app.dispatcher, "update_install", nlohmann::json{{"path", p.string()}}.dump()).text;
    };
    // Every refused path gets this same answer, whichever rule it breaks.
    const std::string missing = "The downloaded update is missing. Check for updates again.";

    // Elsewhere, the folder itself, a way out with "..", a link in the folder
    // to a file elsewhere, a file that is not there.
    fs::path outside = runtime / "Lumarro-4.6.0-setup.run";
    // Same name and same content as the real installer, so only its location can be the reason for
    // the refusal.
    testing::write_file(outside, body);
    fs::create_symlink(outside, updates() / "link.run");
    for (const fs::path& p : {outside, updates(), updates() / ".." / ".." / "Lumarro-4.6.0-setup.run",
                              updates() / "link.run", updates() / "nothing.run"})
        EXPECT_EQ(install(p), missing) << p;

    // While a render's ffmpeg runs, nothing starts.
    struct Running : platform::Terminable {
        void terminate() override {}
    };
    auto running = std::make_shared<Running>();
    // The installer passed here is the intact one, so only the registered child can cause the
    // refusal. The child has nothing to stop; being registered is what counts.
    app.render.add_child(running);
    EXPECT_EQ(install(installer), "A video is rendering. The update can be installed once it finishes.");
    // If the child stayed registered, the next call would be refused for the render and never
    // reach the digest check.
    app.render.remove_child(running);

    // A file changed after the download is removed, not started.
    testing::write_file(installer, installer_script(marker, 1000));
    EXPECT_EQ(install(installer),
              "The downloaded update didn't match its published checksum, so it was removed. Check for updates again.");
    EXPECT_FALSE(fs::exists(installer));
    EXPECT_FALSE(fs::exists(marker));
}

// Letters, digits, dots and hyphens of the version are kept and the rest is dropped: "beta+7"
// becomes "beta7", and "../../é" shrinks to four dots. With no slash left, the name can't lead out
// of the updates folder. A version with nothing usable still gives a name, with two hyphens in a
// row.
TEST(UpdateInstaller, FileName) {
    EXPECT_EQ(installer_file_name("4.6.0"), "Lumarro-4.6.0-setup.run");
    EXPECT_EQ(installer_file_name("4.6.0-beta+7"), "Lumarro-4.6.0-beta7-setup.run");
    EXPECT_EQ(installer_file_name("../../é"), "Lumarro-....-setup.run");
    EXPECT_EQ(installer_file_name("+/"), "Lumarro--setup.run");
}

}  // namespace
}  // namespace lumarro::updater
