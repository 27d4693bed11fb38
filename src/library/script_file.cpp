/*
 * Reads a script into a string, checking extension, file type and size before the file is loaded
 * and UTF-8 afterwards.
 */
#include "library/script_file.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "scenesync/sync_files.hpp"

namespace lumarro {

Result<std::string> script_read(const std::string& path) {
    static constexpr std::string_view kAccepted[] = {"txt", "md", "srt", "text"};
    std::string ext = lowercase_extension(path);
    bool accepted = false;
    for (auto a : kAccepted) accepted = accepted || a == ext;
    if (!accepted) return fail(fmt::format("unsupported script file type: .{} (expected txt, md, srt, text)", ext));

    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return fail(fmt::format("could not open script: {}", std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return fail("not a file");
    auto size = static_cast<uint64_t>(st.st_size);
    // Checked before reading, so a file found too large is not loaded. Exactly 8,388,608 bytes
    // passes; 10,000,000 bytes is refused as 9 MB, since the division rounds down.
    if (size > kScriptSizeLimit)
        return fail(
            fmt::format("script is {} MB \u2014 the limit is {} MB", size / 1'048'576, kScriptSizeLimit / 1'048'576));

    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return fail(fmt::format("could not read script: {}", bytes.error().message()));
    if (!is_utf8(*bytes)) return fail("script is not valid UTF-8 text");
    // A byte-order mark is itself valid UTF-8, so it passes the test above and has to be cut here.
    std::string_view text = *bytes;
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

}  // namespace lumarro
