/*
 * Works out per-user folders from the environment, with fallbacks, and prepares private ones. The
 * lookups only build paths; ensure_private_dir alone creates a folder or changes its mode. A
 * failed lookup is passed up through LUM_TRY, so default_app_folders gives all three folders or
 * the first error.
 */
#include "platform/known_folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/identity.hpp"

namespace fs = std::filesystem;

namespace lumarro::platform {

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty variables look the same to callers.
    return v ? std::string(v) : std::string();
}
}  // namespace

Result<fs::path> home_dir() {
    std::string h = env("HOME");
    if (!h.empty()) return fs::path(h);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return fs::path(pw->pw_dir);
    return fail("could not find the home folder");
}

static Result<fs::path> xdg(const char* var, const char* fallback) {
    std::string v = env(var);
    // The base directory specification ignores relative values.
    if (!v.empty() && fs::path(v).is_absolute()) return fs::path(v);
    // Reached for an unset, empty or relative value: XDG_CACHE_HOME=cache with HOME=/home/u gives
    // /home/u/.cache.
    fs::path home = LUM_TRY(home_dir());
    return home / fallback;
}

Result<fs::path> data_home() { return xdg("XDG_DATA_HOME", ".local/share"); }
Result<fs::path> state_home() { return xdg("XDG_STATE_HOME", ".local/state"); }
Result<fs::path> cache_home() { return xdg("XDG_CACHE_HOME", ".cache"); }

Result<fs::path> app_cache_dir() { return LUM_TRY(cache_home()) / std::string(kIdentifier); }

Result<fs::path> executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(fmt::format("could not find the executable: {}", ec.message()));
    return exe.parent_path();
}

Result<AppFolders> default_app_folders() {
    AppFolders f;
    f.data = LUM_TRY(data_home()) / std::string(kIdentifier);
    f.logs = LUM_TRY(state_home()) / std::string(kIdentifier) / "logs";
    f.resources = LUM_TRY(executable_dir());
    return f;
}

fs::path workspace_root() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && fs::path(runtime).is_absolute()) {
        std::error_code ec;
        // With an error_code, a folder that cannot be examined gives false instead of throwing,
        // and the temporary folder is used.
        if (fs::is_directory(runtime, ec)) return fs::path(runtime) / "lumarro";
    }
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    // The uid keeps users apart in a shared folder: uid 1000 gets /tmp/lumarro-1000.
    return tmp / fmt::format("lumarro-{}", ::getuid());
}

Status ensure_private_dir(const fs::path& dir) {
    // Creates the last path component only, so the parent must exist. An existing entry goes on to
    // the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat st{};
    // lstat does not follow a final link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    // A link or a folder of someone else could hand our files to them.
    if (!S_ISDIR(st.st_mode)) return fail(fmt::format("{} is not a folder", dir.string()));
    if (st.st_uid != ::getuid()) return fail(fmt::format("{} belongs to another user", dir.string()));
    // The mask picks the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and
    // skips chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return fail(std::strerror(errno));
    return {};
}

}  // namespace lumarro::platform
