#include "library/character_file.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "scenesync/sync_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

Status check_character_path(const std::string& path) {
    if (lowercase_extension(path) != "json") return fail("A character file ends in .json");
    return {};
}

Result<std::string> character_file_read(const std::string& path) {
    LUM_CHECK(check_character_path(path));
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return fail(fmt::format("Could not open {}: {}", path, std::strerror(errno)));
    // Opening a pipe would wait for a writer for ever.
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("Could not open {}: it is not a regular file", path));
    if (static_cast<uint64_t>(st.st_size) > kCharacterSizeLimit)
        return fail("This file is too large to be a character");
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return fail(fmt::format("Could not read {}: {}", path, bytes.error().message()));
    // A file that grew between the two looks is refused the same way.
    if (bytes->size() > kCharacterSizeLimit) return fail("This file is too large to be a character");
    if (!is_utf8(*bytes)) return fail("This file is not a character: it is not text");
    return std::move(*bytes);
}

Status character_file_save(const std::string& path, const std::string& text) {
    LUM_CHECK(check_character_path(path));
    if (text.size() > kCharacterSizeLimit) return fail("That character is too large to save");
    // A link keeps pointing at the file it names: the file behind it is replaced.
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (auto w = platform::replace_file(target, text); !w)
        return fail(fmt::format("Could not save {}: {}", path, w.error().code.message()));
    return {};
}

}  // namespace lumarro
