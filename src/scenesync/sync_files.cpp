/*
 * Lists the pictures, clips and timing files of a folder, reads one timing file as text, and
 * writes a set of texts into a newly made folder. A file's lowercased extension decides what it
 * counts as, in the listing and in the reading alike, and both then check that the path leads to a
 * regular file. Failures come back as results with a readable text, except that the listing
 * reports an unusable entry as an item with its reason. Calls share no state but the file system.
 */
#include "scenesync/sync_files.hpp"

#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/ascii.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "platform/regular_file.hpp"

namespace fs = std::filesystem;

namespace lumarro {

// Trailing slashes and "/." are peeled off in turn until neither is left, so "a/b/./" gives "b".
// An empty path, the root and a path ending in ".." have no last component.
std::optional<std::string> last_path_component(const fs::path& p) {
    std::string_view s = p.native();
    for (;;) {
        while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
        if (s.size() >= 2 && s.ends_with("/.")) {
            s.remove_suffix(2);
            if (s.empty()) return std::nullopt;  // "/." is the root
            continue;
        }
        break;
    }
    size_t slash = s.rfind('/');
    std::string_view last = slash == std::string_view::npos ? s : s.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return std::nullopt;
    return std::string(last);
}

// The text after the last dot, with only ASCII letters lowered: "a.tar.GZ" gives "gz". A leading
// dot alone marks a hidden file, so ".png" has no extension.
std::string lowercase_extension(const fs::path& p) {
    auto name = last_path_component(p);
    if (!name) return {};
    size_t dot = name->rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = ascii_lower(name->substr(dot + 1));
    // The extension is quoted in messages, so bytes that are not UTF-8 count as no extension.
    if (!is_utf8(ext)) return {};
    return ext;
}

// Matches exactly, so the extension must already be lowercased. The returned view points at
// literals and stays valid after the call.
std::optional<std::string_view> media_kind(std::string_view ext) {
    static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
        {"png", "image"}, {"jpg", "image"}, {"jpeg", "image"}, {"bmp", "image"}, {"gif", "image"}, {"webp", "image"},
        {"mp4", "video"}, {"mov", "video"}, {"mkv", "video"},  {"avi", "video"}, {"m4v", "video"}, {"webm", "video"},
        {"mp3", "audio"}, {"wav", "audio"}, {"m4a", "audio"},  {"aac", "audio"}, {"ogg", "audio"}, {"flac", "audio"},
    };
    for (const auto& [e, kind] : kTable)
        if (e == ext) return kind;
    return std::nullopt;
}

json::Out to_json(const MediaFile& f) {
    json::Out o = json::Out::object();
    o["path"] = f.path;
    o["name"] = f.name;
    o["kind"] = f.kind;
    // The key is left out altogether when there is no reason, rather than written as null.
    if (f.reason) o["reason"] = *f.reason;
    return o;
}

namespace {

bool is_cue_extension(std::string_view ext) {
    return std::find(std::begin(kCueExtensions), std::end(kCueExtensions), ext) != std::end(kCueExtensions);
}

std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

// Why an entry that is no regular file (links followed) cannot be used.
std::string not_a_file_reason(const fs::directory_entry& entry) {
    std::error_code ec;
    // Follows links, so a link to a folder is described as a folder and a broken link as not
    // found.
    const fs::file_status st = entry.status(ec);
    switch (st.type()) {
        case fs::file_type::directory:
            return "it is a folder, not a file";
        case fs::file_type::fifo:
            return "it is a named pipe, not a file";
        case fs::file_type::socket:
            return "it is a socket, not a file";
        case fs::file_type::block:
        case fs::file_type::character:
            return "it is a device, not a file";
        case fs::file_type::not_found:
            return "it is a link to something that is not there";
        default:
            return ec ? fmt::format("it could not be looked at ({})", ec.message()) : "it is not a file";
    }
}

}  // namespace

// Looks at the folder itself and not at its subfolders. Entries keep the order the file system
// gives, which is not sorted.
Result<std::vector<MediaFile>> sync_folder_media(const std::string& dir) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(dir), ec);
    if (ec) return fail(fmt::format("could not open that folder: {}", ec.message()));
    std::vector<MediaFile> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error part of the way through ends the listing, and what was found so far is
        // returned.
        if (ec) break;
        const fs::path name = it->path().filename();
        std::string ext = lowercase_extension(name);
        std::string kind;
        // Audio is no media for this listing, so it goes on to the timing-file test like any
        // unknown extension.
        if (auto k = media_kind(ext); k && *k != "audio") {
            kind = std::string(*k);
        } else if (is_cue_extension(ext)) {
            kind = "cues";
        } else {
            continue;
        }
        MediaFile file{path_text(fs::path(dir) / name), path_text(name), std::move(kind), std::nullopt};
        // Links are followed: a link to a file counts, a broken one does not.
        // What is named as a picture, clip or timing file but is none is named
        // too, with why: importing a named pipe would wait for a writer.
        std::error_code sec;
        if (!fs::is_regular_file(it->path(), sec)) {
            // The entry stays in the list under this kind, with a reason such as "clip.mp4 can't
            // be used: it is a folder, not a file."
            file.kind = "skipped";
            file.reason = fmt::format("{} can't be used: {}.", file.name, not_a_file_reason(*it));
        }
        out.push_back(std::move(file));
    }
    return out;
}

Result<std::string> sync_read_cues(const std::string& path) {
    std::string ext = lowercase_extension(path);
    if (!is_cue_extension(ext)) {
        std::string all;
        for (auto e : kCueExtensions) all += (all.empty() ? "" : ", ") + std::string(e);
        return fail(fmt::format("a .{} file can't hold timings \u2014 use {}", ext, all));
    }
    struct stat st{};
    // Checked before the file is opened, because opening a named pipe for reading would wait for a
    // writer. Links are followed here too.
    if (::stat(path.c_str(), &st) != 0) return fail(fmt::format("could not open that file: {}", errno_text()));
    if (!S_ISREG(st.st_mode)) return fail(platform::not_a_regular_file(path));
    // Tested before reading so that a huge file is never loaded; a file of exactly the limit is
    // accepted.
    if (static_cast<uint64_t>(st.st_size) > kCueFileLimit) return fail("that file is too large to be a timing file");
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return fail(fmt::format("could not read that file: {}", bytes.error().message()));
    // The size is checked again on what was read, in case the file grew.
    if (bytes->size() > kCueFileLimit) return fail("that file is too large to be a timing file");
    std::string text = utf8_lossy(*bytes);
    // Skips each byte order mark at the front, 3 bytes apiece, so that the text starts with its
    // first real character even when several were stacked.
    size_t start = 0;
    while (std::string_view(text).substr(start).starts_with("\xEF\xBB\xBF")) start += 3;
    return text.substr(start);
}

// Turns any text into a single folder name: each character outside the kept set becomes one
// underscore, so "Act 1: Café?" gives "Act 1_ Café_". A slash is replaced as well, which keeps the
// result to one path component.
std::string sheet_folder_name(std::string_view folder) {
    std::string mapped;
    int32_t i = 0, n = static_cast<int32_t>(folder.size());
    const auto* s = reinterpret_cast<const uint8_t*>(folder.data());
    while (i < n) {
        int32_t start = i;
        UChar32 c;
        // Moves i past one whole character and gives a negative c for malformed UTF-8, which then
        // becomes an underscore.
        U8_NEXT(s, i, n, c);
        bool keep = c >= 0 && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_charType(c) == U_DECIMAL_DIGIT_NUMBER ||
                               u_charType(c) == U_LETTER_NUMBER || u_charType(c) == U_OTHER_NUMBER || c == ' ' ||
                               c == '_' || c == '-' || c == '.' || c == '(' || c == ')');
        // Kept characters are copied as their original bytes, from start up to the new i, so
        // nothing has to be encoded again.
        if (keep)
            mapped.append(folder.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        else
            mapped.push_back('_');
    }
    // After the mapping the only white space left is the plain blank.
    std::string_view v = mapped;
    auto trim = [&](char ch) {
        while (!v.empty() && v.front() == ch) v.remove_prefix(1);
        while (!v.empty() && v.back() == ch) v.remove_suffix(1);
    };
    trim(' ');
    // Dots come off both ends, so the result can be neither "." nor ".." and does not start as a
    // hidden folder. A name of nothing but dots ends up empty and takes the fallback below.
    trim('.');
    return v.empty() ? std::string("scene sheet") : std::string(v);
}

// Returns the path of the folder really made, which may carry a number the caller did not ask for.
// A failure after that folder exists returns at once and leaves what was already written.
Result<std::string> sync_write_sheet(const std::string& dir, const std::string& folder,
                                     const std::map<std::string, std::string>& files) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail("that folder doesn't exist");
    const std::string name = sheet_folder_name(folder);

    // The sheet folder is created exclusively: a name taken by anything (a
    // folder, a file, a dangling link), even one that appears between two
    // tries, moves on to the next candidate.
    fs::path sheet;
    // The first try is the plain name, the next "name (2)", then "name (3)".
    for (unsigned n = 1;; ++n) {
        sheet = fs::path(dir) / (n == 1 ? name : fmt::format("{} ({})", name, n));
        if (::mkdir(sheet.c_str(), 0777) == 0) break;
        // Only a taken name is worth another try; any other error, such as a missing permission,
        // would repeat for each candidate and the loop would not end.
        if (errno != EEXIST) return fail(fmt::format("could not create the sheet folder: {}", errno_text()));
    }
    if (::mkdir((sheet / "images").c_str(), 0777) != 0)
        return fail(fmt::format("could not create the sheet folder: {}", errno_text()));

    for (const auto& [key, text] : files) {
        // Only the last component of a key names the file, so nothing is
        // written outside the sheet folder.
        auto file = last_path_component(key);
        // A key such as ".." or "/" has no last component and is refused, while "notes/a.txt" is
        // written as a.txt directly in the sheet folder.
        if (!file) return fail(fmt::format("bad sheet file name: {}", key));
        if (auto w = platform::replace_file(sheet / *file, text); !w)
            return fail(fmt::format("could not write {}: {}", key, w.error().code.message()));
    }
    return path_text(sheet);
}

}  // namespace lumarro
