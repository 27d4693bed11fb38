#include "platform/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/log.hpp"

namespace fs = std::filesystem;

namespace lumarro::platform {

namespace {

constexpr std::string_view kAtomicFileLog = "lumarro_lib::platform::atomic_file";

// "<target name>.lumarro-XXXXXX.tmp"; mkstemps fills the six X.
constexpr std::string_view kTempMark = ".lumarro-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTempRandom = 6;

// The journal of a unit of replace_files: a head line, then one line
// "<temporary name>/<target name>" per file ("/" never occurs in a name).
constexpr const char* kJournalName = ".lumarro-replace.journal";
constexpr std::string_view kJournalHead = "lumarro replace journal 1\n";

std::error_code last_error() { return {errno, std::generic_category()}; }
std::error_code error_of(std::errc e) { return std::make_error_code(e); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

const char* dir_arg(const fs::path& dir) { return dir.empty() ? "." : dir.c_str(); }

// Makes renames and removals in the folder durable; a failure here changes
// nothing the caller can act on, so it is not reported.
void sync_dir(const fs::path& dir) {
    int fd = ::open(dir_arg(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A complete temporary file, flushed to the disk and still locked by its
// writer (the lock goes with the descriptor).
struct TempFile {
    fs::path path;
    Fd fd;
};

std::expected<TempFile, std::error_code> write_temporary(const fs::path& target, std::string_view bytes) {
    std::string tmpl = target.native() + std::string(kTempMark) + std::string(kTempRandom, 'X') + std::string(kTempEnd);
    Fd fd(::mkostemps(tmpl.data(), static_cast<int>(kTempEnd.size()), O_CLOEXEC));
    if (!fd) return std::unexpected(last_error());
    TempFile tmp{tmpl, std::move(fd)};
    auto abandon = [&tmp] {
        auto e = last_error();
        ::unlink(tmp.path.c_str());
        return std::unexpected(e);
    };
    // Held until the file is renamed or removed: sweeps leave locked files alone.
    while (::flock(tmp.fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) return abandon();
    // mkstemp creates the file for the owner only; keep the target's mode
    // when it exists, else the usual mode of a user's document.
    struct stat st{};
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(tmp.fd.get(), mode) != 0) return abandon();
    if (!write_all(tmp.fd.get(), bytes)) return abandon();
    if (::fsync(tmp.fd.get()) != 0) return abandon();
    return tmp;
}

// Sweeps a folder before the first write into it in this run: only a killed
// process leaves temporary files behind, so once per run is enough.
void sweep_once(const fs::path& dir) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(dir.native()).second) return;
    }
    sweep_stale_temporaries(dir);
}

// Exclusive use of a folder by writers of units, across processes.
std::expected<Fd, std::error_code> lock_dir(const fs::path& dir) {
    Fd fd(::open(dir_arg(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::unexpected(last_error());
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) return std::unexpected(last_error());
    return fd;
}

struct JournalEntry {
    std::string temp, target;
};

// The entries of a journal; none for a journal that is not one of ours.
std::vector<JournalEntry> parse_journal(std::string_view text) {
    std::vector<JournalEntry> out;
    if (!text.starts_with(kJournalHead)) return out;
    text.remove_prefix(kJournalHead.size());
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};  // torn: cannot be, the journal is written whole
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t slash = line.find('/');
        if (slash == std::string_view::npos || slash == 0 || slash + 1 == line.size()) return {};
        JournalEntry e{std::string(line.substr(0, slash)), std::string(line.substr(slash + 1))};
        if (!is_temporary_name(e.temp) || e.target.find('/') != std::string::npos) return {};
        out.push_back(std::move(e));
    }
    return out;
}

// finish_pending_replace with the folder already locked.
std::expected<void, std::error_code> finish_locked(const fs::path& dir) {
    fs::path journal = dir / kJournalName;
    auto bytes = read_file_bytes(journal);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory) return {};
        return std::unexpected(bytes.error());
    }
    auto entries = parse_journal(*bytes);
    if (entries.empty()) log::warn(kAtomicFileLog, "dropping an unreadable save journal in {}", dir.string());
    for (const auto& e : entries) {
        // A temporary file that is gone was renamed before the kill.
        if (::rename((dir / e.temp).c_str(), (dir / e.target).c_str()) != 0 && errno != ENOENT)
            return std::unexpected(last_error());
    }
    sync_dir(dir);
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_error());
    sync_dir(dir);
    return {};
}

}  // namespace

bool is_temporary_name(std::string_view name) {
    if (!name.ends_with(kTempEnd)) return false;
    name.remove_suffix(kTempEnd.size());
    if (name.size() < kTempMark.size() + kTempRandom + 1) return false;
    for (char c : name.substr(name.size() - kTempRandom))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    name.remove_suffix(kTempRandom);
    return name.ends_with(kTempMark);
}

std::expected<void, WriteError> replace_file(const fs::path& target, std::string_view bytes) {
    sweep_once(target.parent_path());
    auto tmp = write_temporary(target, bytes);
    if (!tmp) return std::unexpected(WriteError{WriteError::Write, tmp.error()});
    if (::rename(tmp->path.c_str(), target.c_str()) != 0) {
        WriteError e{WriteError::Replace, last_error()};
        ::unlink(tmp->path.c_str());
        return std::unexpected(e);
    }
    sync_dir(target.parent_path());
    return {};
}

std::expected<void, WriteError> replace_files(const fs::path& dir, std::span<const FileReplacement> files) {
    auto failure = [](WriteError::Stage stage, std::error_code code, fs::path file) {
        return std::unexpected(WriteError{stage, code, std::move(file)});
    };
    if (files.empty()) return {};
    for (const auto& f : files) {
        if (f.name.empty() || f.name.find_first_of("/\n") != std::string::npos || f.name == kJournalName)
            return failure(WriteError::Write, error_of(std::errc::invalid_argument), dir / f.name);
    }
    auto lock = lock_dir(dir);
    if (!lock) return failure(WriteError::Write, lock.error(), dir / files.front().name);
    // A unit that a killed writer left half done is completed first (this
    // one replaces it anyway); its temporary files are then no longer needed.
    if (auto earlier = finish_locked(dir); !earlier)
        log::warn(kAtomicFileLog, "could not finish an earlier save in {}: {}", dir.string(),
                  earlier.error().message());
    sweep_once(dir);
    // Refused before anything is written: renaming over a folder fails, and
    // the unit could then no longer be completed.
    for (const auto& f : files) {
        struct stat st{};
        if (::lstat((dir / f.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return failure(WriteError::Replace, error_of(std::errc::is_a_directory), dir / f.name);
    }

    std::vector<TempFile> temps;
    auto discard = [&temps] {
        for (const auto& t : temps) ::unlink(t.path.c_str());
    };
    for (const auto& f : files) {
        auto t = write_temporary(dir / f.name, f.bytes);
        if (!t) {
            discard();
            return failure(WriteError::Write, t.error(), dir / f.name);
        }
        temps.push_back(std::move(*t));
    }

    std::string text(kJournalHead);
    for (size_t i = 0; i < files.size(); ++i) text += temps[i].path.filename().native() + "/" + files[i].name + "\n";
    fs::path journal = dir / kJournalName;
    auto jt = write_temporary(journal, text);
    if (!jt) {
        discard();
        return failure(WriteError::Write, jt.error(), journal);
    }
    if (::rename(jt->path.c_str(), journal.c_str()) != 0) {
        auto e = last_error();
        ::unlink(jt->path.c_str());
        discard();
        return failure(WriteError::Write, e, journal);
    }
    sync_dir(dir);

    // The unit is committed: from here on a kill leaves the journal, and the
    // next reader of the folder completes the renames.
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].path.c_str(), (dir / files[i].name).c_str()) == 0) continue;
        auto e = last_error();
        if (i == 0) {  // nothing replaced yet: the unit is given up whole
            ::unlink(journal.c_str());
            discard();
            sync_dir(dir);
            return failure(WriteError::Replace, e, dir / files[i].name);
        }
        log::error(kAtomicFileLog, "save in {} left for completion: {}", dir.string(), e.message());
        return {};
    }
    sync_dir(dir);
    ::unlink(journal.c_str());
    return {};
}

std::expected<void, std::error_code> finish_pending_replace(const fs::path& dir) {
    struct stat st{};
    if (::lstat((dir / kJournalName).c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return std::unexpected(last_error());
    }
    auto lock = lock_dir(dir);
    if (!lock) return std::unexpected(lock.error());
    return finish_locked(dir);
}

size_t sweep_stale_temporaries(const fs::path& dir, std::chrono::seconds min_age) {
    Fd dfd(::open(dir_arg(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dfd) return 0;
    // The temporary files of a unit that waits for completion are its content.
    std::set<std::string> pending;
    if (auto bytes = read_file_bytes(dir / kJournalName))
        for (auto& e : parse_journal(*bytes)) pending.insert(std::move(e.temp));

    std::vector<std::string> names;
    {
        int listing = ::dup(dfd.get());
        if (listing < 0) return 0;
        DIR* d = ::fdopendir(listing);
        if (!d) {
            ::close(listing);
            return 0;
        }
        ::rewinddir(d);
        while (const dirent* e = ::readdir(d)) {
            std::string_view name = e->d_name;
            if (is_temporary_name(name) && !pending.contains(std::string(name))) names.emplace_back(name);
        }
        ::closedir(d);
    }

    size_t removed = 0;
    for (const auto& name : names) {
        Fd fd(::openat(dfd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) continue;
        // A writer at work holds its lock; a killed one holds none.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat st{};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file created a moment ago may not be locked by its writer yet.
        if (std::time(nullptr) - st.st_mtime < min_age.count()) continue;
        if (::unlinkat(dfd.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

std::expected<std::string, std::error_code> read_file_bytes(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_error());
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto e = last_error();
            ::close(fd);
            return std::unexpected(e);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace lumarro::platform
