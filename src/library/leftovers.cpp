#include "library/leftovers.hpp"

#include <re2/re2.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/ascii.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "json/value.hpp"
#include "library/project_files.hpp"
#include "motion/frames.hpp"
#include "platform/atomic_file.hpp"
#include "platform/known_folders.hpp"
#include "platform/real_folders.hpp"
#include "scenesync/sync_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kLeftoversLog = "lumarro_lib::library::leftovers";

// The scratch files the program makes in the workspace's "tmp" folder, with
// the code that makes them. When `owner_pid` is set, the pattern's group is
// the id of the process that made the file.
struct ScratchName {
    const char* pattern;
    bool owner_pid;
};
constexpr ScratchName kScratchNames[] = {
    {R"(graph_probe_(\d+)\.txt)", true},               // render/runner: the graph size probe
    {R"(graph_(\d+)_\d+\.txt)", true},                 // render/runner: filter graphs
    {R"(voice_(\d+)_\d+_\d+\.f32)", true},             // voiceover/avatar_voice: decoded host voices
    {R"(recording-(\d+)-\d+-\d+\.wav)", true},         // voiceover/audio_files: repaired recordings
    {R"(vo-(\d+)-\d+(?:-\d+)?\.mp3)", true},           // voiceover/whisper: transcription parts
    {R"(take-(\d+)-.+_\d+_\d+\.[A-Za-z0-9]+)", true},  // narration/take: speech takes
    {R"(tts-(\d+)-.+\.json)", true},                   // narration/take: speech companion requests
    // The names the three above had before they carried a process id.
    {R"(vo_\d+(?:_\d+)?\.mp3)", false},
    {R"(take_.+_\d+_\d+\.[A-Za-z0-9]+)", false},
    {R"(tts_.+\.json)", false},
    {R"(captions\.ass)", false},     // ass/write: a render's captions
    {R"(preview_\d+\.mp4)", false},  // commands/render: preview renders
};

// Unfinished copies in a project's "visuals" folder: imports
// (library/visual_files) and stock downloads (providers/stock/pick), named
// with the id of the process that makes them; and the names they had before
// they carried one.
constexpr ScratchName kUnfinishedCopies[] = {
    {R"(\.import-(\d+)-[A-Za-z0-9]{6}\.part)", true},
    {R"(\.stock-(\d+)-.+)", true},
    {R"(\.import-[A-Za-z0-9]{6}\.part)", false},
    {R"(\.stock-.+)", false},
};

struct Pattern {
    std::unique_ptr<RE2> re;
    bool owner_pid = false;
};

std::vector<Pattern> compiled(std::span<const ScratchName> names) {
    std::vector<Pattern> out;
    for (const auto& n : names) out.push_back({std::make_unique<RE2>(n.pattern), n.owner_pid});
    return out;
}

const std::vector<Pattern>& scratch_patterns() {
    static const std::vector<Pattern> patterns = compiled(kScratchNames);
    return patterns;
}

const std::vector<Pattern>& unfinished_copy_patterns() {
    static const std::vector<Pattern> patterns = compiled(kUnfinishedCopies);
    return patterns;
}

// Video frames being written in the library's ".thumbs/frames" folder
// (thumbs/thumbs): "<source key>-<milliseconds>.<process id>-<n>.part.jpg".
constexpr ScratchName kFramesBeingWritten[] = {{R"([0-9a-f]{32}-\d+\.(\d+)-\d+\.part\.jpg)", true}};

const std::vector<Pattern>& frame_part_patterns() {
    static const std::vector<Pattern> patterns = compiled(kFramesBeingWritten);
    return patterns;
}

// A process id as the names write it; none for digits that cannot be one.
std::optional<pid_t> parse_pid(std::string_view digits) {
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value <= 0 || value > INT_MAX) return std::nullopt;
    return static_cast<pid_t>(value);
}

// True while a process with this id runs, this one included; a process of
// another user counts as running too.
bool process_runs(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

bool is_regular(const fs::directory_entry& e) {
    std::error_code ec;
    return e.symlink_status(ec).type() == fs::file_type::regular;
}

bool untouched_for(const fs::directory_entry& e, fs::file_time_type now, std::chrono::seconds min_age) {
    std::error_code ec;
    auto modified = e.last_write_time(ec);
    return !ec && now - modified >= min_age;
}

size_t remove_file(const fs::path& p) {
    std::error_code ec;
    if (!fs::remove(p, ec) || ec) return 0;
    log::info(kLeftoversLog, "removed the leftover {}", path_text(p));
    return 1;
}

// True when `name` is one of `patterns` and its owner is gone: the process
// its name carries no longer runs, or, for names without one, it was last
// changed at least `min_age` before `now`.
bool owner_gone(const std::vector<Pattern>& patterns, std::string_view name, fs::file_time_type modified,
                fs::file_time_type now, std::chrono::seconds min_age) {
    const re2::StringPiece text(name.data(), name.size());
    for (const auto& p : patterns) {
        std::string digits;
        bool matched = p.owner_pid ? RE2::FullMatch(text, *p.re, &digits) : RE2::FullMatch(text, *p.re);
        if (!matched) continue;
        if (p.owner_pid) {
            auto pid = parse_pid(digits);
            return pid && !process_runs(*pid);
        }
        return now - modified >= min_age;
    }
    return false;
}

}  // namespace

bool is_stale_scratch_file(std::string_view name, fs::file_time_type modified, fs::file_time_type now,
                           std::chrono::seconds min_age) {
    return owner_gone(scratch_patterns(), name, modified, now, min_age);
}

namespace {

// Sweeps `dir`: temporary files of interrupted saves that no writer holds,
// and files named by `patterns` whose owner is gone.
size_t sweep_folder(const fs::path& dir, const std::vector<Pattern>& patterns, fs::file_time_type now,
                    std::chrono::seconds min_age) {
    size_t removed = platform::sweep_stale_temporaries(dir);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_regular(*it)) continue;
        std::error_code tec;
        auto modified = it->last_write_time(tec);
        if (!tec && owner_gone(patterns, it->path().filename().native(), modified, now, min_age))
            removed += remove_file(it->path());
    }
    return removed;
}

}  // namespace

size_t sweep_workspace_leftovers(const fs::path& root, std::chrono::seconds min_age) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) return 0;
    if (auto own = platform::ensure_private_dir(root); !own) {
        log::warn(kLeftoversLog, "the workspace is left as it is: {}", own.error());
        return 0;
    }
    const auto now = fs::file_time_type::clock::now();
    size_t removed = 0;
    if (auto tmp = platform::real_folder_below(root, "tmp", false))
        removed += sweep_folder(*tmp, scratch_patterns(), now, min_age);
    // A frame job's folder changes with every frame it receives.
    if (auto graphics = platform::real_folder_below(root, "graphics", false)) {
        for (fs::directory_iterator it(*graphics, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            if (it->symlink_status(sec).type() != fs::file_type::directory || !untouched_for(*it, now, min_age))
                continue;
            if (fs::remove_all(it->path(), sec) != static_cast<std::uintmax_t>(-1) && !sec) {
                log::info(kLeftoversLog, "removed the abandoned frame job {}", path_text(it->path()));
                ++removed;
            }
        }
    }
    return removed;
}

size_t sweep_library_leftovers(const fs::path& library_root, std::chrono::seconds min_age) {
    const auto now = fs::file_time_type::clock::now();
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(library_root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() != fs::file_type::directory) continue;
        auto visuals = platform::real_folder_below(library_root, it->path().filename() / "visuals", false);
        if (!visuals) continue;
        removed += sweep_folder(*visuals, unfinished_copy_patterns(), now, min_age);
    }
    // The thumbnail cache: interrupted thumbnail saves, and frames whose process is gone.
    if (auto thumbs = platform::real_folder_below(library_root, ".thumbs", false)) {
        removed += platform::sweep_stale_temporaries(*thumbs);
        if (auto frames = platform::real_folder_below(library_root, fs::path(".thumbs") / "frames", false))
            removed += sweep_folder(*frames, frame_part_patterns(), now, min_age);
    }
    return removed;
}

EarlierRuns record_this_run(const fs::path& runs_dir) {
    std::error_code ec;
    fs::create_directories(runs_dir, ec);
    const std::string self = std::to_string(::getpid());
    // Written first, so two runs starting together each see the other.
    if (auto written = platform::replace_file(runs_dir / self, ""); !written)
        log::warn(kLeftoversLog, "could not record this run: {}", written.error().code.message());
    EarlierRuns seen;
    for (fs::directory_iterator it(runs_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        auto pid = parse_pid(name);
        if (!pid || name != std::to_string(*pid) || name == self || !is_regular(*it)) continue;
        if (process_runs(*pid))
            seen.others_running = true;
        else
            seen.killed = true;
    }
    return seen;
}

void forget_this_run(const fs::path& runs_dir) {
    std::error_code ec;
    fs::remove(runs_dir / std::to_string(::getpid()), ec);
}

void forget_killed_runs(const fs::path& runs_dir) {
    std::error_code ec;
    for (fs::directory_iterator it(runs_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        auto pid = parse_pid(name);
        if (pid && name == std::to_string(*pid) && is_regular(*it) && !process_runs(*pid)) remove_file(it->path());
    }
}

namespace {

// The file names that a text of a document may name: its last path piece,
// as written and with %-escapes decoded (an address of the page), without a
// query or fragment.
void add_named_files(std::string_view text, std::set<std::string, std::less<>>& names) {
    auto last_piece = [](std::string_view t) {
        t = t.substr(0, t.find_first_of("?#"));
        size_t slash = t.find_last_of("/\\");
        return std::string(slash == std::string_view::npos ? t : t.substr(slash + 1));
    };
    names.insert(last_piece(text));
    if (text.find('%') != std::string_view::npos) names.insert(last_piece(motion::percent_decode(text)));
}

void collect_named_files(const json::Value& v, std::set<std::string, std::less<>>& names) {
    if (v.is_string()) {
        add_named_files(v.as_string(), names);
    } else if (v.is_array()) {
        for (const auto& e : v.as_array()) collect_named_files(e, names);
    } else if (v.is_object()) {
        for (const auto& [key, e] : v.as_object()) collect_named_files(e, names);
    }
}

// The name of a stored visual: "<prefix>_<milliseconds>.<picture or clip extension>".
bool named_as_a_visual(const std::string& name) {
    static const RE2 pattern(R"(.+_\d{13,}\.([A-Za-z0-9]+))");
    std::string ext;
    if (!RE2::FullMatch(name, pattern, &ext)) return false;
    auto kind = media_kind(ascii_lower(ext));
    return kind == "image" || kind == "video";
}

}  // namespace

size_t sweep_unreferenced_visuals(const fs::path& library_root, fs::file_time_type started) {
    std::set<std::string, std::less<>> named;
    std::vector<fs::path> visuals_folders;
    std::error_code ec;
    for (fs::directory_iterator it(library_root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() != fs::file_type::directory) continue;
        const fs::path dir = it->path();
        // A project never saved has no document to name its files: its
        // folder is left alone.
        if (!fs::exists(dir / "project.json", sec)) continue;
        settle_project_files(dir);
        for (const char* file : {"project.json", "summary.json"}) {
            if (!fs::exists(dir / file, sec) && std::string_view(file) == "summary.json") continue;
            auto text = platform::read_file_bytes(dir / file);
            auto doc = text ? json::parse(*text) : Result<json::Value>(fail(text.error().message()));
            if (!doc) {
                log::warn(kLeftoversLog, "no picture is swept while {} cannot be read", path_text(dir / file));
                return 0;
            }
            collect_named_files(*doc, named);
        }
        if (auto visuals = platform::real_folder_below(library_root, dir.filename() / "visuals", false))
            visuals_folders.push_back(*visuals);
    }
    size_t removed = 0;
    for (const auto& folder : visuals_folders) {
        for (fs::directory_iterator v(folder, ec), vend; !ec && v != vend; v.increment(ec)) {
            const std::string name = v->path().filename().native();
            std::error_code tec;
            auto modified = v->last_write_time(tec);
            if (tec || modified >= started || !is_regular(*v) || !named_as_a_visual(name) || named.contains(name))
                continue;
            removed += remove_file(v->path());
        }
    }
    return removed;
}

}  // namespace lumarro
