/*
 * Brings media files from the user's disk into a project's folders and removes the ones no longer
 * wanted. An import checks the source, has project_subdir supply the target folder, and lets
 * copy_in place the file under a name made of a stem and the time in milliseconds. That name form
 * is what prune_scene_visuals later reads to tell which files belong to an item. Copying and
 * pruning one scene's visuals must happen under the lock from lock_scene_visuals, whose mutexes
 * live in a map shared by the whole process.
 */
#include "library/visual_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

#include "core/ascii.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "library/picture_header.hpp"
#include "scenesync/sync_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// Both sides of a comparison go through this, so "A\B.PNG" and "a/b.png" match. Only ASCII letters
// are folded.
std::string normalise_keep(const std::string& text) {
    std::string out = text;
    for (auto& c : out) {
        c = c == '\\' ? '/' : ascii_lower(c);
    }
    return out;
}

// True for empty text as well, so a stem that ends right after the "_" still counts as the item's
// own.
bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The stem of a stored file belongs to the item when it is the prefix, or the
// prefix, "_" and the time (digits only) that every writer puts there. Any
// other continuation is another item's name that merely shares the start.
bool belongs_to_item(std::string_view stem, std::string_view prefix) {
    if (!stem.starts_with(prefix)) return false;
    // With prefix "s1", the stem "s1_1700000000000" belongs; "s10_1700000000000" and
    // "s1_b_1700000000000" do not, as what follows the prefix is not "_" and digits alone.
    std::string_view rest = stem.substr(prefix.size());
    if (rest.empty()) return true;
    return rest.front() == '_' && all_digits(rest.substr(1));
}

// Must be called before anything else can change errno.
std::string os_error() { return std::strerror(errno); }

// Renames a file unless the new name is taken (errno EEXIST then). Folders on
// file systems without that rename (or without links) fall back to a test
// before the rename.
bool move_without_replacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two codes mean the no-replace flag is not supported here. Any other one, EEXIST
    // included, is the real answer and goes to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // link also fails with EEXIST when the name is taken, so this way does not overwrite either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    // These codes point to a file system without hard links, which leaves the test and plain
    // rename below.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    struct stat st{};
    // lstat does not follow links, so even a link that points nowhere counts as a taken name.
    if (::lstat(to.c_str(), &st) == 0) {
        // Set by hand because copy_in tries the next name only when it sees EEXIST.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Copies the source into `folder` under "<stem>_<ms>.<ext>". The copy is
// written under a hidden temporary name and moved to its final name only
// when complete, and never over an existing file: a name already taken in
// that millisecond gets the next millisecond.
Result<fs::path> copy_in(const fs::path& src, const fs::path& folder, std::string_view stem, std::string_view ext,
                         std::string_view copy_sentence) {
    auto failed = [&](const std::string& why) { return fail(fmt::format(fmt::runtime(copy_sentence), why)); };
    // The name carries this process's id: a run killed halfway leaves a file
    // the next start knows to be unowned.
    std::string tmp_tmpl = (folder / fmt::format(".import-{}-XXXXXX.part", ::getpid())).native();
    // The 5 is the length of ".part", the suffix that stays fixed while the X's before it are
    // filled in.
    int fd = ::mkostemps(tmp_tmpl.data(), 5, O_CLOEXEC);
    if (fd < 0) return failed(os_error());
    ::close(fd);
    fs::path tmp = tmp_tmpl;
    std::error_code ec;
    // mkostemps has already created the file, so without overwrite_existing the copy would fail.
    fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return failed(ec.message());
    }
    ::chmod(tmp.c_str(), 0644);
    uint64_t ms = unix_time_ms();
    // If the name with 1700000000000 is taken, 1700000000001 is tried next, up to 1001 names in
    // all. Any error other than a taken name ends the loop at once.
    for (int attempt = 0;; ++attempt, ++ms) {
        fs::path target = folder / fmt::format("{}_{}.{}", stem, ms, safe_file_stem(ext));
        if (move_without_replacing(tmp, target)) return target;
        if (errno != EEXIST || attempt >= 1000) {
            // Taken before unlink, which may change errno.
            std::string why = os_error();
            ::unlink(tmp.c_str());
            return failed(why);
        }
    }
}

struct Source {
    std::string ext;
    // Empty when media_kind does not know the extension. An empty value compares unequal to
    // "image" and "audio", so callers that need a known kind test for it separately.
    std::optional<std::string_view> kind;
};

Result<Source> check_source(const std::string& src_path) {
    std::error_code ec;
    if (!fs::is_regular_file(src_path, ec)) return fail(fmt::format("no such file: {}", src_path));
    Source s;
    s.ext = lowercase_extension(src_path);
    s.kind = media_kind(s.ext);
    return s;
}

// A picture is read as far as its header before it is copied: one the
// render's decoder could not take is refused here, naming the user's file,
// rather than at export.
Status check_picture_source(const std::string& src_path, const Source& src) {
    if (src.kind != "image") return {};
    auto problem = picture_file_problem(src_path);
    if (!problem) return {};
    auto name = last_path_component(src_path);
    return fail(picture_refusal(name && is_utf8(*name) ? *name : std::string("That picture"), *problem));
}

// Guards the map only, not the scenes' files; those are covered by the mutexes stored in it.
std::mutex scene_locks_m;
std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> scene_locks;

}  // namespace

uint64_t unix_time_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives 0 rather than a huge number from the unsigned cast.
    if (since.count() < 0) return 0;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Deletes the regular files directly in `folder` whose stem belongs to `prefix`, except `keep` and
// the paths in `also_keep`. `keep` is compared as a path and case counts, while `also_keep` is
// compared as normalised text. It takes no lock itself, so the caller holds the one from
// lock_scene_visuals. Files that can't be removed are passed over silently.
void prune_scene_visuals(const fs::path& folder, std::string_view prefix, const fs::path& keep,
                         const std::vector<std::string>& also_keep) {
    std::vector<std::string> keep_texts;
    for (const auto& k : also_keep) keep_texts.push_back(normalise_keep(k));
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& p = it->path();
        if (p.lexically_normal() == keep.lexically_normal()) continue;
        std::error_code sec;
        if (!fs::is_regular_file(p, sec)) continue;
        if (!keep_texts.empty()) {
            std::string norm = normalise_keep(path_text(p));
            bool kept = false;
            for (const auto& k : keep_texts) kept = kept || k == norm;
            if (kept) continue;
        }
        std::string name = p.filename().native();
        size_t dot = name.rfind('.');
        // A dot in first place starts a hidden name, not an extension, so such a name is kept
        // whole. copy_in's ".import-" files therefore do not match a prefix made by
        // safe_file_stem.
        std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        if (!is_utf8(stem)) continue;
        if (!belongs_to_item(stem, prefix)) continue;
        fs::remove(p, sec);
    }
}

// The caller owns the returned lock and keeps it for as long as it copies and prunes. The mutex is
// not recursive, so a thread must not ask again for the same project and prefix while holding it.
std::unique_lock<std::mutex> lock_scene_visuals(std::string_view project_id, std::string_view prefix) {
    std::string key = fmt::format("{}/{}", safe_file_stem(project_id), prefix);
    std::shared_ptr<std::mutex> m;
    {
        // The map's lock ends with this block, before the wait for the scene's own mutex, so a
        // long import of one scene does not hold up the others.
        std::lock_guard g(scene_locks_m);
        auto& slot = scene_locks[key];
        if (!slot) slot = std::make_shared<std::mutex>();
        m = slot;
    }
    // The map keeps every mutex for the rest of the run, so the one locked
    // here outlives the guard.
    return std::unique_lock<std::mutex>(*m);
}

Result<VisualFilePath> visual_file_path(std::string_view project_id, std::string_view media_id,
                                        std::string_view extension) {
    VisualFilePath out;
    out.folder = LUM_TRY(project_subdir(project_id, "visuals"));
    out.prefix = safe_file_stem(media_id);
    // Only the name is made here; the file is not created, nor is it checked whether the name is
    // taken.
    out.file = out.folder / fmt::format("{}_{}.{}", out.prefix, unix_time_ms(), safe_file_stem(extension));
    return out;
}

json::Out to_json(const ImportedMedia& m) {
    json::Out o = json::Out::object();
    o["kind"] = m.kind;
    o["path"] = m.path;
    o["label"] = m.label;
    return o;
}

json::Out to_json(const VisualAsset& v) {
    json::Out o = json::Out::object();
    o["kind"] = v.kind;
    o["source"] = v.source;
    o["path"] = v.path;
    // Unset optional members are left out of the object rather than written as null.
    if (v.attribution) o["attribution"] = *v.attribution;
    if (v.license) o["license"] = *v.license;
    if (v.source_url) o["sourceUrl"] = *v.source_url;
    return o;
}

Result<std::string> reference_import(const std::string& project_id, const std::string& src_path,
                                     const std::string& name) {
    Source src = LUM_TRY(check_source(src_path));
    if (src.kind != "image") return fail("a reference has to be a picture");
    std::string stem = safe_file_stem(name);
    // A name that is empty falls back to "ref"; one made only of other characters keeps its
    // underscores.
    if (stem.empty()) stem = "ref";
    fs::path folder = LUM_TRY(project_subdir(project_id, "refs"));
    fs::path copy = LUM_TRY(copy_in(src_path, folder, stem, src.ext, "failed to copy that picture: {}"));
    return path_text(copy);
}

Result<ImportedMedia> media_import(const std::string& project_id, const std::string& src_path) {
    Source src = LUM_TRY(check_source(src_path));
    if (!src.kind) return fail(fmt::format("unsupported file type: .{}", src.ext));
    // The checks run before project_subdir, so a refused file leaves no new folder behind.
    LUM_CHECK(check_picture_source(src_path, src));
    auto file_name = last_path_component(src_path);
    std::string stem;
    if (file_name) {
        size_t dot = file_name->rfind('.');
        // "My.Trip.mp4" gives "My.Trip" and then the stem "My_Trip", while the label below keeps
        // the full name as the user knows it. A name that is not UTF-8 ends up as "clip" with the
        // label "Clip".
        std::string s = dot == std::string::npos || dot == 0 ? *file_name : file_name->substr(0, dot);
        if (is_utf8(s)) stem = safe_file_stem(s);
    }
    if (stem.empty()) stem = "clip";
    fs::path folder = LUM_TRY(project_subdir(project_id, "media"));
    fs::path copy = LUM_TRY(copy_in(src_path, folder, stem, src.ext, "failed to import that file: {}"));
    ImportedMedia m;
    m.kind = std::string(*src.kind);
    m.path = path_text(copy);
    m.label = file_name && is_utf8(*file_name) ? *file_name : "Clip";
    return m;
}

Result<VisualAsset> visual_import(const std::string& project_id, const std::string& scene_id,
                                  const std::string& src_path) {
    Source src = LUM_TRY(check_source(src_path));
    if (!src.kind) return fail(fmt::format("unsupported file type: .{}", src.ext));
    if (src.kind == "audio") return fail("that is an audio file \u2014 drop it on an audio layer instead");
    LUM_CHECK(check_picture_source(src_path, src));
    std::string stem = safe_file_stem(scene_id);
    fs::path folder = LUM_TRY(project_subdir(project_id, "visuals"));
    // Held until the return, so two imports for one scene can't prune each other's copy in
    // between.
    auto guard = lock_scene_visuals(project_id, stem);
    fs::path copy = LUM_TRY(copy_in(src_path, folder, stem, src.ext, "failed to import that file: {}"));
    // Pruning comes after the copy: when the copy fails, the function has already returned and the
    // scene's earlier visual is still there.
    prune_scene_visuals(folder, stem, copy, {});
    VisualAsset v;
    v.kind = std::string(*src.kind);
    v.source = "upload";
    v.path = path_text(copy);
    return v;
}

Status reference_remove(const std::string& project_id, const std::string& path) {
    fs::path refs = LUM_TRY(project_subdir(project_id, "refs"));
    std::error_code ec;
    // Both paths are resolved fully before they are compared, so ".." parts and links can't make a
    // file elsewhere look like one in this folder.
    fs::path canonical_refs = fs::canonical(refs, ec);
    if (ec) return fail(fmt::format("failed to resolve the refs folder: {}", ec.message()));
    fs::path file = fs::canonical(path, ec);
    // A path that does not resolve, such as a file already gone, counts as removed.
    if (ec) return {};
    // Only files directly in the refs folder qualify; one in a folder below it is refused.
    if (!file.has_parent_path() || file.parent_path() != canonical_refs)
        return fail("that file is not one of this project's references");
    fs::remove(file, ec);
    if (ec) return fail(fmt::format("failed to remove the reference: {}", ec.message()));
    return {};
}

}  // namespace lumarro
