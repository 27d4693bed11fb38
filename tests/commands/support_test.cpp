/*
 * Checks the support report from its parts up to the command that answers it.
 * render_support_report turns a set of facts into text, shortens the home folder and hides
 * secrets, and adds the end of the newest log file; the helpers for masking, the system line and
 * the log tail are also tested alone. The last test goes through the dispatcher, with a real log
 * file, stored keys and a cached encoder status. The log and that encoder cache outlive a single
 * call, so that test resets and closes them itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/log.hpp"
#include "encoders/status.hpp"
#include "keychain/credential_store.hpp"
#include "support/report.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::read_file;
using testing::write_file;

// Sets the age outright, because files written one after another can get the same time and the
// newest one would be a matter of luck.
void set_mtime(const fs::path& p, int seconds_ago) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

TEST(SupportReport, GoldenTextWithHomeShortenedAndSecretsHidden) {
    testing::TempDir logs;
    write_file(logs / "Lumarro_2026-12-01.log", "old file\n");
    // Made older than Lumarro.log, so its "old file" line must not show up in the report.
    set_mtime(logs / "Lumarro_2026-12-01.log", 100);
    // The first line ends in a carriage return and line feed, and the report must show a plain
    // line feed. Its path lies in the home folder, so the log text is shortened as well as the
    // facts.
    write_file(logs / "Lumarro.log",
               "[2026-12-14][05:00:00][lumarro_lib::commands::tts][INFO] saved /home/ana/Videos/a.wav\r\n"
               "GET https://api.example.com/v1?key=abc/def+ghi&page=2 with Authorization: Bearer eyJ.abc-def\n"
               "x-goog-api-key: AIzaSyA-1234567890abcdefghijkl, zeri key s3cr3t-value-42\n");
    gpu::GpuStatus status;
    // With two adapters the GPUs label stands alone and each name gets a line of its own.
    status.gpus = {{"nvidia", "NVIDIA GeForce RTX 3060"}, {"intel", "Intel(R) UHD Graphics 770"}};
    status.label = "NVIDIA NVENC";
    status.codec = "h264_nvenc";
    status.preference = "auto";
    status.note = "the older driver was used";

    ReportFacts f;
    f.version = "4.5.0";
    f.system = "Debian GNU/Linux 12 (bookworm) (kernel Linux 6.1.0)";
    f.arch = "x86_64";
    f.gpu = status;
    f.library = "/home/ana/Lumarro projects";
    f.custom_library = true;
    f.projects = 7;
    f.log_dir = logs.path();
    f.home = "/home/ana";
    // In the log this value follows a blank, not "=" or ":", and is handed over as a known secret
    // to be hidden.
    f.secrets = {"s3cr3t-value-42"};
    std::string log_dir = logs.path().string();
    // The whole text is compared, so a change to a label, its padding or the line order shows up
    // here.
    EXPECT_EQ(render_support_report(f),
              "App           Lumarro 4.5.0\n"
              "Build         linux\n"
              "System        Debian GNU/Linux 12 (bookworm) (kernel Linux 6.1.0)\n"
              "Arch          x86_64\n"
              "GPUs          \n"
              "              NVIDIA GeForce RTX 3060\n"
              "              Intel(R) UHD Graphics 770\n"
              "Encoder       NVIDIA NVENC (h264_nvenc, preference auto) - the older driver was used\n"
              "Library       ~/Lumarro projects\n"
              "Custom place  yes\n"
              "Projects      7\n"
              "Log folder    " +
                  log_dir +
                  "\n"
                  "\n"
                  "--- Last lines of the log ---\n"
                  "[2026-12-14][05:00:00][lumarro_lib::commands::tts][INFO] saved ~/Videos/a.wav\n"
                  "GET https://api.example.com/v1?key=[hidden]&page=2 with Authorization: Bearer [hidden]\n"
                  "x-goog-api-key: [hidden], zeri key [hidden]\n");

    // Before the first encoder check, and with no adapters.
    f.gpu.reset();
    // Without a log folder both its line and the tail go: the closing section says that there is
    // no log file yet.
    f.log_dir.reset();
    std::string r = render_support_report(f);
    EXPECT_NE(r.find("Encoder       not checked yet this session\nLibrary"), std::string::npos) << r;
    // With no encoder status there is nothing to say about adapters, so the GPUs line is left out.
    // A status with an empty adapter list, tried next, says "none reported" instead.
    EXPECT_EQ(r.find("GPUs"), std::string::npos);
    EXPECT_EQ(r.find("Log folder"), std::string::npos);
    EXPECT_TRUE(r.ends_with("--- Last lines of the log ---\n(no log file yet)\n"));
    // A fresh status replaces the one reset above, so no adapter and no note is left in it.
    f.gpu = gpu::GpuStatus{};
    f.gpu->label = "CPU (x264)";
    f.gpu->codec = "libx264";
    f.gpu->preference = "cpu";
    r = render_support_report(f);
    EXPECT_NE(r.find("GPUs          none reported\nEncoder       CPU (x264) (libx264, preference cpu)\n"),
              std::string::npos)
        << r;
}

TEST(SupportReport, MasksEveryFormOfSecret) {
    // Stays readable although it is long. The case after it in the table differs only in one
    // capital letter and is hidden: a word of this length with small letters, capitals and digits
    // is taken for a key.
    const std::string k24 = "abcdefghijklmnopqrstuvw1";  // 24 letters and digits, one case
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Authorization: Bearer abc.DEF-123_x", "Authorization: Bearer [hidden]"},
        {"bearer abc", "bearer [hidden]"},
        {"PASSWORD=hunter2 and Secret=x", "PASSWORD=[hidden] and Secret=[hidden]"},
        {"key= spaced", "key= spaced"},
        {"trailing key=", "trailing key="},
        // The whole value up to a blank, quote, "&", "," or ";".
        {"?key=abc/def+ghi==&next=1", "?key=[hidden]&next=1"},
        {"token=a/b;c", "token=[hidden];c"},
        {"password='p@ss word'", "password='[hidden] word'"},
        {R"({"api_key": "sk/abc+def"})", R"({"api_key": "[hidden]"})"},
        // Markers after any boundary that is not a letter or digit.
        {"access_token=ya29.a0/Ab+c", "access_token=[hidden]"},
        {"client_secret=xyz", "client_secret=[hidden]"},
        {"x-goog-api-key: AIza/short", "x-goog-api-key: [hidden]"},
        {"X-API-KEY: abc", "X-API-KEY: [hidden]"},
        {"monkey=banana tokens=3", "monkey=banana tokens=3"},
        // Authorization schemes.
        {"Authorization: Token r8_short", "Authorization: Token [hidden]"},
        {"authorization: Basic dXNlcjpwYXNz", "authorization: Basic [hidden]"},
        {"sent with token r8abcdef12", "sent with token [hidden]"},
        {"the token expired", "the token expired"},
        // Words shaped like keys.
        {k24, k24},
        {"abcdefghijklmnopqrstuvW1", "[hidden]"},
        {"0123456789abcdef0123456789abcdef", "[hidden]"},
        {"0123456789ABCDEF0123456789ABCDEF", "[hidden]"},
        {"12345678-0123456789abcdef0123456", "[hidden]"},
        {"sk-aaaaaaaaaaaaaaaaa", "[hidden]"},
        {"gsk_aaaaaaaaaaaaaaaa x", "[hidden] x"},
        {"sk-short", "sk-short"},
        {"2026-12-14 05:00:00.123", "2026-12-14 05:00:00.123"},
        {"", ""},
    };
    // Many rows check that ordinary text survives, as a report with too much hidden is of no use:
    // "monkey=" and "tokens=" are not markers, a marker with nothing or a blank right after it
    // hides nothing, and "the token expired" and a time stamp stay as they are. The scheme word
    // after Authorization is kept, and only what follows it is hidden.
    for (const auto& c : cases) EXPECT_EQ(mask_secrets(c.in), c.out) << c.in;
    // The stored keys themselves, wherever they stand.
    EXPECT_EQ(mask_secrets("id=7;xhunter2hunter2y ok", {"hunter2hunter2", "ab"}), "id=7;x[hidden]y ok");
}

TEST(SupportReport, ShortensTheHomeFolder) {
    // Replaced wherever it stands in the text, both before a slash and at the very end.
    EXPECT_EQ(shorten_home("/home/ana/x and /home/ana", "/home/ana"), "~/x and ~");
    // Paths are case-sensitive here, so the same letters in capitals are another folder.
    EXPECT_EQ(shorten_home("/HOME/ANA/x", "/home/ana"), "/HOME/ANA/x");
    // A slash at the end of the home path must not be swallowed with it: the result is "~/x", not
    // "~x".
    EXPECT_EQ(shorten_home("/home/ana/x", "/home/ana/"), "~/x");
    // A home as short as "/a" is left alone.
    EXPECT_EQ(shorten_home("/a/b", "/a"), "/a/b");
    EXPECT_EQ(shorten_home("/a/b", std::nullopt), "/a/b");
}

// Goes from the best source to the poorest: PRETTY_NAME, then NAME, each followed by the kernel in
// brackets, then the kernel alone, and at last the bare word "Linux". Quotes around a value are
// taken off.
TEST(SupportReport, SystemLineFromOsReleaseAndUname) {
    EXPECT_EQ(
        system_line("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux", "6.1.0"),
        "Debian GNU/Linux 12 (bookworm) (kernel Linux 6.1.0)");
    EXPECT_EQ(system_line("NAME=Arch\n", "Linux", "6.6"), "Arch (kernel Linux 6.6)");
    EXPECT_EQ(system_line("", "Linux", "6.6"), "Linux 6.6");
    EXPECT_EQ(system_line("", "", ""), "Linux");
}

TEST(SupportReport, LogTailOfTheNewestFile) {
    testing::TempDir logs;
    std::string thousand;
    // Written with carriage returns, which the tail must drop.
    for (int i = 1; i <= 1000; ++i) thousand += "line " + std::to_string(i) + "\r\n";
    write_file(logs / "Lumarro.log", thousand);
    write_file(logs / "Lumarro_2026-12-01.log", "older\n");
    set_mtime(logs / "Lumarro_2026-12-01.log", 60);
    std::string tail = log_tail(logs.path());
    // The tail keeps the last 300 lines: of 1000 that leaves 701 to 1000.
    EXPECT_TRUE(tail.starts_with("line 701\nline 702\n")) << tail.substr(0, 40);
    EXPECT_TRUE(tail.ends_with("line 1000\n"));
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 300);

    // The dated file written last wins.
    set_mtime(logs / "Lumarro.log", 120);
    // Lumarro.log is now 120 seconds old and the dated file 60, so the time of writing decides and
    // not the name.
    EXPECT_EQ(log_tail(logs.path()), "older\n");
    // Writing the file again also makes it the newest, so it stays the chosen one. The tail adds
    // the line break that is missing.
    write_file(logs / "Lumarro_2026-12-01.log", "no final line break");
    EXPECT_EQ(log_tail(logs.path()), "no final line break\n");
    // The byte FF cannot occur in UTF-8. The tail then gives the reason in brackets in place of
    // the text, so a damaged log does not stop the report.
    write_file(logs / "Lumarro_2026-12-01.log", "bad \xFF byte\n");
    EXPECT_EQ(log_tail(logs.path()), "(could not read " + (logs / "Lumarro_2026-12-01.log").string() +
                                         ": stream did not contain valid UTF-8)\n");

    testing::TempDir upper;
    write_file(upper / "Lumarro.LOG", "x\n");
    // The extension must be in small letters: a lone Lumarro.LOG counts as no log at all, the same
    // as a missing folder or no folder given.
    EXPECT_EQ(log_tail(upper.path()), "(no log file yet)\n");
    EXPECT_EQ(log_tail(upper / "missing"), "(no log file yet)\n");
    EXPECT_EQ(log_tail(std::nullopt), "(no log file yet)\n");
}

TEST(RunHiddenCommand, AnswersTheOutputOfASuccessfulRunOnly) {
    EXPECT_EQ(run_hidden_command("echo", {"hello", "a b"}), "hello a b\n");
    // printf turns the octal escape into the byte FF, which comes back as the three bytes of the
    // replacement character. Command output is repaired, where a log file with such a byte is
    // reported as unreadable.
    EXPECT_EQ(run_hidden_command("printf", {"\\377ok"}), "\xEF\xBF\xBDok");
    // Both a failing exit status and a program that cannot be started give nullopt, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(run_hidden_command("false", {}), std::nullopt);
    EXPECT_EQ(run_hidden_command("lumarro-no-such-program", {}), std::nullopt);
    // Arguments reach the program as they are, never through a shell.
    EXPECT_EQ(run_hidden_command("echo", {"$HOME;", "`id`"}), "$HOME; `id`\n");
}

// The order matters: log lines and keys have to be in place before support_info is called, since
// the report reads both at that moment.
TEST(SupportCommands, ReportLogFolderAndInterfaceLogging) {
    testing::SetUpApp app;
    fs::path logs = app.dir / "logs";
    // Everything after this reads the log file, so the test stops here if logging cannot start.
    ASSERT_TRUE(log::init({logs, "Lumarro", 5'242'880, false, {}}));
    // Only the exact word "warn" gives a warning. With a capital the message is kept but logged as
    // INFO, as the check on the file's text shows.
    EXPECT_EQ(call(app.dispatcher, "log_frontend", R"({"level":"Warn","message":"page says hi"})").text, "null");
    EXPECT_EQ(call(app.dispatcher, "log_frontend", R"({"level":"warn","message":"page warns"})").text, "null");
    EXPECT_EQ(call(app.dispatcher, "log_frontend_error", R"({"message":"page broke"})").text, "null");
    // A call without a message is refused instead of logging an empty line.
    EXPECT_FALSE(call(app.dispatcher, "log_frontend", R"({"level":"info"})").ok);
    // The lines must already be in the file when the calls return, as nothing is flushed or closed
    // before this read.
    std::string text = read_file(log::current_file());
    EXPECT_NE(text.find("[webview][INFO] page says hi\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[webview][WARN] page warns\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[webview][ERROR] page broke\n"), std::string::npos) << text;

    EXPECT_EQ(call(app.dispatcher, "support_log_dir").text, nlohmann::json(logs.string()).dump());

    // A stored key of any shape is hidden where it shows up in the log.
    auto store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped(store);
    // Stored with blanks around it but logged without them, so the report has to trim the key
    // before it looks for it.
    store->put_raw("DEEPGRAM_API_KEY", "  odd/key+42  ");
    // Kept in the same store as the keys, yet it is a setting and not a secret: the report must
    // leave it readable in the log line.
    store->put_raw("OLLAMA_URL", "http://127.0.0.1:11434");
    log::info("lumarro_lib::providers::http", "sent odd/key+42 to http://127.0.0.1:11434");

    // Drops whatever an earlier test in this process left in the cache.
    gpu::encoder_status_reset();
    gpu::GpuStatus s;
    s.label = "CPU (x264)";
    s.codec = "libx264";
    s.preference = "cpu";
    // support_info shows the cached decision, so storing one here fixes the Encoder line on
    // machines with any graphics card.
    gpu::encoder_status_store(gpu::EncoderDecision{"cpu", s});
    auto report = call(app.dispatcher, "support_info");
    ASSERT_TRUE(report.ok) << report.text;
    std::string r = nlohmann::json::parse(report.text).get<std::string>();
    // The text stops at "System" because what follows depends on the machine.
    EXPECT_TRUE(r.starts_with("App           Lumarro 4.5.0\nBuild         linux\nSystem        ")) << r;
    EXPECT_NE(r.find("Encoder       CPU (x264) (libx264, preference cpu)\n"), std::string::npos) << r;
    // A fresh app uses the standard library place and has no projects yet.
    EXPECT_NE(r.find("Custom place  no\nProjects      0\n"), std::string::npos) << r;
    EXPECT_NE(r.find("[webview][ERROR] page broke\n"), std::string::npos) << r;
    EXPECT_NE(r.find("sent [hidden] to http://127.0.0.1:11434\n"), std::string::npos) << r;

    // A broken cache reads as empty.
    gpu::encoder_status_poison();
    r = nlohmann::json::parse(call(app.dispatcher, "support_info").text).get<std::string>();
    EXPECT_NE(r.find("Encoder       not checked yet this session\n"), std::string::npos) << r;
    // Clears the broken state so that it does not reach tests that run later.
    gpu::encoder_status_reset();
    // The log file lies in the app's folder, so logging ends before the app goes out of scope.
    log::shutdown();
}

}  // namespace
}  // namespace lumarro
