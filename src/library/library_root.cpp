#include "library/library_root.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/library_move.hpp"
#include "settings/settings.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

std::mutex g_root_mutex;
std::optional<fs::path> g_root;  // guarded by g_root_mutex
bool g_poisoned = false;         // guarded by g_root_mutex

// Changes of the root run one at a time, so two moves never interleave.
std::mutex g_change_mutex;

// An absolute path in normal form without a trailing separator, so that
// equal folders compare equal component by component.
fs::path normal_form(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) a = p;
    a = a.lexically_normal();
    if (!a.has_filename() && a.has_relative_path()) a = a.parent_path();
    return a;
}

// True when `inner` lies below `outer` (not equal to it).
bool strictly_inside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin(), o = outer.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

bool inside_either_form(const fs::path& inner, const fs::path& outer) {
    if (strictly_inside(inner, outer)) return true;
    std::error_code e1, e2;
    fs::path ci = fs::weakly_canonical(inner, e1), co = fs::weakly_canonical(outer, e2);
    return !e1 && !e2 && strictly_inside(normal_form(ci), normal_form(co));
}

// A folder of the library that belongs to the system: a project (it holds
// its document or summary) or the thumbnail cache.
bool is_library_folder(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!fs::is_directory(entry.path(), ec)) return false;
    if (entry.path().filename() == ".thumbs") return true;
    return fs::exists(entry.path() / "project.json", ec) || fs::exists(entry.path() / "summary.json", ec);
}

// The folders of the old root that move along: every library folder, when
// none of their names is taken in the new root.
Result<std::vector<std::string>> folders_to_move(const fs::path& from, const fs::path& to) {
    std::vector<std::string> moves, clashes;
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) return moves;  // nothing to move from a root that cannot be listed
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!is_library_folder(*it)) continue;
        fs::path target = to / it->path().filename();
        std::error_code sec;
        if (fs::symlink_status(target, sec).type() != fs::file_type::not_found)
            clashes.push_back(fmt::format("'{}'", path_text(it->path().filename())));
        else
            moves.push_back(it->path().filename().native());
    }
    // Refuse before anything moves: a project left behind would vanish from
    // the library without a word.
    std::sort(clashes.begin(), clashes.end());
    if (!clashes.empty())
        return fail(fmt::format("cannot move the library: that folder already holds {}", fmt::join(clashes, ", ")));
    return moves;
}

}  // namespace

LibraryRootLock::LibraryRootLock(std::unique_lock<std::mutex> lock, std::optional<fs::path>* root)
    : lock_(std::move(lock)), root_(root), exceptions_at_entry_(std::uncaught_exceptions()) {}

LibraryRootLock::~LibraryRootLock() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) g_poisoned = true;
}

Result<LibraryRootLock> library_root_lock() {
    std::unique_lock lock(g_root_mutex);
    if (g_poisoned) return fail("library lock poisoned");
    return LibraryRootLock(std::move(lock), &g_root);
}

fs::path default_projects_root() { return app_data_dir() / "projects"; }

fs::path projects_root() {
    {
        std::lock_guard lock(g_root_mutex);
        if (!g_poisoned && g_root) return *g_root;
    }
    return default_projects_root();
}

bool library_is_custom() {
    std::lock_guard lock(g_root_mutex);
    return !g_poisoned && g_root.has_value();
}

void forget_library_root() {
    std::lock_guard lock(g_root_mutex);
    g_root.reset();
    g_poisoned = false;
}

json::Out to_json(const LibraryInfo& info) {
    json::Out o = json::Out::object();
    o["root"] = info.root;
    o["defaultRoot"] = info.default_root;
    o["isCustom"] = info.is_custom;
    o["projectCount"] = info.project_count;
    return o;
}

LibraryInfo collect_library_info() {
    fs::path root = projects_root();
    LibraryInfo info;
    info.root = path_text(root);
    info.default_root = path_text(default_projects_root());
    info.is_custom = library_is_custom();
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (!ec) {
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::string name = it->path().filename().string();
            std::error_code dec;
            if (fs::is_directory(it->path(), dec) && (name.empty() || name[0] != '.')) ++info.project_count;
        }
    }
    return info;
}

Status grant_library(Host& host, const fs::path& root) {
    auto grant = [&](const fs::path& p) -> Status {
        if (auto s = host.grant_dir(p, true); !s) return fail(s.error());
        return {};
    };
    LUM_CHECK(grant(root));
    // The page may also name the folder by its resolved form (through links).
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    if (!ec && canonical != root) LUM_CHECK(grant(canonical));
    return {};
}

Result<LibraryInfo> library_set_root(Host& host, std::optional<std::string> path, bool move_existing) {
    std::lock_guard change(g_change_mutex);
    std::string_view trimmed = path ? trim_unicode(*path) : std::string_view();
    bool back_to_default = trimmed.empty();
    // A relative path is taken from the working folder now and stored whole,
    // so it still names the same folder on the next start.
    fs::path new_root = normal_form(back_to_default ? default_projects_root() : fs::path(std::string(trimmed)));
    fs::path old_root = normal_form(projects_root());

    std::optional<std::string> leftover;
    if (new_root != old_root) {
        if (library_move_pending()) return fail("cannot move the library: an earlier move has not finished");
        if (inside_either_form(new_root, old_root))
            return fail("cannot use that folder: it lies inside the current library folder");
        std::error_code ec;
        fs::create_directories(new_root, ec);
        if (ec) return fail(fmt::format("cannot use that folder: {}", ec.message()));
        fs::path probe = new_root / ".lumarro-write-test";
        {
            FILE* f = std::fopen(probe.c_str(), "wb");
            if (!f || std::fwrite("ok", 1, 2, f) != 2 || std::fclose(f) != 0) {
                std::string why = std::strerror(errno);
                return fail(fmt::format("that folder is not writable: {}", why));
            }
        }
        fs::remove(probe, ec);

        std::string setting = back_to_default ? std::string() : path_text(new_root);
        if (move_existing) {
            // The setting is stored with the move, once every folder is in
            // the new root; a failed move is taken back whole.
            auto folders = LUM_TRY(folders_to_move(old_root, new_root));
            leftover = LUM_TRY(move_library(LibraryMove{old_root, new_root, setting, std::move(folders)}));
        }
        {
            auto lock = LUM_TRY(library_root_lock());
            if (back_to_default)
                lock.root().reset();
            else
                lock.root() = new_root;
        }
        if (!move_existing) LUM_CHECK(settings_set("libraryRoot", setting));
    }

    if (auto g = grant_library(host, new_root); !g)
        return fail(fmt::format("library moved, but granting media access failed: {}", g.error()));
    if (leftover) return fail(*leftover);
    return collect_library_info();
}

Status copy_dir_recursive(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return fail(fmt::format("failed to create {}: {}", path_text(to), ec.message()));
    fs::directory_iterator it(from, ec);
    if (ec) return fail(fmt::format("failed to read {}: {}", path_text(from), ec.message()));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        fs::path target = to / it->path().filename();
        std::error_code dec;
        if (fs::is_directory(it->path(), dec)) {
            LUM_CHECK(copy_dir_recursive(it->path(), target));
        } else {
            std::error_code cec;
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, cec);
            if (cec) return fail(fmt::format("failed to copy {}: {}", path_text(it->path()), cec.message()));
        }
    }
    // A listing that broke off part-way must not count as a complete copy:
    // the caller deletes the original after a successful one.
    if (ec) return fail(fmt::format("failed to read {}: {}", path_text(from), ec.message()));
    return {};
}

}  // namespace lumarro
