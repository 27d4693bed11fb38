#include "platform/real_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace lumarro::platform {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::unexpected<FolderError> os_error(int err) {
    return std::unexpected(FolderError{{}, {err, std::generic_category()}});
}

}  // namespace

std::expected<fs::path, FolderError> real_folder_below(const fs::path& root, const fs::path& below, bool create) {
    if (below.is_absolute()) return os_error(EINVAL);
    for (const auto& part : below)
        if (part == "." || part == "..") return os_error(EINVAL);
    if (create) {
        std::error_code ec;
        fs::create_directories(root, ec);
        if (ec) return std::unexpected(FolderError{{}, ec});
    }
    Fd at{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (at.fd < 0) return os_error(errno);
    fs::path reached = root;
    for (const auto& part : below) {
        if (part.empty()) continue;
        reached /= part;
        if (create && ::mkdirat(at.fd, part.c_str(), 0755) != 0 && errno != EEXIST) return os_error(errno);
        // O_NOFOLLOW makes a link in the last place fail with ELOOP; each
        // step opens one name relative to the folder reached so far, so no
        // link higher up is followed either.
        Fd next{::openat(at.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (next.fd < 0) {
            int err = errno;
            struct stat st{};
            if (::fstatat(at.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return std::unexpected(FolderError{reached, {}});
            return os_error(err);
        }
        std::swap(at.fd, next.fd);
    }
    return root / below;
}

}  // namespace lumarro::platform
