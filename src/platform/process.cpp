#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace lumarro::platform {

namespace {

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

ExitStatus decode_status(int st) {
    ExitStatus s;
    if (WIFEXITED(st)) {
        s.exited = true;
        s.code = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        s.signal = WTERMSIG(st);
    }
    return s;
}

// Children are started by one thread that lives as long as the process:
// each child asks the kernel for SIGKILL when the thread that started it ends
// (PR_SET_PDEATHSIG follows the thread, not the process), so a child never
// outlives this program, even when the program is killed with SIGKILL.
class Spawner {
public:
    static Spawner& instance() {
        // Leaked on purpose, with its thread: children may be started until
        // the very end of the process.
        static Spawner* s = new Spawner();
        return *s;
    }

    // Runs the job on the spawner thread and waits for it.
    void run(const std::function<void()>& job) {
        std::unique_lock lock(m_);
        Job j{&job};
        queue_.push_back(&j);
        cv_.notify_all();
        cv_.wait(lock, [&] { return j.done; });
    }

private:
    struct Job {
        const std::function<void()>* work;
        bool done = false;
    };

    Spawner() {
        std::thread([this] { loop(); }).detach();
    }

    void loop() {
        std::unique_lock lock(m_);
        while (true) {
            cv_.wait(lock, [&] { return !queue_.empty(); });
            Job* j = queue_.front();
            queue_.erase(queue_.begin());
            lock.unlock();
            (*j->work)();
            lock.lock();
            j->done = true;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Job*> queue_;  // guarded by m_
};

// What the child does between fork and exec: only async-signal-safe calls.
// Any failure is written to report_fd as an errno value.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp, pid_t parent, int stdin_fd,
                             int out_fd, int err_fd, int report_fd, const char* cwd) {
    auto die = [&](int code) {
        ssize_t ignored = ::write(report_fd, &code, sizeof code);
        (void)ignored;
        ::_exit(127);
    };
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) die(errno);
    // The parent may have died before the line above took effect.
    if (::getppid() != parent) ::_exit(127);
    if (::setpgid(0, 0) != 0) die(errno);
    // Signals as a freshly started program expects them.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (stdin_fd < 0) {
        stdin_fd = ::open("/dev/null", O_RDONLY);
        if (stdin_fd < 0) die(errno);
    }
    if (::dup2(stdin_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) die(errno);
    // Nothing else of ours reaches the child: descriptors opened without
    // close-on-exec (the log file, sockets of the libraries) would otherwise
    // stay open as long as it runs. The report pipe closes itself on exec.
    if (report_fd > 3) ::close_range(3, static_cast<unsigned>(report_fd - 1), 0);
    ::close_range(static_cast<unsigned>(report_fd + 1), ~0U, 0);
    if (cwd && ::chdir(cwd) != 0) die(errno);
    ::execve(program, argv, envp);
    die(errno);
    ::_exit(127);
}

// The children started and not yet reaped, by process id (each leads its
// own process group). A pid stays here until just before it is reaped, so
// killing its group never reaches a group whose number was handed out again.
// Leaked on purpose, like the pools: tasks may still reap children while
// the process exits.
std::mutex g_children_mutex;
std::set<pid_t>& g_children = *new std::set<pid_t>();  // guarded by g_children_mutex
bool g_closing = false;                                // guarded by g_children_mutex

void forget_child(pid_t pid) {
    std::lock_guard lock(g_children_mutex);
    g_children.erase(pid);
}

}  // namespace

void stop_all_children() {
    std::lock_guard lock(g_children_mutex);
    g_closing = true;
    for (pid_t pid : g_children) ::kill(-pid, SIGKILL);
}

void allow_children_again() {
    std::lock_guard lock(g_children_mutex);
    g_closing = false;
}

Status start_detached(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string arg0 = program.filename().string();
    std::string program_text = program.string();
    argv.push_back(arg0.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) return fail(std::strerror(errno));
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        std::string why = std::strerror(errno);
        ::close(devnull);
        return fail(why);
    }
    // A middle process starts the program and ends at once, so the program is
    // adopted by the system and never becomes our child. Between fork and
    // exec only async-signal-safe calls.
    pid_t middle = ::fork();
    if (middle == 0) {
        auto die = [&](int code) {
            ssize_t ignored = ::write(report[1], &code, sizeof code);
            (void)ignored;
            ::_exit(127);
        };
        if (::setsid() < 0) die(errno);
        pid_t pid = ::fork();
        if (pid < 0) die(errno);
        if (pid > 0) ::_exit(0);
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
            ::sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(devnull, 0) < 0 || ::dup2(devnull, 1) < 0 || ::dup2(devnull, 2) < 0) die(errno);
        const int keep = report[1];
        if (keep > 3) ::close_range(3, static_cast<unsigned>(keep - 1), 0);
        ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
        ::execve(program_text.c_str(), argv.data(), environ);
        die(errno);
    }
    int fork_error = middle < 0 ? errno : 0;
    ::close(report[1]);
    ::close(devnull);
    if (middle < 0) {
        ::close(report[0]);
        return fail(std::strerror(fork_error));
    }
    int st;
    while (::waitpid(middle, &st, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec (and when the middle process ends);
    // otherwise it carries the reason.
    int child_error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof child_error)) return fail(std::strerror(child_error));
    return {};
}

Result<std::shared_ptr<Process>> Process::start(const fs::path& program, const std::vector<std::string>& args,
                                                const SpawnOptions& options) {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto close_all = [&] {
        for (int* p : {in, out, err}) {
            close_fd(p[0]);
            close_fd(p[1]);
        }
    };
    if ((options.pipe_stdin && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        std::string why = std::strerror(errno);
        close_all();
        return fail(why);
    }
    if (options.pipe_bytes) {
        // A refused size leaves the default pipe, which works all the same.
        if (options.pipe_stdin) (void)::fcntl(in[1], F_SETPIPE_SZ, *options.pipe_bytes);
        (void)::fcntl(out[0], F_SETPIPE_SZ, *options.pipe_bytes);
    }

    std::vector<char*> argv;
    std::string arg0 = program.filename().string();
    argv.push_back(arg0.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The environment: this process's, with the requested variables replaced.
    std::vector<std::string> extra;
    std::vector<char*> envp;
    if (!options.env.empty()) {
        for (const auto& [name, value] : options.env) extra.push_back(name + "=" + value);
        for (char** e = environ; *e; ++e) {
            std::string_view entry(*e);
            bool replaced = false;
            for (const auto& [name, value] : options.env)
                replaced =
                    replaced || (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=');
            if (!replaced) envp.push_back(*e);
        }
        for (auto& e : extra) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    pid_t pid;
    {
        // Started and recorded in one step, so stop_all_children never misses one.
        std::lock_guard lock(g_children_mutex);
        if (g_closing) {
            close_all();
            return fail("the application is closing");
        }
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            std::string why = std::strerror(errno);
            close_all();
            return fail(why);
        }
        std::string program_text = program.string();
        std::string cwd_text = options.cwd ? options.cwd->string() : std::string();
        const char* cwd = options.cwd ? cwd_text.c_str() : nullptr;
        int stdin_fd = options.pipe_stdin ? in[0] : -1;
        pid_t parent = ::getpid();
        int fork_error = 0;
        Spawner::instance().run([&] {
            pid = ::fork();
            if (pid == 0)
                exec_child(program_text.c_str(), argv.data(), envp.empty() ? environ : envp.data(), parent, stdin_fd,
                           out[1], err[1], report[1], cwd);
            if (pid < 0) fork_error = errno;
        });
        ::close(report[1]);
        if (pid < 0) {
            ::close(report[0]);
            close_all();
            return fail(std::strerror(fork_error));
        }
        // The report pipe closes on a successful exec; otherwise it carries
        // the reason the child could not start.
        int child_error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        if (got == static_cast<ssize_t>(sizeof child_error)) {
            int st;
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
            close_all();
            return fail(std::strerror(child_error));
        }
        g_children.insert(pid);
    }
    std::shared_ptr<Process> p(new Process());
    p->pid_ = pid;
    if (options.time_limit) p->deadline_ = std::chrono::steady_clock::now() + *options.time_limit;
    close_fd(in[0]);
    close_fd(out[1]);
    close_fd(err[1]);
    p->in_ = in[1];
    p->out_ = out[0];
    p->err_ = err[0];
    return p;
}

Process::~Process() {
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    std::lock_guard lock(m_);
    if (!reaped_ && pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        forget_child(pid_);
        int st;
        while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
    }
}

Status Process::write_stdin(std::string_view bytes) {
    if (in_ < 0) return fail("standard input is not open");
    // Block SIGPIPE on this thread while writing, and swallow one that the
    // write raised, so a child that went away gives EPIPE instead.
    sigset_t pipe_set, old;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    std::string error;
    while (!bytes.empty()) {
        ssize_t n = ::write(in_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            if (errno == EPIPE) {
                timespec zero{0, 0};
                sigtimedwait(&pipe_set, nullptr, &zero);
            }
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!error.empty()) return fail(error);
    return {};
}

void Process::close_stdin() { close_fd(in_); }

ExitStatus Process::wait(const OutputSinks& sinks) {
    char buf[16384];
    bool timed_out = false;
    while (out_ >= 0 || err_ >= 0) {
        int timeout_ms = -1;
        if (deadline_ && !timed_out) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timed_out = true;
                terminate();
            } else {
                timeout_ms = static_cast<int>(std::min<int64_t>(left.count() + 1, 60'000));
            }
        }
        pollfd fds[2];
        int n = 0;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (::poll(fds, static_cast<nfds_t>(n), timeout_ms) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            bool is_out = fds[i].fd == out_;
            ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // End of output, or a read error: what was read so far stays.
                close_fd(is_out ? out_ : err_);
                continue;
            }
            const auto& sink = is_out ? sinks.out : sinks.err;
            if (sink) sink(std::string_view(buf, static_cast<size_t>(r)));
        }
    }
    close_fd(out_);
    close_fd(err_);

    // Wait without reaping first, so terminate() never signals a process
    // group whose number the system may already have handed out again.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    forget_child(pid_);
    std::lock_guard lock(m_);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    ExitStatus status = decode_status(st);
    status.timed_out = timed_out;
    return status;
}

void Process::terminate() {
    std::lock_guard lock(m_);
    if (!reaped_ && pid_ > 0) ::kill(-pid_, SIGKILL);
}

void LineSplitter::feed(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n' || c == '\r') {
            if (!partial_.empty()) on_line_(partial_);
            partial_.clear();
        } else {
            partial_.push_back(c);
        }
    }
}

void LineSplitter::finish() {
    if (!partial_.empty()) on_line_(partial_);
    partial_.clear();
}

Result<ProcessOutput> run_process(const fs::path& program, const std::vector<std::string>& args,
                                  std::function<void(std::string_view)> on_err_line, const SpawnOptions& options) {
    auto p = LUM_TRY(Process::start(program, args, options));
    ProcessOutput o;
    LineSplitter lines(on_err_line ? std::move(on_err_line) : [](std::string_view) {});
    o.status = p->wait({.out = [&](std::string_view b) { o.out.append(b); },
                        .err =
                            [&](std::string_view b) {
                                o.err.append(b);
                                lines.feed(b);
                            }});
    lines.finish();
    return o;
}

std::optional<fs::path> find_program(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return fs::path(name);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / std::string(name);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

}  // namespace lumarro::platform
