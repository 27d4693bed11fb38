/*
 * Drives commands and child processes for tests and gives them disposable folders. JSON arguments
 * and raw bodies both become a Request that goes through one blocking wait, so a test gets its
 * answer as a plain value. Tool runs become one quoted shell line with the home, data and state
 * folders pointed into a temporary folder, and their output is read to the end before the exit
 * status is taken.
 */
#include "support/call.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <future>
#include <sstream>

#include "support/build_paths.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro::testing {

json::Out Answer::value() const { return json::Out::parse(text); }

static Answer wait(Dispatcher& d, Request req, std::chrono::milliseconds timeout) {
    // Shared with the responder, so an answer that arrives after this function has given up still
    // finds a live promise.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    const std::string name = req.name;
    req.responder =
        Responder([promise](bool ok, std::string text) { promise->set_value(Answer{ok, std::move(text)}); });
    d.handle(std::move(req));
    HangGuard guard(timeout);
    if (!ready_within(future, guard)) {
        ADD_FAILURE() << "no answer within " << std::chrono::duration_cast<std::chrono::seconds>(guard.limit()).count()
                      << " s: " << name;
        return Answer{false, "<no answer>"};
    }
    return future.get();
}

Answer call(Dispatcher& d, std::string_view name, std::string_view args, std::chrono::milliseconds timeout) {
    auto v = json::parse(args);
    if (!v) {
        ADD_FAILURE() << "bad test arguments: " << v.error();
        return {};
    }
    return wait(d, Request{std::string(name), std::move(*v), {}}, timeout);
}

Answer call_raw(Dispatcher& d, std::string_view name, RawBody body, std::chrono::milliseconds timeout) {
    return wait(d, Request{std::string(name), std::move(body), {}}, timeout);
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lumarro-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path_ = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away rights on the folder, and removing its entries could then be
    // refused. The error code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// Members are built in declaration order: the folder exists before the host gets paths below it,
// and it is removed last, after the dispatcher and host are gone.
TestApp::TestApp()
    : host(platform::AppFolders{dir / "data", dir / "logs", dir / "resources"}), dispatcher(host, render) {}

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
    // reopens them: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ProcessRun run_shell(const std::string& command_line) {
    FILE* p = popen(command_line.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    // A shell ended by a signal has no exit status and gives -1, the same as a failed popen.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

ProcessRun run_tool(const TempDir& home, const std::string& args, const fs::path& cwd) {
    std::string cmd;
    if (!cwd.empty()) cmd = "cd " + shell_quote(cwd.string()) + " && ";
    cmd += "HOME=" + shell_quote(home.path().string()) + " XDG_DATA_HOME=" + shell_quote((home / "data").string()) +
           " XDG_STATE_HOME=" + shell_quote((home / "state").string()) + " " + shell_quote(cmd_path().string()) + " " +
           args + " 2>&1";
    auto run = run_shell(cmd);
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace lumarro::testing
