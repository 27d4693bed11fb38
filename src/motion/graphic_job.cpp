#include "motion/graphic_job.hpp"

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/log.hpp"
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

// The item's older clips pruned (but those kept), and the new clip as the visual the page stores.
VisualAsset stored_clip(const VisualFilePath& target, const std::vector<std::string>& keep) {
    prune_scene_visuals(target.folder, target.prefix, target.file, keep);
    VisualAsset asset;
    asset.kind = "video";
    asset.source = "graphic";
    asset.path = path_text(target.file);
    return asset;
}

constexpr std::string_view kGraphicLog = "lumarro_lib::commands::graphic";

// How far ahead of the next frame the encoder takes a streamed frame may arrive.
// The page keeps only a few uploads in flight; this bounds the memory held
// for frames that wait for an earlier one.
constexpr uint32_t kMaxFramesAhead = 16;

// A job whose frames (raw pixels or encoded pictures) go straight into a
// running ffmpeg, in index order,
// while the page draws the next ones. The clip is written inside the job
// folder and moved among the project's visuals when the job is finished.
struct LiveJob {
    std::mutex m;
    std::condition_variable idle;   // no request is handing frames over
    std::condition_variable taken;  // the encoder took a frame, or the job failed
    motion::RawFormat format;
    fs::path dir;
    fs::path output;
    std::shared_ptr<platform::Process> ffmpeg;
    uint32_t next = 0;                      // the frame the encoder takes next
    std::map<uint32_t, std::string> ahead;  // frames that arrived before it
    bool writing = false;                   // a request is handing frames to ffmpeg
    std::optional<std::string> error;       // the first failure; it ends the job
};

std::mutex live_m;
std::map<std::string, std::shared_ptr<LiveJob>> live_jobs;  // by reduced job id

std::shared_ptr<LiveJob> take_live_job(const std::string& id) {
    std::lock_guard lock(live_m);
    auto it = live_jobs.find(id);
    if (it == live_jobs.end()) return nullptr;
    auto job = std::move(it->second);
    live_jobs.erase(it);
    return job;
}

// The live job of an id, started (ffmpeg reading standard input) by its first frame.
Result<std::shared_ptr<LiveJob>> live_job(const std::string& id, const motion::RawFormat& format) {
    std::lock_guard lock(live_m);
    if (auto it = live_jobs.find(id); it != live_jobs.end()) {
        if (it->second->format != format)
            return fail("a frame's size, rate, type or transparency differs from the first");
        return it->second;
    }
    auto job = std::make_shared<LiveJob>();
    job->format = format;
    job->dir = LUM_TRY(motion::graphics_job_dir(id));
    job->output = job->dir / (format.alpha ? "clip.webm" : "clip.mp4");
    fs::path ffmpeg = LUM_TRY(ffmpeg_path());
    platform::SpawnOptions options;
    options.pipe_stdin = true;
    auto started = platform::Process::start(ffmpeg, motion::stream_encode_args(format, job->output.string()), options);
    if (!started) return fail(fmt::format("failed to start ffmpeg: {}", started.error()));
    job->ffmpeg = std::move(*started);
    live_jobs[id] = job;
    return job;
}

// Queues a streamed frame and, unless another request is already doing it, hands
// ffmpeg every frame that is next in order. The request that hands a frame
// over answers once ffmpeg has taken it, which paces the page to the encoder.
Status store_raw_frame(const std::string& id, uint32_t index, const motion::RawFormat& format, std::string bytes,
                       std::chrono::milliseconds wait) {
    if (format.raw() && bytes.size() != format.frame_bytes())
        return fail(fmt::format("frame {} has {} bytes; {}x{} pixels need {}", index, bytes.size(), format.width,
                                format.height, format.frame_bytes()));
    auto job = LUM_TRY(live_job(id, format));
    std::unique_lock lock(job->m);
    if (job->error) return fail(*job->error);
    if (index < job->next || job->ahead.contains(index)) return fail(fmt::format("frame {} came twice", index));
    if (index - job->next >= kMaxFramesAhead)
        return fail(fmt::format("frame {} came too far ahead of frame {}", index, job->next));
    job->ahead.emplace(index, std::move(bytes));
    if (job->writing || job->ahead.begin()->first != job->next) {
        // Answered once the frame is taken, so the page never runs further ahead than its uploads in flight.
        bool taken = job->taken.wait_for(lock, wait, [&] { return job->error || job->next > index; });
        if (job->error) return fail(*job->error);
        if (!taken) {
            log::warn(kGraphicLog, "graphics job {}: frame {} never came within {:.1f} s while frame {} waited for it",
                      id, job->next, std::chrono::duration<double>(wait).count(), index);
            job->error = std::string(kFramesStalled);
            job->taken.notify_all();
            return fail(*job->error);
        }
        return {};
    }
    job->writing = true;
    for (auto it = job->ahead.find(job->next); it != job->ahead.end() && !job->error; it = job->ahead.find(job->next)) {
        std::string frame = std::move(it->second);
        job->ahead.erase(it);
        lock.unlock();
        auto written = job->ffmpeg->write_stdin(frame);
        lock.lock();
        if (!written) job->error = fmt::format("ffmpeg stopped taking frames: {}", written.error());
        ++job->next;
        job->taken.notify_all();
    }
    job->writing = false;
    job->idle.notify_all();
    job->taken.notify_all();
    if (job->error) return fail(*job->error);
    return {};
}

// Ends a live job's encoding and moves its clip among the project's visuals.
Result<VisualAsset> finish_live(const GraphicFinish& req, LiveJob& job) {
    std::unique_lock lock(job.m);
    job.idle.wait(lock, [&] { return !job.writing; });
    if (job.error) return fail(*job.error);
    if (!job.ahead.empty()) return fail(fmt::format("frame {} never came", job.next));
    if (req.alpha != job.format.alpha)
        return fail("the clip's transparency differs from the one its frames were encoded with");
    if (motion::clamp_fps(req.fps) != job.format.fps)
        return fail("the clip's frame rate differs from the one its frames were encoded with");
    job.ffmpeg->close_stdin();
    std::string err;
    auto status = job.ffmpeg->wait({{}, [&](std::string_view bytes) { err.append(bytes); }});
    std::error_code ec;
    if (!status.success() || !fs::is_regular_file(job.output, ec))
        return fail(fmt::format("ffmpeg could not encode the graphic: {}", motion::last_error_lines(err)));

    VisualFilePath target = LUM_TRY(visual_file_path(req.project_id, req.scene_id, req.alpha ? "webm" : "mp4"));
    auto guard = lock_scene_visuals(req.project_id, target.prefix);
    fs::rename(job.output, target.file, ec);
    if (ec) {
        // The job folder may lie on another file system than the project.
        ec.clear();
        fs::copy_file(job.output, target.file, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fs::remove(target.file, ec);
            return fail(fmt::format("failed to store the clip: {}", ec.message()));
        }
    }
    return stored_clip(target, req.keep);
}

}  // namespace

Status store_graphic_frame(const RawBody& body, std::chrono::milliseconds wait) {
    std::string job = LUM_TRY(motion::request_header(body.headers, "x-job"));
    std::string index_text = LUM_TRY(motion::request_header(body.headers, "x-index"));
    auto index = motion::parse_frame_index(index_text);
    if (!index) return fail("bad x-index header");
    if (*index >= motion::kMaxFrames)
        return fail(fmt::format("frame {} is past the {}-frame limit", *index, motion::kMaxFrames));
    if (auto raw = LUM_TRY(motion::raw_format(body.headers, body.bytes))) {
        if (raw->alpha && raw->picture == "jpg") return fail("a clip with a transparent background needs PNG frames");
        std::string id = motion::reduce_job_id(job);
        if (id.empty()) return fail("empty graphics job id");
        return store_raw_frame(id, *index, *raw, body.bytes, wait);
    }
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

void discard_graphic(std::string_view job) {
    if (auto live = take_live_job(motion::reduce_job_id(job))) {
        live->ffmpeg->terminate();
        std::unique_lock lock(live->m);
        // Frames still waiting for earlier ones are answered now.
        if (!live->error) live->error = "the clip was discarded";
        live->taken.notify_all();
        live->idle.wait(lock, [&] { return !live->writing; });
    }
}

Result<VisualAsset> finish_graphic(const GraphicFinish& req) {
    fs::path dir = LUM_TRY(motion::graphics_job_dir(req.job));
    RemoveWhenDone cleanup{dir};
    if (auto live = take_live_job(motion::reduce_job_id(req.job))) {
        auto asset = finish_live(req, *live);
        // A failed clip's ffmpeg is stopped with the job.
        if (!asset) live->ffmpeg->terminate();
        return asset;
    }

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
    return stored_clip(target, req.keep);
}

}  // namespace lumarro
