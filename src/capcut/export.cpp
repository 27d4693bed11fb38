/*
 * Turns a render request into a CapCut draft folder and enters that draft in CapCut's project
 * list. export_capcut_draft leads: it settles the name and folder, has prepare_draft_media
 * measure, copy and rewrite the media paths, builds the content document from the outcome, then
 * writes the JSON files, the list entry and the captions. The order matters, because the content
 * is built from the rewritten paths and from probes keyed by those same paths. The draft id,
 * derived from the project id, lets a repeated export find its earlier folder and list entry.
 */
#include "capcut/export.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vips/vips8>

#include "capcut/installed.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "platform/atomic_file.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/vips.hpp"
#include "sfx/library.hpp"
#include "subtitles/srt.hpp"

namespace fs = std::filesystem;

namespace lumarro {

using capcut::Doc;
using capcut::MediaProbe;
using render::RenderRequest;

namespace {

constexpr const char* kLog = "lumarro_lib::commands::capcut";
constexpr std::string_view kAgencyConfig =
    R"({"marketing_info":{"marketing_type":"none"},"materials":[],"tab_name":""})";

// Every media path of a request that the export gathers and rewrites, in
// order: scene pictures, overlays, narration, narration clips, music, sound clips.
template <class F>
void for_each_media_path(RenderRequest& req, F&& f) {
    // The callback gets a reference to the stored string, so one walk serves both gathering and
    // rewriting. Absent optionals are skipped, but empty strings are passed on and the callback
    // has to cope with them.
    for (auto& s : req.scenes)
        if (s.visual_path) f(*s.visual_path);
    for (auto& o : req.overlays) f(o.path);
    if (req.narration) f(req.narration->path);
    for (auto& c : req.narration_clips) f(c.path);
    if (req.music) f(req.music->path);
    for (auto& c : req.audio_clips) f(c.path);
}

// Errors are not reported: a failed open or read gives an empty string and a small file gives
// fewer than n bytes, so the caller must check sizes before looking at fixed offsets. O_NONBLOCK
// keeps the open from waiting on a pipe that has no writer.
std::string read_head(const fs::path& file, size_t n) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string head(n, '\0');
    ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

// The pixel size of a PNG, JPEG, WebP, GIF or BMP file from its header;
// nothing for other files (which ffmpeg then measures).
std::optional<std::pair<uint32_t, uint32_t>> picture_size(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::string head = read_head(file, 64);
    bool bmp = head.starts_with("BM");
    // RIFF is also the container of WAV and AVI files, so the "WEBP" tag at offset 8 has to match
    // as well. The size test comes first because compare would throw on a head shorter than 8
    // bytes.
    bool known = head.starts_with("\x89PNG") || head.starts_with("\xFF\xD8\xFF") || head.starts_with("GIF8") ||
                 (head.starts_with("RIFF") && head.size() >= 12 && head.compare(8, 4, "WEBP") == 0);
    if (bmp) {
        auto declared = platform::bmp_declared_size(head);
        if (!declared || declared->width == 0 || declared->height == 0) return std::nullopt;
        return std::pair{static_cast<uint32_t>(declared->width), static_cast<uint32_t>(declared->height)};
    }
    // vips is started only once the header looks like a picture, so video and sound files go on to
    // ffmpeg without it.
    if (!known || !platform::ensure_vips()) return std::nullopt;
    try {
        // Opening reads the header and leaves the pixels undecoded until they are asked for, so
        // measuring a large picture stays cheap.
        auto img =
            vips::VImage::new_from_file(file.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return std::pair{static_cast<uint32_t>(img.width()), static_cast<uint32_t>(img.height())};
    } catch (const std::exception& e) {
        platform::vips_failure_text(e);
        return std::nullopt;
    }
}

// A plain file name: no folder part, not "." or "..".
bool plain_file_name(const std::string& name) {
    // The backslash is refused too because it separates folders on Windows, and a NUL byte because
    // it would cut the path short once it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Copies through a temporary file in the target's folder and a rename.
bool copy_into(const fs::path& source, const fs::path& target) {
    // The temporary file lies beside the target so that the rename stays within one file system
    // and swaps the file in one step. A copy that breaks off leaves an existing target as it was.
    fs::path temp = target;
    temp += ".part";
    std::error_code ec;
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

// The copy rule: the media folder's file of the same name, copied unless it
// already has the source's size; the source itself when nothing can be copied.
std::string draft_copy(const std::string& source, const fs::path& media_dir) {
    fs::path src(source);
    fs::path name = src.filename();
    if (name.empty() || name == "." || name == "..") return source;
    fs::path target = media_dir / name;
    std::error_code e1, e2;
    auto source_size = fs::file_size(src, e1);
    auto target_size = fs::file_size(target, e2);
    // This also covers a source that already lies in the media folder: source and target are then
    // one file with equal sizes, so it is never copied onto itself. A missing target sets e2 and
    // goes on to the copy.
    if (!e1 && !e2 && source_size == target_size) return path_text(target);
    if (e1) return source;
    return copy_into(src, target) ? path_text(target) : source;
}

// The drafts folder is taken as it is (CapCut's own place, which the user
// may keep behind a link); every folder the export writes into below it is
// reached without following links, so a link planted in place of a draft
// folder cannot send the export's files elsewhere.
constexpr std::string_view kDraftsFolder = "CapCut's drafts folder";

Status create_media_folder(const fs::path& draft_dir) {
    // The walk starts at the draft folder's parent and names the draft folder as its first step,
    // so the draft folder itself falls under the no-links rule and not just "media".
    auto media = real_dir_below(draft_dir.parent_path(), draft_dir.filename() / "media", kDraftsFolder,
                                "could not create the draft's media folder: {}");
    if (!media) return fail(media.error());
    return {};
}

// Writes the last frame (else the first) of a clip to `picture`.
bool extract_frame(Host& host, const std::string& clip, const fs::path& picture) {
    // The marker goes in front of the name because ffmpeg picks the picture format from the
    // extension, which must stay ".jpg".
    fs::path temp = picture.parent_path() / (".part-" + picture.filename().string());
    std::string out = path_text(temp);
    // The first try seeks to 0.2 seconds before the end. The second starts at the beginning, for
    // clips where that seek yields no picture.
    const std::vector<std::vector<std::string>> tries = {
        {"-y", "-sseof", "-0.2", "-i", clip, "-update", "1", "-frames:v", "1", out},
        {"-y", "-i", clip, "-update", "1", "-frames:v", "1", out},
    };
    for (const auto& args : tries) {
        auto run = run_ffmpeg(host, args);
        std::error_code ec;
        // ffmpeg can report success without having written a frame, so the file itself is checked
        // as well before it takes the final name.
        if (run && run->success && fs::is_regular_file(temp, ec)) {
            fs::rename(temp, picture, ec);
            if (!ec) return true;
        }
        fs::remove(temp, ec);
    }
    return false;
}

// The draft id recorded in a folder's meta information, if any.
std::optional<std::string> recorded_draft_id(const fs::path& folder) {
    // A missing or unreadable file, a document that is not an object and an id that is not a
    // string all give nothing, which free_draft_name treats as a folder without an owner.
    auto bytes = platform::read_file_bytes(folder / "draft_meta_info.json");
    if (!bytes) return std::nullopt;
    auto doc = capcut::parse_document(*bytes);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto id = doc->find("draft_id");
    if (id == doc->end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

}  // namespace

std::string free_draft_name(const fs::path& drafts_dir, const std::string& name, const std::string& draft_id) {
    // The loop ends at the first name whose folder records no id or records this draft's own id,
    // so a repeated export returns to its earlier folder. If "Trip" belongs to another id and
    // "Trip (2)" does not exist, the answer is "Trip (2)".
    for (int n = 1;; ++n) {
        std::string candidate = n == 1 ? name : fmt::format("{} ({})", name, n);
        auto owner = recorded_draft_id(drafts_dir / candidate);
        if (!owner || *owner == draft_id) return candidate;
    }
}

Result<CapCutExportRequest> read_json(const json::Value& v, json::Tag<CapCutExportRequest>) {
    CapCutExportRequest out;
    json::Record r(v, "CapCutExportRequest");
    r.required("request", out.request)
        .required("projectId", out.project_id)
        .required("name", out.name)
        .with_default("copyMedia", out.copy_media, false)
        .optional("subtitleScenes", out.subtitle_scenes);
    LUM_CHECK(r.finish());
    return out;
}

std::string clean_draft_name(std::string_view name) {
    std::string out;
    int32_t i = 0, n = static_cast<int32_t>(name.size());
    while (i < n) {
        int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past one whole character and sets c below zero for malformed UTF-8,
        // which then becomes "_" like other refused characters. The name " My: film! " comes out
        // as "My_ film_".
        U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), i, n, c);
        bool keep = false;
        if (c >= 0) {
            int8_t type = u_charType(c);
            keep = c == ' ' || c == '-' || c == '_' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                   type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        }
        if (keep)
            out.append(name.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        else
            out.push_back('_');
    }
    size_t b = out.find_first_not_of(' ');
    // Only a name that is empty or all spaces ends up empty here; the caller then supplies a name
    // of its own.
    if (b == std::string::npos) return {};
    size_t e = out.find_last_not_of(' ');
    return out.substr(b, e - b + 1);
}

void push_unique_path(std::vector<std::string>& list, const std::string& path) {
    // The linear search keeps the list in first-seen order, and a file used by several scenes is
    // measured and copied once.
    if (path.empty() || std::find(list.begin(), list.end(), path) != list.end()) return;
    list.push_back(path);
}

MediaProbe probe_from_ffmpeg_report(std::string_view text) {
    MediaProbe p;
    // A length of 0 stands for "not known". prepare_draft_media relies on this when it passes over
    // clips without a length.
    p.duration_ms = parse_ffmpeg_duration(text).value_or(0);
    p.has_audio = text.find("Audio:") != std::string_view::npos;
    auto read_u32 = [](std::string_view s) -> std::optional<uint32_t> {
        if (s.starts_with('+')) s.remove_prefix(1);
        // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the range
        // check can wait until after the loop.
        if (s.empty() || s.size() > 10) return std::nullopt;
        uint64_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (v > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(v);
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.find("Video:") == std::string_view::npos) continue;
        size_t a = 0;
        // Each "Video:" line is cut at commas and spaces, and the first piece of the form number x
        // number wins, so "1080x1920" gives 1080 by 1920. A codec tag such as "0x31637661)" fails
        // because its left side is 0 and its right side ends in a bracket. A line without a size
        // lets the search go on to the next one.
        while (a <= line.size()) {
            size_t b = line.find_first_of(", ", a);
            if (b == std::string_view::npos) b = line.size();
            std::string_view piece = trim_unicode(line.substr(a, b - a));
            a = b + 1;
            size_t x = piece.find('x');
            if (x == std::string_view::npos) continue;
            auto w = read_u32(piece.substr(0, x));
            auto h = read_u32(piece.substr(x + 1));
            if (w && h && *w > 0 && *h > 0) {
                p.width = *w;
                p.height = *h;
                return p;
            }
        }
    }
    return p;
}

MediaProbe probe_media(Host& host, const std::string& path) {
    // Pictures are given length 0 and no sound, which marks them as stills for the steps that
    // follow.
    if (auto size = picture_size(fs::path(path))) return MediaProbe{0, size->first, size->second, false};
    // ffmpeg exits with an error when it is given an input and no output, yet it has printed the
    // stream report by then. The exit status is therefore ignored and only a run that could not be
    // made gives an empty probe.
    auto run = probe_with_ffmpeg(host, {"-i", ffmpeg_local_path(path)});
    if (!run) return {};
    return probe_from_ffmpeg_report(run->stderr_text);
}

Result<PreparedMedia> prepare_draft_media(Host& host, RenderRequest req, bool copy_media, const fs::path& draft_dir) {
    PreparedMedia out;
    if (req.sfx) {
        if (auto library = sfx_library_path(host)) {
            for (const auto& cue : req.sfx->cues) {
                // A cue names a file of the library: a name with a folder part could reach outside it.
                if (!plain_file_name(cue.file)) continue;
                fs::path file = *library / cue.file;
                std::error_code ec;
                // A cue whose file is not in the library is left out of the map, and the export
                // goes on without it.
                if (fs::is_regular_file(file, ec)) out.sfx_files[cue.file] = path_text(file);
            }
        }
    }
    fs::path media_dir = draft_dir / "media";
    if (copy_media) LUM_CHECK(create_media_folder(draft_dir));

    // All paths are collected before any is changed, because the rewrite below looks them up by
    // their original text.
    std::vector<std::string> gathered;
    for_each_media_path(req, [&](std::string& p) { push_unique_path(gathered, p); });
    for (const auto& [name, path] : out.sfx_files) push_unique_path(gathered, path);

    std::map<std::string, std::string> moved;
    for (const auto& source : gathered) {
        // The source is measured before copying, but the probe is stored under the target path,
        // since that is the path the request will carry after the rewrite.
        MediaProbe probe = probe_media(host, source);
        std::string target = copy_media ? draft_copy(source, media_dir) : source;
        if (target != source) moved[source] = target;
        out.probes[target] = probe;
    }
    if (!moved.empty()) {
        auto rewrite = [&](std::string& p) {
            if (auto it = moved.find(p); it != moved.end()) p = it->second;
        };
        for_each_media_path(req, rewrite);
        for (auto& [name, path] : out.sfx_files) rewrite(path);
    }
    // The folder is needed even when nothing is copied, because the last-frame and black pictures
    // are written into it.
    LUM_CHECK(create_media_folder(draft_dir));

    for (const auto& scene : req.scenes) {
        if (!scene.hold_last || !scene.visual_path || scene.visual_path->empty()) continue;
        const std::string& clip = *scene.visual_path;
        // One picture per clip is enough, however many scenes hold its end. The key is the
        // rewritten clip path.
        if (out.last_frames.contains(clip)) continue;
        auto probe = out.probes.find(clip);
        if (probe == out.probes.end() || probe->second.duration_ms == 0) continue;
        // A still is needed only when the clip runs out before the scene does. With a 5000 ms clip
        // entered at 3000 ms, 2000 ms remain: a 2500 ms scene gets a picture, a 2000 ms one does
        // not. A start beyond the clip's end counts as 0 remaining instead of wrapping around.
        uint64_t remaining =
            probe->second.duration_ms > scene.source_in_ms ? probe->second.duration_ms - scene.source_in_ms : 0;
        if (remaining >= scene.duration_ms) continue;
        std::string stem = fs::path(clip).stem().string();
        if (stem.empty()) stem = "clip";
        fs::path picture = media_dir / (stem + ".lastframe.jpg");
        if (!extract_frame(host, clip, picture)) continue;
        auto size = picture_size(picture);
        std::string text = path_text(picture);
        // If the new picture cannot be measured, the request's frame size stands in for it.
        out.probes[text] = MediaProbe{0, size ? size->first : req.width, size ? size->second : req.height, false};
        out.last_frames[clip] = text;
    }

    bool needs_black = std::any_of(req.scenes.begin(), req.scenes.end(),
                                   [](const auto& s) { return !s.visual_path || s.visual_path->empty(); });
    if (needs_black && platform::ensure_vips()) {
        // Each side is held between 2 and 16 pixels, as plain black needs no detail. A 1080 by
        // 1920 request gives a 16 by 16 file, while the probe below still records 1080 by 1920, so
        // the picture is treated as filling the frame.
        int w = static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(req.width, 2), 16));
        int h = static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(req.height, 2), 16));
        try {
            auto img = vips::VImage::black(w, h, vips::VImage::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR);
            void* buf = nullptr;
            size_t len = 0;
            img.write_to_buffer(".png", &buf, &len);
            std::string bytes(static_cast<const char*>(buf), len);
            // The buffer was allocated by vips through GLib, so it is copied into a string and
            // released with g_free.
            g_free(buf);
            fs::path black = media_dir / "black.png";
            if (platform::replace_file(black, bytes)) {
                out.black_picture = path_text(black);
                out.probes[*out.black_picture] = MediaProbe{0, req.width, req.height, false};
            }
        } catch (const std::exception& e) {
            log::warn(kLog, "could not make the black picture: {}", platform::vips_failure_text(e));
        }
    }
    out.request = std::move(req);
    return out;
}

bool register_in_project_list(const fs::path& drafts_dir, const std::string& draft_dir,
                              const std::string& drafts_dir_text, const std::string& name, const std::string& draft_id,
                              uint64_t duration, std::vector<std::string>& notes) {
    fs::path list_path = drafts_dir / "root_meta_info.json";
    // Every way of failing inside this step comes back as one Status, so the code after it can
    // turn it into a single note. The list file is written only at the very end, after all checks
    // have passed.
    auto attempt = [&]() -> Status {
        Doc list;
        auto bytes = platform::read_file_bytes(list_path);
        if (!bytes && bytes.error() == std::errc::no_such_file_or_directory) {
            list = Doc::object();
            list["all_draft_store"] = Doc::array();
            list["draft_ids"] = Doc::array();
            list["root_path"] = drafts_dir_text;
        } else if (!bytes) {
            // Going on with a fresh list here would replace the user's whole project list.
            return fail(fmt::format("CapCut's project list could not be read: {}", bytes.error().message()));
        } else {
            // The backup is made from the raw bytes before parsing, so even a list that turns out
            // to be unreadable is kept. Its own failure does not stop the registration.
            fs::path backup = list_path;
            backup.replace_extension("json.bak");
            (void)platform::replace_file(backup, *bytes);
            auto parsed = capcut::parse_document(*bytes);
            if (!parsed) return fail(fmt::format("CapCut's project list could not be read: {}", parsed.error()));
            list = std::move(*parsed);
        }
        if (list.is_null()) list = Doc::object();
        if (!list.is_object() || !list.contains("all_draft_store") || !list["all_draft_store"].is_array())
            return fail("CapCut's project list is not in the expected shape");
        Doc entry = capcut::project_list_entry_json(draft_dir, drafts_dir_text, name, draft_id, duration);
        Doc& store = list["all_draft_store"];
        // An entry with the same draft id is replaced where it stands, so exporting again updates
        // the draft's place in the list instead of adding a second one.
        auto same = std::find_if(store.begin(), store.end(), [&](const Doc& e) {
            if (!e.is_object()) return false;
            auto id = e.find("draft_id");
            return id != e.end() && id->is_string() && id->get_ref<const std::string&>() == draft_id;
        });
        if (same != store.end())
            *same = std::move(entry);
        else
            store.push_back(std::move(entry));
        if (!list.contains("draft_ids")) {
            list["draft_ids"] = nullptr;
        } else if (Doc& ids = list["draft_ids"]; ids.is_array()) {
            bool present = std::any_of(ids.begin(), ids.end(), [&](const Doc& e) {
                return e.is_string() && e.get_ref<const std::string&>() == draft_id;
            });
            // The id is added only to an existing array and only once; a value of another type
            // stays as it was.
            if (!present) ids.push_back(draft_id);
        }
        return capcut::write_json_file(list_path, list);
    };
    auto done = attempt();
    if (done) return true;
    notes.push_back(
        fmt::format("The draft was written but could not be added to CapCut's project list ({}). "
                    "Close CapCut and export again.",
                    done.error()));
    return false;
}

Result<json::Out> export_capcut_draft(Host& host, CapCutExportRequest req) {
    auto drafts_dir = capcut::capcut_drafts_dir();
    if (!drafts_dir) return fail("CapCut does not seem to be installed \u2014 no drafts folder was found.");
    if (req.request.scenes.empty()) return fail("there is nothing to export yet");
    std::string name = clean_draft_name(req.name);
    if (name.empty()) name = "Lumarro project";
    // The id depends on the project alone, not on the name, so it stays the same from one export
    // to the next.
    std::string draft_id = "LU-" + req.project_id;
    // A folder that holds another draft (made in CapCut, or another project's
    // export under the same name) is left alone: the draft goes beside it.
    name = free_draft_name(*drafts_dir, name, draft_id);
    const fs::path draft_dir =
        LUM_TRY(real_dir_below(*drafts_dir, name, kDraftsFolder, "could not create the draft folder: {}"));
    PreparedMedia media = LUM_TRY(prepare_draft_media(host, std::move(req.request), req.copy_media, draft_dir));
    // This is read before the new content is written, because the most recently changed
    // draft_content.json below the drafts folder decides the identity.
    capcut::CapCutIdentity identity = capcut::capcut_identity(*drafts_dir);
    capcut::DraftContent content = capcut::build_draft_content(
        media.request, req.project_id, media.probes, media.sfx_files, media.last_frames, identity, media.black_picture);
    std::string folder_text = path_text(draft_dir);
    std::string drafts_text = path_text(*drafts_dir);

    // These two documents make up the draft, so a failed write ends the export before the project
    // list is touched. The config files and subfolders after them are optional, and their results
    // are dropped.
    LUM_CHECK(capcut::write_json_file(draft_dir / "draft_content.json", content.content));
    LUM_CHECK(capcut::write_json_file(
        draft_dir / "draft_meta_info.json",
        capcut::draft_meta_info_json(folder_text, drafts_text, name, draft_id, content.duration)));
    (void)platform::replace_file(draft_dir / "draft_biz_config.json", "");
    (void)platform::replace_file(draft_dir / "draft_agency_config.json", kAgencyConfig);
    for (const char* sub : {"Resources", "common_attachment", "matting", "smart_crop", "subdraft"})
        (void)real_dir_below(*drafts_dir, fs::path(name) / sub, kDraftsFolder, "{}");

    std::vector<std::string> notes = std::move(content.notes);
    // A failed registration does not fail the export: the draft is already on disk, and the caller
    // learns of it through "registered" and the added note.
    bool registered =
        register_in_project_list(*drafts_dir, folder_text, drafts_text, name, draft_id, content.duration, notes);

    // Only req.request was moved from earlier, so subtitle_scenes is still intact. Without it, the
    // captions come from the scenes that were exported.
    const auto& scenes = req.subtitle_scenes ? *req.subtitle_scenes : media.request.scenes;
    std::string srt = subtitles::build_srt(scenes);
    json::Out srt_path = nullptr;
    // With no caption text no file is written and "srtPath" stays null.
    if (!trim_unicode(srt).empty()) {
        fs::path file = draft_dir / (name + ".srt");
        auto written = platform::replace_file(file, srt);
        if (!written) return fail(fmt::format("could not write the captions: {}", written.error().code.message()));
        srt_path = path_text(file);
    }

    json::Out answer = json::Out::object();
    answer["folder"] = folder_text;
    answer["name"] = name;
    answer["registered"] = registered;
    answer["srtPath"] = srt_path;
    answer["notes"] = notes;
    return answer;
}

}  // namespace lumarro
