/*
 * Runs speech::run_companion_at against small shell scripts and checks how a child process becomes
 * either a JSON answer or an error sentence. A test writes its script with stub into a temporary
 * directory, launches it by path, then inspects the result or a file the script left behind. The
 * hang test makes the call on a second thread while the test thread moves a virtual clock, so a
 * 90-second deadline passes in moments; the process ids recorded by the script then go to running.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <future>
#include <sstream>
#include <thread>

#include "fakes/virtual_clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/speech/companion.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::TempDir;

// A stand-in companion: a shell script with the given body.
fs::path stub(const TempDir& dir, const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    // Starting the file by path needs both this first line and the execute bit set below.
    testing::write_file(p, "#!/bin/sh\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
    return p;
}

// Running, and not merely a zombie waiting to be reaped by init.
bool running(pid_t pid) {
    // Signal 0 delivers nothing and just tests that the process exists; a zombie still passes, so
    // the state letter has to be read as well.
    if (::kill(pid, 0) != 0) return false;
    std::string stat = testing::read_file(fmt::format("/proc/{}/stat", pid));
    // The command name sits in parentheses and may itself contain ")", so the last one is sought.
    // In "12 (sleep) S 1" the state is two characters after it.
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

TEST(SpeechCompanion, AnswersAreReadFromStandardOutputAlone) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* body;
        bool ok;
        const char* expected;  // the answer's "durationMs" as text, or the sentence
    };
    // Success hangs on "ok" being the JSON value true: exit code 3 does not spoil it, while the
    // text "true" and the number 1 do. A non-text error such as 7 gives the general sentence, but
    // an empty text is passed on as it is.
    const Case cases[] = {
        {"ok", R"(echo '  {"ok":true,"durationMs":1200,"words":[]}  ')", true, "1200"},
        {"stderr_chatter", R"(echo 'connecting...' >&2; echo '{"ok":true,"durationMs":5}')", true, "5"},
        {"pretty", "printf '{\\n  \"ok\": true,\\n  \"durationMs\": 7\\n}\\n'", true, "7"},
        {"nonzero_exit", R"(echo '{"ok":true,"durationMs":9}'; exit 3)", true, "9"},
        {"progress_first", R"(echo 'progress 50%'; echo '{"ok":true}')", false,
         "tts sidecar returned invalid output: "},
        {"ok_as_text", R"(echo '{"ok":"true"}')", false, "unknown sidecar error"},
        {"ok_as_one", R"(echo '{"ok":1,"error":7}')", false, "unknown sidecar error"},
        {"not_an_object", R"(echo '[1]')", false, "unknown sidecar error"},
        {"own_error", R"(echo '{"ok":false,"error":"voice xx-YY not found"}')", false, "voice xx-YY not found"},
        {"empty_error", R"(echo '{"ok":false,"error":""}')", false, ""},
    };
    for (const auto& c : cases) {
        auto answer =
            speech::run_companion_at(stub(dir, c.name, c.body), {"--synthesize", "x.json"}, std::chrono::seconds(90));
        ASSERT_EQ(answer.has_value(), c.ok) << c.name << ": " << (answer ? json::dump(*answer) : answer.error());
        if (c.ok) {
            EXPECT_EQ(json::dump(*answer->find("durationMs")), c.expected) << c.name;
        } else if (std::string_view(c.expected).ends_with(": ")) {
            // An expected text ending in ": " is just the start of the sentence.
            EXPECT_TRUE(answer.error().starts_with(c.expected)) << c.name << ": " << answer.error();
            EXPECT_EQ(answer.error().find("progress"), std::string::npos) << "no output in the sentence";
        } else {
            EXPECT_EQ(answer.error(), c.expected) << c.name;
        }
    }
}

TEST(SpeechCompanion, GetsItsArgumentsAndTheServiceAddress) {
    TempDir dir;
    fs::path seen = dir / "seen";
    auto program =
        stub(dir, "args", "echo \"$1 $2 $LUMARRO_ENDPOINTS\" > '" + seen.string() + "'; echo '{\"ok\":true}'");
    // Must be in place before the launch, since the script reads the address from its environment.
    // "two words" has to arrive as $2 alone, or the line compared below would lose "words".
    endpoints::ScopedOverride point("edge_tts", "http://127.0.0.1:9/speech");
    ASSERT_TRUE(speech::run_companion_at(program, {"--list-voices", "two words"}, std::chrono::seconds(60)));
    EXPECT_EQ(testing::read_file(seen), "--list-voices two words edge_tts=http://127.0.0.1:9/speech\n");
}

TEST(SpeechCompanion, MissingOrUnstartableProgramsAreReported) {
    TempDir dir;
    auto missing = speech::run_companion_at(dir / "nowhere", {}, std::chrono::seconds(5));
    EXPECT_TRUE(missing.error().starts_with("tts sidecar not found: ")) << missing.error();
    // This file exists but has no execute bit, so it gets past the lookup and fails at the start.
    fs::path plain = dir / "plain";
    testing::write_file(plain, "not a program");
    auto unstartable = speech::run_companion_at(plain, {}, std::chrono::seconds(5));
    EXPECT_TRUE(unstartable.error().starts_with("tts sidecar failed to run: ")) << unstartable.error();
}

TEST(SpeechCompanion, AHangIsKilledAtTheDeadlineWithNothingLeftRunning) {
    TempDir dir;
    // Receives the shell's own id ($$) and that of its background sleep ($!).
    fs::path pids = dir / "pids";
    // The companion and a child of its own both hang.
    auto program = stub(dir, "hang", "sleep 600 & echo $$ $! > '" + pids.string() + "'; wait");
    // Declared before the future, whose destructor waits for the call, so the clock outlives the
    // thread using it.
    fakes::VirtualClock clock;
    auto answer = std::async(std::launch::async, [&] {
        return speech::run_companion_at(program, {"--synthesize", "x"}, std::chrono::seconds(90));
    });
    // Let it start, then move time past the deadline.
    ASSERT_TRUE(testing::eventually([&] { return fs::exists(pids); }, std::chrono::seconds(5)));
    // One second short of the deadline: the call must still be pending after 200 real
    // milliseconds. The next second makes it 90.
    clock.advance(std::chrono::seconds(89));
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(answer.wait_for(testing::hang_guard(std::chrono::seconds(10))), std::future_status::ready);
    EXPECT_EQ(answer.get().error(),
              "EdgeTTS did not answer within 90 seconds. Check your internet connection and try again.");
    std::istringstream ids(testing::read_file(pids));
    pid_t shell = 0, sleeper = 0;
    ids >> shell >> sleeper;
    // An id of 0 would make kill address the test's own process group.
    ASSERT_GT(shell, 0);
    ASSERT_GT(sleeper, 0);
    EXPECT_FALSE(running(shell));
    // The grandchild went with its process group.
    testing::eventually([&] { return !running(sleeper); }, std::chrono::seconds(2));
    // The wait above discards its result, so this check decides.
    EXPECT_FALSE(running(sleeper));
}

}  // namespace
}  // namespace lumarro
