/*
 * Reads and replaces whole files with plain POSIX calls, and hands the errno of a failed call back
 * as a std::error_code. Both paths keep their descriptor in Fd, so an early return still closes
 * it. A write goes through a fixed order: new temporary file, all bytes, fsync, close, rename.
 */
#include "app/local_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <cerrno>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// Call it straight after the failed call, since a later close or unlink can overwrite errno.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor does not close the same number again.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

std::expected<std::string, std::error_code> read_whole_file(const fs::path& p) {
    Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(last_error());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    std::string out;
    // The size only saves reallocations; the loop reads until read() answers 0, even if the file
    // grows.
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::expected<void, std::error_code> replace_file(const fs::path& p, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = p;
    // Process id and counter keep concurrent writers apart: "a.txt" in process 812 first becomes
    // ".a.txt.812-0.tmp".
    tmp.replace_filename(fmt::format(".{}.{}-{}.tmp", p.filename().native(), ::getpid(), counter++));
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(last_error());
    // The error arrives as an argument, taken before this cleanup can change errno.
    auto abandon = [&](std::error_code ec) {
        ::close(fd.release());
        ::unlink(tmp.c_str());
        return std::unexpected(ec);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(last_error());
        }
        // write() may take only part of the bytes; the next round continues from here.
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the target's name is not given to content still unwritten.
    if (::fsync(fd.get()) != 0) return abandon(last_error());
    if (::close(fd.release()) != 0) {
        auto ec = last_error();
        ::unlink(tmp.c_str());
        return std::unexpected(ec);
    }
    if (::rename(tmp.c_str(), p.c_str()) != 0) {
        auto ec = last_error();
        ::unlink(tmp.c_str());
        return std::unexpected(ec);
    }
    return {};
}

std::string error_text(const std::error_code& ec) { return ec.message(); }

}  // namespace lumarro
