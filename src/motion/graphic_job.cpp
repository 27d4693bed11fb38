#include "motion/graphic_job.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "motion/frames.hpp"
#include "platform/atomic_file.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// Removes a job folder when the encoding ends, however it ends.
struct RemoveWhenDone {
    fs::path dir;
    ~RemoveWhenDone() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// An image-sequence pattern reads "%" as the start of the number: a literal
// "%" in the folder's path must be doubled.
std::string sequence_pattern(const fs::path& dir, std::string_view ext) {
    std::string text;
    for (char c : dir.string()) {
        text += c;
        if (c == '%') text += '%';
    }
    return fmt::format("{}/f_%05d.{}", text, ext);
}

}  // namespace

Status store_graphic_frame(const RawBody& body) {
    std::string job = LUM_TRY(motion::request_header(body.headers, "x-job"));
    std::string index_text = LUM_TRY(motion::request_header(body.headers, "x-index"));
    auto index = motion::parse_frame_index(index_text);
    if (!index) return fail("bad x-index header");
    if (*index >= motion::kMaxFrames)
        return fail(fmt::format("frame {} is past the {}-frame limit", *index, motion::kMaxFrames));
    auto ext = motion::frame_extension(body.bytes);
    if (!ext) return fail("frame is not a PNG or JPEG");
    fs::path dir = LUM_TRY(motion::graphics_job_dir(job));
    auto written = platform::replace_file(dir / motion::frame_file_name(*index, *ext), body.bytes);
    if (!written) return fail(fmt::format("failed to store frame: {}", written.error().code.message()));
    return {};
}

Result<std::string> store_graphic_sound(const RawBody& body) {
    std::string project = LUM_TRY(motion::request_header(body.headers, "x-project"));
    std::string media = LUM_TRY(motion::request_header(body.headers, "x-media"));
    std::vector<std::string> keep;
    if (auto k = motion::request_header(body.headers, "x-keep")) {
        std::string decoded = motion::percent_decode(*k);
        if (!decoded.empty()) keep.push_back(std::move(decoded));
    }
    if (!motion::looks_like_wav(body.bytes)) return fail("sound is not a WAV file");
    VisualFilePath target = LUM_TRY(visual_file_path(project, media, "wav"));
    auto guard = lock_scene_visuals(project, target.prefix);
    auto written = platform::replace_file(target.file, body.bytes);
    if (!written) return fail(fmt::format("failed to store the drawing sound: {}", written.error().code.message()));
    prune_scene_visuals(target.folder, target.prefix, target.file, keep);
    return path_text(target.file);
}

Result<VisualAsset> finish_graphic(const GraphicFinish& req) {
    fs::path dir = LUM_TRY(motion::graphics_job_dir(req.job));
    RemoveWhenDone cleanup{dir};

    std::error_code ec;
    std::string_view ext;
    if (fs::is_regular_file(dir / motion::frame_file_name(0, "png"), ec)) {
        ext = "png";
    } else if (fs::is_regular_file(dir / motion::frame_file_name(0, "jpg"), ec)) {
        ext = "jpg";
    } else {
        return fail("no frames were drawn");
    }
    VisualFilePath target = LUM_TRY(visual_file_path(req.project_id, req.scene_id, req.alpha ? "webm" : "mp4"));
    if (req.alpha && ext != "png") return fail("a clip with a transparent background needs PNG frames");

    auto args = motion::encode_args(req.fps, sequence_pattern(dir, ext), req.alpha, target.file.string());
    fs::path ffmpeg = LUM_TRY(ffmpeg_path());

    // The clip exists from the moment ffmpeg creates it until the older
    // visuals are pruned: another store for the same scene must not prune in
    // between, or each could remove the other's file.
    auto guard = lock_scene_visuals(req.project_id, target.prefix);
    auto run = platform::run_process(ffmpeg, args);
    if (!run) return fail(fmt::format("failed to start ffmpeg: {}", run.error()));
    if (!run->status.success() || !fs::is_regular_file(target.file, ec)) {
        // A half-written clip would otherwise sit among the scene's visuals.
        fs::remove(target.file, ec);
        return fail(fmt::format("ffmpeg could not encode the graphic: {}", motion::last_error_lines(run->err)));
    }
    prune_scene_visuals(target.folder, target.prefix, target.file, req.keep);

    VisualAsset asset;
    asset.kind = "video";
    asset.source = "graphic";
    asset.path = path_text(target.file);
    return asset;
}

}  // namespace lumarro
