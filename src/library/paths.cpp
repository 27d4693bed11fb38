/*
 * Turns ids and names into paths below the library root or the workspace root, creating the
 * folders on the way. Names are cleaned by replace_unsafe_chars first, then joined to the root,
 * and real_dir creates the folders and refuses links. project_audio_path builds on project_subdir,
 * which builds on project_dir, so an id rejected there is rejected for all three. The library root
 * is asked for on each call and not kept here. write_file stands apart: it writes to whatever path
 * it is given.
 */
#include "library/paths.hpp"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "library/library_root.hpp"
#include "platform/known_folders.hpp"
#include "platform/real_folders.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kLibrary = "the library";
constexpr std::string_view kWorkspace = "the workspace";

// real_dir_below with the failure sentence made by `sentence`.
Result<fs::path> real_dir(const fs::path& root, const fs::path& below, std::string_view where, auto&& sentence) {
    auto dir = platform::real_folder_below(root, below);
    if (dir) return *dir;
    // A non-empty link in the error means a link stood in the way, which has its own refusal.
    // Other failures go through `sentence`, a callable so that each caller can put its own values,
    // such as the sub-folder's name, in the text.
    if (!dir.error().link.empty()) return fail(link_refusal(dir.error().link, where));
    return fail(sentence(dir.error().code.message()));
}

}  // namespace

Result<fs::path> real_dir_below(const fs::path& root, const fs::path& below, std::string_view where,
                                std::string_view failure) {
    return real_dir(root, below, where, [&](const std::string& e) { return fmt::format(fmt::runtime(failure), e); });
}

std::string replace_unsafe_chars(std::string_view text, std::string_view also_kept) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The bytes of one multi-byte UTF-8 sequence (and each stray byte)
        // count as one character.
        size_t len = 1;
        // A lead byte such as 0xC3 wants 2 bytes, 0xE2 wants 3 and 0xF0 wants 4, but only real
        // continuation bytes are taken, so a sequence cut short does not swallow the letter after
        // it. With nothing else kept, "é.b" gives "__b".
        if (c >= 0xC0) {
            size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            while (len < want && i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
                ++len;
        }
        bool keep = c < 0x80 && (ascii_alnum(static_cast<char>(c)) ||
                                 also_kept.find(static_cast<char>(c)) != std::string_view::npos);
        out.push_back(keep ? static_cast<char>(c) : '_');
        i += len;
    }
    return out;
}

std::string safe_file_stem(std::string_view text) { return replace_unsafe_chars(text, "-"); }

Result<fs::path> project_dir(std::string_view id) {
    // "a/b" becomes "a_b" and goes on; ".." becomes "__" and is turned away below.
    std::string safe = safe_file_stem(id);
    if (safe.empty()) return fail("missing project id");
    // Ids made only of other characters ("." " " "_") would all share the
    // folder "_".
    if (std::none_of(safe.begin(), safe.end(), [](char c) { return ascii_alnum(c); }))
        return fail(fmt::format("invalid project id \"{}\": it needs a letter or a digit", id));
    return real_dir(projects_root(), safe, kLibrary,
                    [](const std::string& e) { return fmt::format("failed to create project dir: {}", e); });
}

Result<fs::path> project_subdir(std::string_view id, std::string_view name) {
    fs::path dir = LUM_TRY(project_dir(id));
    // Starts again from the library root rather than from `dir`, so the project folder is checked
    // for a link along with the sub-folder.
    return real_dir(projects_root(), dir.filename() / std::string(name), kLibrary,
                    [&](const std::string& e) { return fmt::format("failed to create {} dir: {}", name, e); });
}

std::string link_refusal(const fs::path& link, std::string_view where) {
    return fmt::format("refused: {} is a link, and files are only written or removed in real folders inside {}",
                       path_text(link), where);
}

Result<fs::path> project_audio_path(std::string_view id, std::string_view stem, std::string_view ext) {
    fs::path dir = LUM_TRY(project_subdir(id, "audio"));
    return dir / fmt::format("{}.{}", safe_file_stem(stem), safe_file_stem(ext));
}

Result<fs::path> workspace_dir(std::string_view name) {
    auto sentence = [](const std::string& e) { return fmt::format("failed to create workspace dir: {}", e); };
    fs::path sub(std::string{name});
    for (const auto& part : sub) {
        if (part == "..") return fail(sentence(fmt::format("invalid folder name {}", name)));
    }
    // Joining an absolute path with "/" would drop the root and give the absolute path itself.
    if (sub.is_absolute()) return fail(sentence(fmt::format("invalid folder name {}", name)));
    fs::path root = platform::workspace_root();
    if (auto s = platform::ensure_private_dir(root); !s) return fail(sentence(s.error()));
    return real_dir(root, sub, kWorkspace, sentence);
}

Result<fs::path> workspace_temp_path(std::string_view name) {
    std::string safe = replace_unsafe_chars(name, "-._");
    // Needed because the replacement above keeps dots: "a...b" becomes "a__.b".
    for (size_t at = 0; (at = safe.find("..", at)) != std::string::npos; at += 2) safe.replace(at, 2, "__");
    fs::path tmp = LUM_TRY(workspace_dir("tmp"));
    return tmp / safe;
}

Status write_file(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    while (!bytes.empty()) {
        // write may take fewer bytes than it was offered, so the loop goes on with the rest; a
        // call interrupted by a signal is repeated.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // The reason is copied before close, which may set errno itself.
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return fail(std::strerror(errno));
    return {};
}

}  // namespace lumarro
