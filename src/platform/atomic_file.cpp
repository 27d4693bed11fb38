#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace lumarro::platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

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

// Makes the rename itself durable; a failure here changes nothing the caller
// can act on, so it is not reported.
void sync_dir(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::expected<void, WriteError> replace_file(const fs::path& target, std::string_view bytes) {
    // "<name>.XXXXXX.tmp" beside the target: unique per write.
    std::string tmpl = target.native() + ".XXXXXX.tmp";
    int fd = ::mkostemps(tmpl.data(), 4, O_CLOEXEC);
    if (fd < 0) return std::unexpected(WriteError{WriteError::Write, last_error()});
    fs::path tmp = tmpl;
    auto abandon = [&](WriteError::Stage stage) {
        WriteError e{stage, last_error()};
        ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(e);
    };
    // mkstemp creates the file for the owner only; keep the target's mode
    // when it exists, else the usual mode of a user's document.
    struct stat st {};
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon(WriteError::Write);
    if (!write_all(fd, bytes)) return abandon(WriteError::Write);
    if (::fsync(fd) != 0) return abandon(WriteError::Write);
    if (::close(fd) != 0) {
        WriteError e{WriteError::Write, last_error()};
        ::unlink(tmp.c_str());
        return std::unexpected(e);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        WriteError e{WriteError::Replace, last_error()};
        ::unlink(tmp.c_str());
        return std::unexpected(e);
    }
    sync_dir(target.parent_path());
    return {};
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
