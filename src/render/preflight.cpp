/*
 * Lists what a render request would fail on or lack before any work starts. run_preflight looks up
 * the sound-effect library and hands check_request to the blocking pool. check_request walks the
 * scenes, voice, music, layers and sound effects in that order and passes each finding to one
 * Checks object. A file that can't be used gives a fatal finding, while a gap the video can live
 * with gives a note. Checks remembers the outcome for each path, and its take() ends the run by
 * handing over the list with the fatal findings first.
 */
#include "render/preflight.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "ass/text.hpp"
#include "ass/write.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "library/picture_header.hpp"
#include "scenesync/sync_files.hpp"
#include "sfx/library.hpp"
#include "subtitles/srt.hpp"
#include "voiceover/audio_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

using render::RenderRequest;

// All four keys are written for both sorts of finding, so a note carries an empty "path" rather
// than none.
json::Out to_json(const RenderProblem& p) {
    json::Out o = json::Out::object();
    o["fatal"] = p.fatal;
    o["origin"] = p.origin;
    o["problem"] = p.problem;
    o["path"] = p.path;
    return o;
}

std::optional<std::string> file_problem(const std::string& path) {
    // c_str() ends at the first zero byte for open(), so a path with one inside would be judged by
    // the shorter file name before it.
    if (path.find('\0') != std::string::npos) return "file can't be opened";
    // Non-blocking, so that opening a FIFO or a device returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // errno is read straight after open(), before another call can change it. Only ENOENT counts
    // as not found; a refused permission, for instance, gives the general sentence.
    if (fd < 0) return errno == ENOENT ? "file not found" : "file can't be opened";
    struct stat st{};
    // The open descriptor is examined, not the path again, so the answer is about the very file
    // that opened. The result is kept in rc so that the descriptor is closed before any of the
    // returns below.
    int rc = ::fstat(fd, &st);
    ::close(fd);
    if (rc != 0) return "file can't be opened";
    // A folder opens for reading without an error, so it is turned away here. The size is looked
    // at afterwards because it only tells something for a regular file.
    if (!S_ISREG(st.st_mode)) return "not a file";
    if (st.st_size == 0) return "file is empty";
    return std::nullopt;
}

namespace {

// Minutes run on past an hour and part seconds are dropped: 3725000 ms gives "62:05" and 1999 ms
// gives "0:01".
std::string time_origin(uint64_t ms) { return fmt::format("{}:{:02}", ms / 60000, (ms / 1000) % 60); }

// What a file is checked for beyond being there: a picture's header, or the
// sound in music.
enum class Holds { Anything, Picture, Sound };

std::optional<std::string> content_problem(const std::string& path, Holds holds) {
    // The plain file check comes first, so the picture and sound readers get only paths that
    // passed as regular files with something in them.
    if (auto missing = file_problem(path)) return missing;
    if (holds == Holds::Picture) return picture_file_problem(path);
    if (holds == Holds::Sound) {
        if (auto sound = probe_sound(path); !sound) return sound.error();
    }
    return std::nullopt;
}

// Layers and marks are pictures when their name says so.
Holds picture_or_any(const std::string& path) {
    return media_kind(lowercase_extension(path)) == "image" ? Holds::Picture : Holds::Anything;
}

// Gathers the findings of one run. It holds no lock, so one thread fills it.
class Checks {
public:
    void file(std::string origin, std::string_view label, const std::string& path, Holds holds = Holds::Anything) {
        // The key pairs the path with what it must hold, so a file that passed as Anything is
        // still looked into when a scene needs it as a Picture.
        auto it = known_.find({path, holds});
        if (it == known_.end()) it = known_.emplace(std::pair{path, holds}, content_problem(path, holds)).first;
        // A remembered problem is listed again for each place that uses the file: one missing
        // picture in parts 2 and 5 is opened once but gives two findings, each with its own
        // origin.
        if (it->second) list_.push_back({true, std::move(origin), fmt::format("{}: {}", label, *it->second), path});
    }
    void note(std::string origin, std::string text) {
        list_.push_back({false, std::move(origin), std::move(text), std::string()});
    }
    std::vector<RenderProblem> take() {
        // The stable sort keeps the order of the walk within each group: note A, fatal B, note C,
        // fatal D come out as B, D, A, C. The list is then moved out, so take() is the last call
        // on this object.
        std::stable_sort(list_.begin(), list_.end(),
                         [](const RenderProblem& a, const RenderProblem& b) { return a.fatal && !b.fatal; });
        return std::move(list_);
    }

private:
    std::vector<RenderProblem> list_;
    // Each distinct path is opened once per run (and looked into once for
    // each thing it must hold).
    std::map<std::pair<std::string, Holds>, std::optional<std::string>> known_;
};

}  // namespace

std::vector<RenderProblem> check_request(const RenderRequest& req, const std::optional<fs::path>& sfx_library) {
    Checks c;
    // Layers that start at or after this time are left out of the checks below. Scenes of 4000 and
    // 6000 ms give 10000, so a layer starting at 10000 isn't opened.
    const uint64_t end = render::video_end_ms(req.scenes);

    for (size_t i = 0; i < req.scenes.size(); ++i) {
        const auto& scene = req.scenes[i];
        std::string origin = scene.origin.empty() ? fmt::format("Part {}", i + 1) : scene.origin;
        // A scene with a graphic card and no file gets no note, since the card gives it something
        // to show. A video file is only opened here; its header isn't read as a picture.
        if (scene.visual_path) {
            c.file(origin, "Picture", *scene.visual_path, scene.shows_picture() ? Holds::Picture : Holds::Anything);
        } else if (!scene.graphic) {
            c.note(origin, "No picture yet, so this part will be a dark frame");
        }
        for (const auto& board : scene.overlays) c.file(origin, "Video on the board", board.path);
        // The scene graph opens the marks and a used atmosphere clip of every
        // still-picture scene; a missing one must stop the render here rather
        // than inside the encoder.
        if (scene.shows_picture()) {
            for (const auto& mark : scene.marks) c.file(origin, "Mark", mark.path, picture_or_any(mark.path));
            if (scene.atmosphere && scene.atmosphere->loop_ms != 0)
                c.file(origin, "Atmosphere", scene.atmosphere->path);
        }
    }

    // A single recording takes the place of the separate clips: when it is set, their files aren't
    // checked.
    if (req.narration) {
        c.file("Voiceover", "Recording", req.narration->path);
    } else {
        for (const auto& clip : req.narration_clips) {
            if (text::is_blank(clip.path)) continue;
            std::string origin = clip.origin.empty() ? "Voice at " + time_origin(clip.start_ms) : clip.origin;
            c.file(std::move(origin), "Voice", clip.path);
        }
    }

    for (uint32_t n : req.silent_scenes) c.note(fmt::format("Scene {}", n), "No voice, so this scene will be silent");

    // Music at volume 0 needs no file, so a missing one doesn't stop the render.
    if (req.music && !text::is_blank(req.music->path) && req.music->volume > 0)
        c.file("Background music", "Music", req.music->path, Holds::Sound);

    for (const auto* o : render::active_overlays(req.overlays, end))
        c.file("Layer at " + time_origin(o->start_ms), "Layer", o->path, picture_or_any(o->path));
    for (const auto* a : render::audible_audio_clips(req.audio_clips, end))
        c.file("Sound layer at " + time_origin(a->start_ms), "Sound", a->path);
    for (const auto& pen : req.pen_clips)
        c.file("Doodle board at " + time_origin(pen.start_ms), "Drawing sound", pen.path);

    if (req.sfx && req.sfx->volume > 0 && !req.sfx->cues.empty()) {
        if (!sfx_library) {
            c.note("Sound effects", "The library is missing from this install, so cuts will have no sound");
        } else {
            // A set, so ten cues that use the same missing file give one note.
            std::set<std::string> missing;  // byte order
            // With an error code the test returns false instead of throwing, so a file whose state
            // can't be read counts as missing.
            std::error_code ec;
            for (const auto& cue : req.sfx->cues)
                if (!fs::is_regular_file(*sfx_library / cue.file, ec)) missing.insert(cue.file);
            for (const auto& f : missing)
                c.note("Sound effects", fmt::format("{} is missing, so its cuts will have no sound", f));
        }
    }
    return c.take();
}

Result<std::vector<RenderProblem>> run_preflight(const RenderRequest& req, Host& host) {
    auto library = sfx_library_path(host);
    // The lambda borrows req and library, which stay alive because the result is returned from
    // this call. Findings, fatal ones too, are a successful result; the caller has to look at each
    // one's fatal flag.
    return run_blocking([&]() -> Result<std::vector<RenderProblem>> { return check_request(req, library); });
}

}  // namespace lumarro
