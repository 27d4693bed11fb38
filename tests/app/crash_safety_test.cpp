// Kills (SIGKILL) of the command-line tool at random moments while it saves a
// large project document, moves the library to another root, or writes the
// settings file; after each kill the next start of the application must list
// every project, each with its document and summary from one save, and read
// a settings file that parses.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "app/setup.hpp"
#include "support/build_paths.hpp"
#include "support/setup_app.hpp"
#include "support/slowdown.hpp"

extern char** environ;

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The tool's folders below a private home, as the tool itself resolves them.
fs::path data_dir(const testing::TempDir& home) { return home / "data" / "com.lumarro.app"; }

pid_t spawn_tool(const testing::TempDir& home, const std::string& name, const std::string& args) {
    std::vector<std::string> env = {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_STATE_HOME=" + (home / "state").string()};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<std::string> argv = {testing::cmd_path().string(), name, args};
    std::vector<char*> av, ev;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    for (auto& e : env) ev.push_back(e.data());
    ev.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
}

// Runs the tool; once `ready` holds, waits a random time of up to `jitter`
// and kills it. Answers true when the kill came before the tool ended.
bool run_and_kill(const testing::TempDir& home, const std::string& name, const std::string& args,
                  const std::function<bool()>& ready, std::chrono::microseconds jitter, std::mt19937& rng) {
    pid_t pid = spawn_tool(home, name, args);
    if (pid <= 0) return false;
    int status = 0;
    auto give_up = Clock::now() + testing::hang_guard(30s);
    while (!ready() && Clock::now() < give_up) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(50us);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, jitter.count())(rng)));
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How long one run of the tool takes from start to end.
std::chrono::microseconds time_run(const testing::TempDir& home, const std::string& name, const std::string& args) {
    auto start = Clock::now();
    pid_t pid = spawn_tool(home, name, args);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

std::set<std::string> names_containing(const fs::path& dir, std::string_view part) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (auto name = it->path().filename().string(); name.find(part) != std::string::npos) out.insert(name);
    return out;
}

// True once a file whose name holds `part` appears in `dir` that was not
// there at first (a killed run may have left some behind).
std::function<bool()> new_file_in(const fs::path& dir, std::string part) {
    auto before = std::make_shared<std::set<std::string>>(names_containing(dir, part));
    return [=] {
        for (const auto& n : names_containing(dir, part))
            if (!before->contains(n)) return true;
        return false;
    };
}

// The next start of the application: setup hook and command table over the
// same folders the tool used.
struct NextStart {
    platform::HeadlessHost host;
    RenderState render;
    Dispatcher dispatcher;
    explicit NextStart(const testing::TempDir& home)
        : host(platform::AppFolders{data_dir(home), home / "state", home / "resources"}), dispatcher(host, render) {
        testing::forget_app_state();
        auto s = app_setup(host);
        EXPECT_TRUE(s) << s.error();
    }
    ~NextStart() { testing::forget_app_state(); }
    nlohmann::json call(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
        auto a = testing::call(dispatcher, name, args.dump());
        EXPECT_TRUE(a.ok) << name << ": " << a.text;
        return a.ok ? nlohmann::json::parse(a.text) : nlohmann::json();
    }
};

std::mt19937 seeded_rng() {
    unsigned seed = std::random_device{}();
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return std::mt19937(seed);
}

TEST(CrashSafety, KillsDuringProjectSavesLeaveEachProjectWithOneSave) {
    testing::TempDir home;
    auto rng = seeded_rng();
    const std::string ids[] = {"p0", "p1", "p2"};
    // A large document (the argument itself must stay under the system's
    // 128 KiB limit of one argument; written out it is several times larger).
    auto save_args = [&](const std::string& id, int rev) {
        nlohmann::json scenes = nlohmann::json::array();
        for (int k = 0; k < 1500; ++k) scenes.push_back({{"n", k}, {"t", "shot"}, {"w", {1, 2, 3, 4}}});
        nlohmann::json doc = {{"id", id}, {"rev", rev}, {"scenes", scenes}};
        return nlohmann::json{{"id", id}, {"project", doc}, {"summary", {{"id", id}, {"rev", rev}}}}.dump();
    };
    std::map<std::string, int> committed;
    {
        NextStart first(home);
        for (const auto& id : ids) {
            first.call("project_save", nlohmann::json::parse(save_args(id, 0)));
            committed[id] = 0;
        }
    }
    fs::path root = data_dir(home) / "projects";
    auto whole = time_run(home, "project_save", save_args("p0", 0));

    int landed = 0, mid_save = 0, completed = 0;
    for (int i = 1; i <= 20; ++i) {
        const std::string& id = ids[i % 3];
        fs::path dir = root / id;
        // Half the kills at any moment of the run, a quarter once the save
        // has begun writing, a quarter once it has begun replacing the files.
        auto begun = new_file_in(dir, ".lumarro-");
        std::function<bool()> ready = [] { return true; };
        auto jitter = whole;
        if (i % 4 == 1) {
            ready = begun;
            jitter = 3000us;
        } else if (i % 4 == 3) {
            ready = [&] { return fs::exists(dir / ".lumarro-replace.journal"); };
            jitter = 300us;
        }
        landed += run_and_kill(home, "project_save", save_args(id, i), ready, jitter, rng);
        mid_save += begun();  // the kill left a temporary file or the journal
        completed += fs::exists(dir / ".lumarro-replace.journal");

        SCOPED_TRACE("kill " + std::to_string(i));
        NextStart next(home);
        auto list = next.call("project_list");
        ASSERT_EQ(list.size(), 3u) << list.dump().substr(0, 200);
        for (const auto& summary : list) {
            std::string sid = summary.at("id");
            int rev = summary.at("rev");
            auto doc = next.call("project_load", {{"id", sid}});
            EXPECT_EQ(doc.value("rev", -1), rev) << sid << ": the document and the summary come from different saves";
            int expected_new = sid == id ? i : committed[sid];
            EXPECT_TRUE(rev == committed[sid] || rev == expected_new) << sid << " " << rev;
            committed[sid] = rev;
        }
    }
    std::cout << landed << " of 20 kills landed before the save ended, " << mid_save << " during its writes, "
              << completed << " after its journal was in place\n";

    // A later run sweeps what the killed ones left once it is old enough.
    for (const auto& e : fs::directory_iterator(root / "p1"))
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - 1min);
    EXPECT_EQ(testing::run_tool(home, "project_save " + testing::shell_quote(save_args("p1", 99))).status, 0);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "p1")) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"project.json", "summary.json"}));
}

TEST(CrashSafety, KillsDuringLibraryMovesLoseNoProject) {
    testing::TempDir home;
    auto rng = seeded_rng();
    fs::path a = data_dir(home) / "projects";
    // The other root on another file system when there is one, so that the
    // folders are copied rather than renamed.
    testing::TempDir unique;
    fs::path b = home / "library b";
    struct stat shm{}, tmp{};
    if (::stat("/dev/shm", &shm) == 0 && ::stat(home.path().c_str(), &tmp) == 0 && shm.st_dev != tmp.st_dev &&
        ::access("/dev/shm", W_OK) == 0)
        b = fs::path("/dev/shm") / unique.path().filename();
    struct RemoveOnExit {
        fs::path dir;
        ~RemoveOnExit() {
            std::error_code ec;
            if (dir.string().starts_with("/dev/shm/")) fs::remove_all(dir, ec);
        }
    } remove_b{b};
    constexpr int kProjects = 40;
    for (int k = 0; k < kProjects; ++k) {
        std::string id = fmt::format("p{:02}", k);
        testing::write_file(a / id / "project.json", "{\"id\":\"" + id + "\"}");
        testing::write_file(a / id / "summary.json", "{\"id\":\"" + id + "\"}");
        testing::write_file(a / id / "audio" / "take.mp3", std::string(20000, 'a'));
    }
    auto move_args = [&](const fs::path& to) {
        return nlohmann::json{{"path", to == a ? nlohmann::json() : nlohmann::json(to.string())},
                              {"moveExisting", true}}
            .dump();
    };
    auto whole = time_run(home, "library_set_root", move_args(b));
    fs::path current = b;

    int landed = 0, interrupted = 0;
    for (int i = 1; i <= 20; ++i) {
        fs::path to = current == a ? b : a;
        bool targeted = i % 2 == 1;
        auto ready = [&] { return !targeted || fs::exists(data_dir(home) / "library-move.journal"); };
        landed += run_and_kill(home, "library_set_root", move_args(to), ready, targeted ? 20000us : whole, rng);
        interrupted += fs::exists(data_dir(home) / "library-move.journal");

        SCOPED_TRACE("kill " + std::to_string(i));
        NextStart next(home);
        auto info = next.call("library_info");
        fs::path root = info.value("root", "");
        ASSERT_TRUE(root == a || root == b) << root;
        EXPECT_EQ(info.value("projectCount", 0), kProjects);
        EXPECT_EQ(next.call("project_list").size(), size_t(kProjects));
        for (int k = 0; k < kProjects; ++k) {
            std::string id = fmt::format("p{:02}", k);
            EXPECT_EQ(testing::read_file(root / id / "project.json"), "{\"id\":\"" + id + "\"}");
            EXPECT_EQ(fs::file_size(root / id / "audio" / "take.mp3"), 20000u) << id;
        }
        // The settings file parses and names the root the projects are in.
        auto settings = nlohmann::json::parse(testing::read_file(data_dir(home) / "settings.json"));
        std::string stored = settings.value("libraryRoot", "");
        EXPECT_EQ(stored.empty() ? a : fs::path(stored), root);
        EXPECT_FALSE(fs::exists(a / ".lumarro-move"));
        EXPECT_FALSE(fs::exists(b / ".lumarro-move"));
        current = root;
    }
    std::cout << landed << " of 20 kills landed before the move ended, " << interrupted << " during the move\n";
    auto listed = testing::run_tool(home, "project_list");
    EXPECT_EQ(nlohmann::json::parse(listed.out).size(), size_t(kProjects));
}

TEST(CrashSafety, KillsDuringSettingsWritesLeaveAFileThatParses) {
    testing::TempDir home;
    auto rng = seeded_rng();
    fs::path x = home / "x", y = home / "y";
    auto set_args = [](const fs::path& p) {
        return nlohmann::json{{"path", p.string()}, {"moveExisting", false}}.dump();
    };
    auto whole = time_run(home, "library_set_root", set_args(x));
    int landed = 0;
    for (int i = 1; i <= 10; ++i) {
        bool targeted = i % 2 == 1;
        auto begun = new_file_in(data_dir(home), "settings.json.lumarro-");
        auto ready = [&] { return !targeted || begun(); };
        landed += run_and_kill(home, "library_set_root", set_args(i % 2 ? y : x), ready, targeted ? 300us : whole, rng);

        SCOPED_TRACE("kill " + std::to_string(i));
        auto settings = nlohmann::json::parse(testing::read_file(data_dir(home) / "settings.json"), nullptr, false);
        ASSERT_TRUE(settings.is_object()) << testing::read_file(data_dir(home) / "settings.json");
        std::string stored = settings.value("libraryRoot", "");
        EXPECT_TRUE(stored == x.string() || stored == y.string()) << stored;
        NextStart next(home);
        EXPECT_EQ(next.call("library_info").value("root", ""), stored);
    }
    std::cout << landed << " of 10 kills landed before the write ended\n";
}

}  // namespace
}  // namespace lumarro
