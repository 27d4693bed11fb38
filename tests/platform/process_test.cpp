/*
 * Runs real children through run_process and Process::start and checks their streams, exit status,
 * limits and end. run_process starts a program, collects its output and waits in one call, while
 * Process::start returns a handle that the test feeds, waits on or terminates itself. A failed
 * start is an error; a child that ran, was killed or timed out is reported in its exit status. The
 * later tests make sure that no child survives a time limit, a cancelled render, the closing of
 * the application or the sudden death of its parent.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process.hpp"
#include "render/render_state.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

// Dereferenced without a check: these tests need a shell on the search path.
fs::path sh() { return *find_program("sh"); }

TEST(ChildProcess, CapturesBothOutputsAndTheExitCode) {
    std::vector<std::string> lines;
    // The line callback gets standard error split at both \n and \r, and the last piece, "three",
    // arrives without a line end. The collected err text keeps the separators as written.
    auto r = run_process(sh(), {"-c", "printf 'out'; printf 'one\\ntwo\\rthree' >&2; exit 3"},
                         [&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->out, "out");
    EXPECT_EQ(r->err, "one\ntwo\rthree");
    EXPECT_TRUE(r->status.exited);
    EXPECT_EQ(r->status.code, 3);
    EXPECT_FALSE(r->status.success());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedAndInputIsEmpty) {
    // No shell in between: quotes, blanks and $ are plain text.
    auto r = run_process(sh(), {"-c", "printf '%s|' \"$@\"; cat", "sh", "a b", "$HOME", "'q'", ""});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->out, "a b|$HOME|'q'||");
    EXPECT_TRUE(r->status.success());
}

TEST(ChildProcess, RunsInTheGivenFolder) {
    testing::TempDir tmp;
    SpawnOptions options;
    options.cwd = tmp.path();
    auto r = run_process(sh(), {"-c", "pwd"}, {}, options);
    ASSERT_TRUE(r) << r.error();
    // The shell's pwd adds the line end; captured output is not trimmed.
    EXPECT_EQ(r->out, tmp.path().string() + "\n");
}

TEST(ChildProcess, InheritsNoDescriptorOfOursBesidesItsThreeStreams) {
    // Descriptors opened without close-on-exec elsewhere in the program (the
    // log file, sockets of libraries) must not live on in the children.
    testing::TempDir dir;
    testing::write_file(dir / "held", "x");
    int fd = ::open((dir / "held").c_str(), O_RDONLY);
    // Numbers 0 to 2 are the child's own streams, so a lower descriptor would make the check below
    // meaningless.
    ASSERT_GE(fd, 3);
    // $$ is the shell's process ID, so the shell looks for our descriptor number in its own table.
    // The file is still open here while the child runs.
    auto r = run_process(sh(), {"-c", "test -e /proc/$$/fd/" + std::to_string(fd) + " && echo open || echo closed"});
    ::close(fd);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->out, "closed\n");
}

TEST(ChildProcess, AMissingProgramIsAnError) {
    auto r = run_process("/nonexistent/ffmpeg", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No such file or directory");
    EXPECT_EQ(find_program("no-such-program-here"), std::nullopt);
}

TEST(ChildProcess, AProgramThatCannotBeStartedIsAnError) {
    testing::TempDir tmp;
    // The file exists but was given no execute permission, so the start fails with a different
    // reason than for a missing program.
    testing::write_file(tmp / "not-executable", "#!/bin/sh\n");
    auto r = run_process(tmp / "not-executable", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Permission denied");
    SpawnOptions options;
    options.cwd = tmp / "missing-folder";
    // The shell itself exists, so the error comes from the working folder, and it is reported as a
    // failed start, not as an exit code.
    auto in_missing = run_process(sh(), {"-c", "exit 0"}, {}, options);
    ASSERT_FALSE(in_missing);
    EXPECT_EQ(in_missing.error(), "No such file or directory");
}

TEST(ChildProcess, ATimeLimitKillsTheChildAndSaysSo) {
    SpawnOptions options;
    // Long enough for the shell to start and say "begun" however busy the machine, far shorter than its sleep.
    options.time_limit = testing::hang_guard(std::chrono::seconds(1));
    auto started = std::chrono::steady_clock::now();
    auto r = run_process(sh(), {"-c", "echo begun; sleep 3600"}, {}, options);
    // Running out of time still gives a result here: the output from before the kill is kept, and
    // the status carries timed_out along with SIGKILL.
    ASSERT_TRUE(r) << r.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              *options.time_limit + testing::hang_guard(std::chrono::seconds(10)));
    EXPECT_EQ(r->out, "begun\n");
    EXPECT_TRUE(r->status.timed_out);
    EXPECT_EQ(r->status.signal, SIGKILL);

    // The same limit leaves a child that ends in time unmarked.
    auto quick = run_process(sh(), {"-c", "exit 0"}, {}, options);
    ASSERT_TRUE(quick) << quick.error();
    EXPECT_TRUE(quick->status.success());
    EXPECT_FALSE(quick->status.timed_out);
}

TEST(ChildProcess, ChildrenDieWithAProgramKilledOutright) {
    // A program killed with SIGKILL runs no clean-up of its own; its children
    // must end all the same instead of running on, reparented.
    testing::TempDir tmp;
    fs::path pid_file = tmp / "child.pid";
    fs::path fake = tmp / "bin";
    fs::create_directories(fake);
    testing::write_file(fake / "ffmpeg", "#!/bin/sh\necho $$ > '" + pid_file.string() + "'\nexec sleep 30\n");
    fs::permissions(fake / "ffmpeg", fs::perms::owner_all);
    testing::write_file(tmp / "take.wav", "RIFF");
    // The shell puts the tool in the background and prints its process ID with $!. Its output goes
    // to /dev/null, so it does not hold the captured output open. The fake folder comes first in
    // PATH, and the rest stays reachable.
    std::string line = "PATH=" + testing::shell_quote(fake.string()) + ":$PATH " +
                       testing::shell_quote(testing::cmd_path().string()) + " audio_probe " +
                       testing::shell_quote("{\"path\":\"" + (tmp / "take.wav").string() + "\"}") +
                       " >/dev/null 2>&1 & echo $!";
    auto started = testing::run_shell(line);
    pid_t tool = std::stoi(started.out);
    pid_t child = 0;
    for (int i = 0; i < 200 && child == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text = testing::read_file(pid_file);
        // The number is taken once its line end is there; before that the file may be empty or
        // half written. The wait gives up after 200 rounds of 50 ms, about 10 s.
        if (!text.empty() && text.back() == '\n') child = std::stoi(text);
    }
    ASSERT_GT(child, 0) << "the fake ffmpeg never started";
    ASSERT_EQ(::kill(tool, SIGKILL), 0);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Reaped by init once killed; a zombie counts as ended too.
        std::string stat = testing::read_file("/proc/" + std::to_string(child) + "/stat");
        // An unreadable stat file means the process is gone. Otherwise the state letter follows
        // the closing parenthesis of the program name, and Z marks a zombie.
        gone = stat.empty() || stat.find(") Z") != std::string::npos;
    }
    // Cleans up after a failure, so the sleeping child does not linger.
    if (!gone) ::kill(child, SIGKILL);
    EXPECT_TRUE(gone) << "ffmpeg outlived the killed program";
}

TEST(ChildProcess, TalksThroughAPipeWhenAsked) {
    SpawnOptions options;
    options.pipe_stdin = true;
    auto p = Process::start(*find_program("cat"), {}, options);
    ASSERT_TRUE(p) << p.error();
    // The input is written before anyone reads the output, which works because a few bytes fit
    // into the pipe's buffer. It must be closed before the wait: cat ends when it sees the end of
    // its input.
    ASSERT_TRUE((*p)->write_stdin("hello"));
    (*p)->close_stdin();
    std::string out;
    OutputSinks sinks;
    sinks.out = [&](std::string_view b) { out.append(b); };
    auto st = (*p)->wait(sinks);
    EXPECT_EQ(out, "hello");
    EXPECT_TRUE(st.success());
}

// The pipes of a child that passes frames are as large as asked.
TEST(ChildProcess, PipesTakeTheCapacityAskedFor) {
    struct Case {
        std::optional<int> asked;
        const char* capacities;  // of standard input and output, as the child sees them
    };
    // Without a request the pipes keep Linux's usual 65536 bytes. 1 << 18 is 262144 and 1 << 20 is
    // 1048576, and both streams must report the same size.
    const Case cases[] = {{std::nullopt, "65536 65536"}, {1 << 18, "262144 262144"}, {1 << 20, "1048576 1048576"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.value_or(0));
        SpawnOptions options;
        options.pipe_stdin = true;
        options.pipe_bytes = c.asked;
        // The child queries its own descriptors 0 and 1, so the sizes are those of the pipes it
        // really received.
        auto p = Process::start(*find_program("python3"),
                                {"-c", "import fcntl; print(fcntl.fcntl(0, 1032), fcntl.fcntl(1, 1032))"}, options);
        ASSERT_TRUE(p) << p.error();
        (*p)->close_stdin();
        std::string out;
        OutputSinks sinks;
        sinks.out = [&](std::string_view b) { out.append(b); };
        EXPECT_TRUE((*p)->wait(sinks).success());
        EXPECT_EQ(out, std::string(c.capacities) + "\n");
    }
}

TEST(ChildProcess, TerminateStopsTheWholeProcessGroup) {
    testing::TempDir tmp;
    fs::path late = tmp / "late";
    // The child starts a grandchild that would write a file a moment later.
    auto p = Process::start(sh(), {"-c", "(sleep 1; echo late > '" + late.string() + "') & sleep 30"});
    ASSERT_TRUE(p) << p.error();
    RenderState render;
    // Registering the child is what lets terminate_children reach it.
    render.add_child(*p);
    // The kill comes from a second thread while this one is blocked in wait, as when a render is
    // cancelled. The 200 ms give the shell time to start its grandchild.
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        render.terminate_children();
    });
    auto st = (*p)->wait();
    cancel.join();
    EXPECT_FALSE(st.exited);
    EXPECT_EQ(st.signal, SIGKILL);
    // Waits past the moment when the grandchild would have written its file. Had the signal
    // reached the shell alone, the file would exist by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(late));
    (*p)->terminate();  // after the wait: nothing happens
}

}  // namespace
}  // namespace lumarro::platform

namespace lumarro::platform {
namespace {

TEST(ChildProcess, StoppingAllChildrenEndsTheRunningOnesAndRefusesNewOnes) {
    // When the application ends, the children its unfinished tasks started
    // (a render's ffmpeg) must not run on without it.
    auto running = Process::start(*find_program("sh"), {"-c", "sleep 30"});
    ASSERT_TRUE(running) << running.error();
    auto done = run_process(*find_program("sh"), {"-c", "exit 0"});
    ASSERT_TRUE(done);

    // Called while one child runs and another has already ended; the finished one must not get in
    // the way.
    stop_all_children();
    // Whatever fails below, later tests in this process may start children.
    struct Reopen {
        ~Reopen() { allow_children_again(); }
    } reopen;
    auto started = std::chrono::steady_clock::now();
    // The stopped child still has to be waited for, and its status shows the kill. The bound is
    // far below its 30 s sleep, so a natural end cannot pass.
    ExitStatus st = (*running)->wait();
    EXPECT_LT(std::chrono::steady_clock::now() - started, testing::hang_guard(std::chrono::seconds(10)));
    EXPECT_FALSE(st.exited);
    EXPECT_EQ(st.signal, SIGKILL);

    // The refusal lasts until allow_children_again and comes back as an error from start, even
    // though the program exists.
    auto late = Process::start(*find_program("sh"), {"-c", "sleep 30"});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "the application is closing");

    // Reopened here so that the next start can be checked; the guard above calls it once more on
    // leaving.
    allow_children_again();
    auto again = run_process(*find_program("sh"), {"-c", "exit 0"});
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->status.success());
}

}  // namespace
}  // namespace lumarro::platform
