#pragma once
// The one way this program starts child processes (ffmpeg, ffprobe, the
// speech companion ...): no shell, standard input from /dev/null unless a pipe
// is asked for, standard output and error captured, no other descriptor of
// ours inherited, and the child in a process group of its own so that
// stopping it also stops whatever it started.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace lumarro::platform {

struct ExitStatus {
    bool exited = false;     // ended through exit(), not by a signal
    int code = -1;           // its exit code when it exited
    int signal = 0;          // the signal that ended it otherwise
    bool timed_out = false;  // killed because it ran past its time limit
    bool success() const { return exited && code == 0; }
};

struct SpawnOptions {
    bool pipe_stdin = false;                   // else standard input reads /dev/null
    std::optional<std::filesystem::path> cwd;  // else this process's working folder
    // When set, the child is killed (with its group) once it has run this
    // long; wait() then reports timed_out.
    std::optional<std::chrono::milliseconds> time_limit;
    // Environment variables set (or replaced) for the child; the rest of this
    // process's environment is passed on unchanged.
    std::vector<std::pair<std::string, std::string>> env;
    // The capacity asked for the pipes of standard input and output, for a
    // child that passes megabyte frames through them: each full pipe costs a
    // switch between the two processes. The system's default (64 KiB) when
    // unset, or when the system refuses the size.
    std::optional<int> pipe_bytes;
};

// Receive the child's output as it arrives; a missing sink discards.
struct OutputSinks {
    std::function<void(std::string_view)> out;
    std::function<void(std::string_view)> err;
};

// A child process that can be stopped (with its process group).
class Terminable {
public:
    virtual ~Terminable() = default;
    virtual void terminate() = 0;
};

class Process : public Terminable {
public:
    // Starts the program (a path; see find_program for a name on the search
    // path). The error is the operating system's text ("No such file or
    // directory").
    static Result<std::shared_ptr<Process>> start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args,
                                                  const SpawnOptions& options = {});
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    // Writes to the child's standard input (pipe_stdin only). A child that
    // closed its input gives an error instead of a SIGPIPE.
    Status write_stdin(std::string_view bytes);
    void close_stdin();

    // Reads both outputs until the child closes them, handing each piece to
    // its sink, then waits for the child to end. Call once.
    ExitStatus wait(const OutputSinks& sinks = {});

    // Kills the child's whole process group; nothing once it has been waited for.
    void terminate() override;

private:
    Process() = default;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::mutex m_;
    bool reaped_ = false;  // guarded by m_
};

// Starts a program that is not a child of this one and outlives it (an
// installer that replaces the application): no shell, in a session of its
// own, standard input and outputs on /dev/null, nothing else inherited, not
// waited for and not stopped by stop_all_children. The error is the
// operating system's text when it could not be started.
Status start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

// Kills every child still running (with its process group) and refuses to
// start new ones ("the application is closing"): used when the application
// ends, so that children of unfinished tasks do not outlive it.
void stop_all_children();
// Lets children start again, for tests that end the application more than
// once in one process.
void allow_children_again();

// Splits a byte stream into lines at "\n" and "\r" (ffmpeg rewrites its status
// line with "\r"); empty lines are skipped.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(std::string_view)> on_line) : on_line_(std::move(on_line)) {}
    void feed(std::string_view bytes);
    void finish();

private:
    std::function<void(std::string_view)> on_line_;
    std::string partial_;
};

struct ProcessOutput {
    std::string out;
    std::string err;
    ExitStatus status;
};

// Starts a program, collects both outputs and waits for it. on_err_line, when
// given, also receives every line of the error output as it arrives.
Result<ProcessOutput> run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  std::function<void(std::string_view)> on_err_line = {},
                                  const SpawnOptions& options = {});

// A name without a "/" looked up on $PATH (executable regular files only);
// nothing when it is not found.
std::optional<std::filesystem::path> find_program(std::string_view name);

}  // namespace lumarro::platform
