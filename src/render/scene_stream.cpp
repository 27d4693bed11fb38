#include "render/scene_stream.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "render/frame_fade.hpp"
#include "render/job.hpp"
#include "render/picture.hpp"
#include "render/runner.hpp"
#include "render/scene_graph.hpp"
#include "render/still_camera.hpp"
#include "render/still_decode.hpp"

namespace lumarro::render {

namespace fs = std::filesystem;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
// Decoded pictures kept for scenes that show them again.
constexpr size_t kKeptPictures = 4;

// Frame buffers used again instead of freed: frames are megabytes each and
// come and go many times a second, which would otherwise leave the heap
// holding far more than the frames in use.
class FramePool {
public:
    FramePool(uint64_t frame_bytes, size_t keep) : size_(frame_bytes), keep_(keep) {}
    // A buffer of a frame's capacity, holding whatever it held before.
    std::string get() {
        {
            std::lock_guard g(m_);
            if (!spare_.empty()) {
                std::string f = std::move(spare_.back());
                spare_.pop_back();
                return f;
            }
        }
        std::string f;
        f.reserve(size_);
        return f;
    }
    void put(std::string f) {
        std::lock_guard g(m_);
        if (spare_.size() < keep_) spare_.push_back(std::move(f));
    }

private:
    uint64_t size_;
    size_t keep_;
    std::mutex m_;
    std::vector<std::string> spare_;
};

// Cuts a byte stream into whole frames.
class FrameCutter {
public:
    FrameCutter(uint64_t frame_bytes, FramePool& pool) : size_(frame_bytes), pool_(pool), partial_(pool.get()) {
        partial_.clear();
    }
    ~FrameCutter() { pool_.put(std::move(partial_)); }
    FrameCutter(const FrameCutter&) = delete;
    FrameCutter& operator=(const FrameCutter&) = delete;
    template <class F>
    void feed(std::string_view bytes, F&& on_frame) {
        while (!bytes.empty()) {
            size_t n = std::min<size_t>(bytes.size(), size_ - partial_.size());
            partial_.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
            if (partial_.size() == size_) {
                on_frame(std::move(partial_));
                partial_ = pool_.get();
                partial_.clear();
            }
        }
    }

private:
    uint64_t size_;
    FramePool& pool_;
    std::string partial_;
};

// The frames of the scenes drawn so far, shared by the scene workers and the
// encoding loop.
struct Frames {
    struct Scene {
        std::deque<std::string> frames;
        uint64_t held = 0;  // bytes of its frames counted against the budget
        // A picture under a camera move: the decoded picture, from which the
        // frames run on for the next scene's fade are drawn when needed
        // rather than held.
        std::shared_ptr<const YuvPicture> picture;
        bool done = false;
        std::optional<std::string> error;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Scene> scenes;
    uint64_t held = 0;   // bytes of frames held for scenes after `current`
    size_t current = 0;  // the scene being encoded
    bool stop = false;   // the pass ends early
};

// One encoder process reading raw frames on its standard input, with its
// progress read on another thread.
class Encoder {
public:
    static Result<std::unique_ptr<Encoder>> start(Host& host, RenderState& state, gpu::VideoEncoder encoder,
                                                  std::vector<std::string> args, const StepProgress& step) {
        args.insert(args.begin(), {"-progress", "pipe:1", "-nostats"});
        auto child = LUM_TRY(RenderChild::start(host, state, encoder, std::move(args), true));
        std::unique_ptr<Encoder> e(new Encoder());
        e->child_ = std::move(child);
        e->step_ = step;
        e->reader_ = ProgressReader{&host, &e->step_};
        e->thread_ = std::thread([raw = e.get()] {
            platform::LineSplitter lines([raw](std::string_view line) { raw->reader_.line(line); });
            raw->status_ = raw->child_->wait([&](std::string_view bytes) { lines.feed(bytes); });
            lines.finish();
        });
        return e;
    }
    ~Encoder() {
        if (thread_.joinable()) {
            child_->process().terminate();
            thread_.join();
        }
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    Status write(std::string_view frame) {
        ++frames_;
        return child_->process().write_stdin(frame);
    }
    // Closes the input and waits for the encoder to finish the file.
    Status finish() {
        child_->process().close_stdin();
        thread_.join();
        return status_;
    }
    uint64_t frames() const { return frames_; }

private:
    Encoder() = default;
    std::unique_ptr<RenderChild> child_;
    StepProgress step_;
    ProgressReader reader_;
    std::thread thread_;
    Status status_;
    uint64_t frames_ = 0;
};

// The camera's view of frame `i` of a still scene's stream: the blended
// start's frames, then the move again from its start. The graph's camera
// filter counts its frames from 1, so the view of frame n is the move's at
// n + 1; drawn alike here, a scene looks the same whichever way it is drawn.
CameraView still_view(const StillCamera& camera, uint64_t i) {
    const uint64_t n = i < camera.head_frames ? i : i - camera.head_frames;
    return camera_view(camera.move, camera.last_frame, camera.fps, n + 1);
}

// Frames a scene runs on past its end, for the next scene's blended start.
struct Tail {
    std::vector<std::string> frames;  // held here, for a fade drawn by this program
    std::optional<fs::path> file;     // or written out, for a blend graph
    // Or, for a picture under a camera move faded here, drawn when the fade
    // needs them: the picture, the camera and the stream's frame they start at.
    std::shared_ptr<const YuvPicture> picture;
    const StillCamera* camera = nullptr;
    uint64_t first = 0;
    size_t count = 0;

    size_t size() const { return picture ? count : frames.size(); }
};

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// One pass over all scenes with one encoder setting.
class StreamPass {
public:
    StreamPass(Host& host, RenderState& state, const EncoderSetup& enc, const StreamPassInput& in,
               const StepProgress& step)
        : host_(host), state_(state), enc_(enc), in_(in), step_(step), frame_bytes_(raw_frame_bytes(enc)) {
        frames_.scenes.resize(in.scenes.size());
    }
    ~StreamPass() {
        {
            std::lock_guard g(frames_.m);
            frames_.stop = true;
        }
        frames_.cv.notify_all();
        for (auto& w : workers_) w.join();
    }
    StreamPass(const StreamPass&) = delete;
    StreamPass& operator=(const StreamPass&) = delete;

    Result<std::vector<uint64_t>> run() {
        const size_t n = in_.scenes.size();
        const size_t workers = std::clamp<size_t>(in_.workers, 1, std::max<size_t>(n, 1));
        for (size_t w = 0; w < workers; ++w) workers_.emplace_back([this] { draw_scenes(); });

        std::unique_ptr<Encoder> encoder;
        if (!in_.encoder_per_scene) {
            encoder = LUM_TRY(Encoder::start(host_, state_, enc_.encoder, in_.encoder(enc_, std::nullopt), step_));
        }
        // Lossless scene files are written by the CPU encoder whatever the setting.
        report_step_progress(step_, host_, 0.0, 0.0);
        std::vector<uint64_t> counts;
        Tail tail;  // the scene before's, for this scene's blended start
        uint64_t done_ms = 0, frames_before = 0;
        for (size_t k = 0; k < n; ++k) {
            const StreamScene& s = in_.scenes[k];
            {
                // The current scene's frames no longer count against the
                // budget of the scenes ahead.
                std::lock_guard g(frames_.m);
                frames_.current = k;
                frames_.held -= std::min(frames_.held, frames_.scenes[k].held);
                frames_.scenes[k].held = 0;
            }
            frames_.cv.notify_all();
            if (in_.encoder_per_scene) {
                StepProgress part = step_;
                part.from = step_.from + (step_.to - step_.from) * double(k) / double(n);
                part.to = step_.from + (step_.to - step_.from) * double(k + 1) / double(n);
                part.seconds = std::max(double(s.duration_ms) / 1000.0, 0.3);
                encoder = LUM_TRY(Encoder::start(host_, state_, gpu::VideoEncoder::Cpu, in_.encoder(enc_, k), part));
            }
            const uint64_t keep = kept_frames(s, done_ms, frames_before);
            const uint64_t start = encoder->frames();

            // The blended start, when the scene before left its tail.
            const uint64_t skip = s.plan.head_frames > 0 ? LUM_TRY(blended_start(k, tail, *encoder, keep)) : 0;
            drop(tail);

            for (uint64_t i = 0; i < s.main_frames; ++i) {
                auto f = LUM_TRY(take(k));
                if (!f) break;
                if (i >= skip && i < keep)
                    if (auto w = encoder->write(*f); !w) return fail(encoder_failure(*encoder).error());
                pool_.put(std::move(*f));
            }
            if (s.tail_frames > 0) tail = LUM_TRY(take_tail(k));
            LUM_CHECK(scene_finished(k));
            const uint64_t count = encoder->frames() - start;
            counts.push_back(count);
            frames_before += count;
            done_ms = saturating_add(done_ms, s.duration_ms);
            if (in_.encoder_per_scene) {
                LUM_CHECK(encoder->finish());
                encoder.reset();
            }
        }
        drop(tail);
        if (encoder) LUM_CHECK(encoder->finish());
        report_step_progress(step_, host_, 1.0, step_.seconds);
        return counts;
    }

private:
    // The frames of scene `s` the encoder takes, after `done_ms` of scenes
    // that gave it `frames_before` frames.
    uint64_t kept_frames(const StreamScene& s, uint64_t done_ms, uint64_t frames_before) const {
        const auto limit = scene_frame_limit(done_ms, s.duration_ms, enc_.fps, frames_before);
        return limit ? std::min(s.main_frames, *limit) : s.main_frames;
    }

    // A worker: draws the next scene not yet taken until none is left.
    void draw_scenes() {
        while (true) {
            size_t k = next_.fetch_add(1);
            if (k >= in_.scenes.size()) return;
            Status drawn = draw(k);
            std::lock_guard g(frames_.m);
            auto& scene = frames_.scenes[k];
            scene.done = true;
            if (!drawn) {
                scene.error = drawn.error();
                frames_.stop = true;
            }
            frames_.cv.notify_all();
            if (frames_.stop) return;
        }
    }

    Status draw(size_t k) {
        {
            std::lock_guard g(frames_.m);
            if (frames_.stop) return fail("stopped");
        }
        const StreamScene& s = in_.scenes[k];
        const uint64_t total = s.plan.head_frames + s.main_frames + s.tail_frames;
        if (s.plan.still) return draw_still(k, tail_drawn_later(k) ? total - s.tail_frames : total);
        auto child = LUM_TRY(
            RenderChild::start(host_, state_, gpu::VideoEncoder::Cpu, stream_command(s.plan, enc_, total), false));
        FrameCutter cutter(frame_bytes_, pool_);
        bool stopped = false;
        auto status = child->wait([&](std::string_view bytes) {
            if (stopped) return;
            cutter.feed(bytes, [&](std::string frame) {
                if (stopped) return;
                if (!deliver(k, std::move(frame))) {
                    child->process().terminate();
                    stopped = true;
                }
            });
        });
        if (stopped) return fail(state_.cancel.load() ? "cancelled" : "stopped");
        if (!status) return fail(fmt::format("{}: {}", s.origin, status.error()));
        return {};
    }

    // Whether scene k is a picture under a camera move whose frames run on
    // for a fade of the next scene drawn here: those frames are then drawn
    // from its picture when the fade needs them, not held in memory.
    bool tail_drawn_later(size_t k) const {
        return in_.scenes[k].plan.still && in_.scenes[k].tail_frames > 0 && k + 1 < in_.scenes.size() &&
               in_.scenes[k + 1].plan.blend_fade;
    }

    // A picture under a camera move: decoded and filled to the frame once,
    // then each of the stream's first `count` frames sampled from it here.
    Status draw_still(size_t k, uint64_t count) {
        const StillCamera& camera = *in_.scenes[k].plan.still;
        const auto held = LUM_TRY(decoded(k));
        if (tail_drawn_later(k)) {
            std::lock_guard g(frames_.m);
            frames_.scenes[k].picture = held;
        }
        for (uint64_t i = 0; i < count; ++i) {
            std::string frame = pool_.get();
            draw_camera_frame(*held, still_view(camera, i), frame);
            if (!deliver(k, std::move(frame))) return fail(state_.cancel.load() ? "cancelled" : "stopped");
        }
        return {};
    }

    // Whether a scene after k shows the picture that scene k shows.
    bool shown_later(size_t k) const {
        const std::string& path = in_.scenes[k].plan.still->picture;
        return std::any_of(in_.scenes.begin() + std::ptrdiff_t(k) + 1, in_.scenes.end(),
                           [&](const StreamScene& s) { return s.plan.still && s.plan.still->picture == path; });
    }

    // Scene k's picture filled to the frame. Pictures are opened one at a
    // time (decoding a large picture takes more memory than drawing from
    // it), and the last few that a later scene shows again are kept, so a
    // picture that several scenes show is decoded once; one that no later
    // scene shows is let go once drawn.
    Result<std::shared_ptr<const YuvPicture>> decoded(size_t k) {
        const StreamScene& s = in_.scenes[k];
        const std::string& path = s.plan.still->picture;
        const bool again = shown_later(k);
        std::lock_guard one_at_a_time(decoding_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->first != path) continue;
            auto found = *it;
            kept_.erase(it);
            if (again) kept_.push_back(found);
            return found.second;
        }
        auto picture = std::make_shared<YuvPicture>(YuvPicture{enc_.width, enc_.height, {}});
        // Decoded in this process when its decoders take the file (no ffmpeg
        // beside the encoder); any other file, or one they fail on, goes to
        // an ffmpeg child, which does not start after a cancel.
        if (auto in_process = decode_still(path, enc_.width, enc_.height, &state_.cancel)) {
            picture->bytes = std::move(in_process->bytes);
        } else {
            picture->bytes.reserve(frame_bytes_);
            auto child = LUM_TRY(RenderChild::start(host_, state_, gpu::VideoEncoder::Cpu,
                                                    still_decode_args(path, enc_.width, enc_.height), false));
            auto status = child->wait([&](std::string_view bytes) {
                picture->bytes.append(
                    bytes.substr(0, std::min<size_t>(bytes.size(), frame_bytes_ - picture->bytes.size())));
            });
            if (!status)
                return fail(state_.cancel.load() ? "cancelled" : fmt::format("{}: {}", s.origin, status.error()));
        }
        if (picture->bytes.size() != frame_bytes_)
            return fail(fmt::format("{}: the picture could not be read", s.origin));
        if (again) kept_.emplace_back(path, picture);
        if (kept_.size() > kKeptPictures) kept_.pop_front();
        return std::shared_ptr<const YuvPicture>(std::move(picture));
    }

    // Hands a drawn frame of scene k to the encoding loop, waiting while
    // the frames held for later fill the budget; false once the pass stops.
    bool deliver(size_t k, std::string frame) {
        std::unique_lock lk(frames_.m);
        // A scene ahead of the one being encoded waits while the frames held
        // for later fill the budget; the scene being encoded waits while the
        // encoder has a few of its frames.
        auto full = [&] {
            if (frames_.current == k) return frames_.scenes[k].frames.size() >= std::max<size_t>(in_.current_frames, 1);
            return frames_.held + frame_bytes_ > in_.buffer_bytes;
        };
        while (!frames_.stop && !state_.cancel.load() && full()) frames_.cv.wait_for(lk, kPoll);
        if (frames_.stop || state_.cancel.load()) {
            lk.unlock();
            pool_.put(std::move(frame));
            return false;
        }
        if (frames_.current != k) {
            frames_.held += frame_bytes_;
            frames_.scenes[k].held += frame_bytes_;
        }
        frames_.scenes[k].frames.push_back(std::move(frame));
        frames_.cv.notify_all();
        return true;
    }

    // Takes up to `count` frames of scene k, written one after another into
    // `file` when one is given; answers how many there were.
    Result<uint64_t> take_into(size_t k, uint64_t count, const std::optional<fs::path>& file) {
        std::ofstream out;
        if (file) out.open(*file, std::ios::binary | std::ios::trunc);
        uint64_t taken = 0;
        for (; taken < count; ++taken) {
            auto f = LUM_TRY(take(k));
            if (!f) break;
            if (file) out.write(f->data(), std::streamsize(f->size()));
            pool_.put(std::move(*f));
        }
        if (file) {
            out.close();
            if (!out) return fail(fmt::format("failed to write {}", file->filename().string()));
        }
        return taken;
    }

    // Scene k's frames after its own, kept for the next scene's blended
    // start: in memory when this program fades them in, else in a file for
    // the blend graph; none when the stream ended short of them.
    Result<Tail> take_tail(size_t k) {
        const StreamScene& s = in_.scenes[k];
        const uint64_t count = s.tail_frames;
        Tail tail;
        if (tail_drawn_later(k)) {
            std::unique_lock lk(frames_.m);
            auto& scene = frames_.scenes[k];
            while (!scene.picture && !scene.done && !state_.cancel.load()) frames_.cv.wait_for(lk, kPoll);
            tail.picture = std::move(scene.picture);
            tail.camera = &*s.plan.still;
            tail.first = s.plan.head_frames + s.main_frames;
            tail.count = tail.picture ? count : 0;
            return tail;
        }
        if (k + 1 < in_.scenes.size() && in_.scenes[k + 1].plan.blend_fade) {
            tail.frames = LUM_TRY(take_frames(k, count));
            if (tail.frames.size() != count) recycle(tail.frames);
            return tail;
        }
        const fs::path file = in_.work / fmt::format("tail_{:03}.yuv", k);
        if (LUM_TRY(take_into(k, count, file)) == count)
            tail.file = file;
        else
            remove_quietly(file);
        return tail;
    }

    void drop(Tail& tail) {
        recycle(tail.frames);
        if (tail.file) remove_quietly(*tail.file);
        tail = Tail{};
    }

    // Scene k's first frames, blended with the tail of the scene before when
    // there is one (else passed over); answers how many of the scene's own
    // frames the blend replaced.
    Result<uint64_t> blended_start(size_t k, const Tail& tail, Encoder& encoder, uint64_t keep) {
        const StreamScene& s = in_.scenes[k];
        if (tail.size() > 0) return fade(k, tail, encoder, keep);
        const bool blends = tail.file && s.plan.blend_graph;
        const fs::path head_file = in_.work / fmt::format("head_{:03}.yuv", k);
        const uint64_t head =
            LUM_TRY(take_into(k, s.plan.head_frames, blends ? std::optional(head_file) : std::nullopt));
        uint64_t skip = 0;
        if (blends && head == s.plan.head_frames) skip = LUM_TRY(blend(s, head_file, *tail.file, encoder, keep));
        remove_quietly(head_file);
        return skip;
    }

    // Up to `count` frames of scene k.
    Result<std::vector<std::string>> take_frames(size_t k, uint64_t count) {
        std::vector<std::string> taken;
        while (taken.size() < count) {
            auto f = LUM_TRY(take(k));
            if (!f) break;
            taken.push_back(std::move(*f));
        }
        return taken;
    }

    void recycle(std::vector<std::string>& frames) {
        for (auto& f : frames) pool_.put(std::move(f));
        frames.clear();
    }

    // Fades the tail of the scene before into the head of scene k, a frame
    // at a time; answers how many of the scene's first frames the fade
    // replaced. The rest of the head is passed over.
    Result<uint64_t> fade(size_t k, const Tail& tail, Encoder& encoder, uint64_t keep) {
        const SegmentPlan& plan = in_.scenes[k].plan;
        const uint64_t frames = std::min(plan.blend_frames, keep);
        std::string mixed = pool_.get();
        std::string drawn = tail.picture ? pool_.get() : std::string();
        uint64_t written = 0;
        for (uint64_t i = 0; i < plan.head_frames; ++i) {
            auto head = LUM_TRY(take(k));
            if (!head) break;
            Status put;
            if (i < frames && i < tail.size()) {
                if (tail.picture) draw_camera_frame(*tail.picture, still_view(*tail.camera, tail.first + i), drawn);
                const std::string& before = tail.picture ? drawn : tail.frames[i];
                fade_frame(before, *head, fade_progress(i, enc_.fps, *plan.blend_fade), mixed);
                put = encoder.write(mixed);
            } else if (i < frames) {
                put = encoder.write(*head);
            }
            pool_.put(std::move(*head));
            if (!put) {
                pool_.put(std::move(mixed));
                if (tail.picture) pool_.put(std::move(drawn));
                return fail(encoder_failure(encoder).error());
            }
            if (i < frames) ++written;
        }
        pool_.put(std::move(mixed));
        if (tail.picture) pool_.put(std::move(drawn));
        return written;
    }

    // The next frame of scene k, none once its stream has ended.
    Result<std::optional<std::string>> take(size_t k) {
        std::unique_lock lk(frames_.m);
        auto& scene = frames_.scenes[k];
        while (scene.frames.empty() && !scene.done && !state_.cancel.load()) frames_.cv.wait_for(lk, kPoll);
        if (state_.cancel.load()) return fail("cancelled");
        if (scene.frames.empty()) {
            if (scene.error) return fail(*scene.error);
            return std::optional<std::string>();
        }
        std::string f = std::move(scene.frames.front());
        scene.frames.pop_front();
        frames_.cv.notify_all();
        return std::optional<std::string>(std::move(f));
    }

    // Waits for scene k's process to end; its error, if it failed.
    Status scene_finished(size_t k) {
        std::unique_lock lk(frames_.m);
        auto& scene = frames_.scenes[k];
        while (!scene.done && !state_.cancel.load()) {
            // Frames beyond those asked for are dropped.
            scene.frames.clear();
            frames_.cv.wait_for(lk, kPoll);
        }
        if (state_.cancel.load()) return fail("cancelled");
        scene.frames.clear();
        if (scene.error) return fail(*scene.error);
        return {};
    }

    // Blends the tail of the scene before into this scene's head; answers
    // how many of the scene's first frames the blend replaced (none when it
    // failed: the scenes then meet in a cut).
    Result<uint64_t> blend(const StreamScene& s, const fs::path& head, const fs::path& tail, Encoder& encoder,
                           uint64_t keep) {
        std::vector<std::string> args = raw_input_args(enc_);
        args.insert(args.end(), {"-i", head.string()});
        for (auto& a : raw_input_args(enc_)) args.push_back(a);
        args.insert(args.end(), {"-i", tail.string()});
        args.insert(args.end(), s.plan.blend_inputs.begin(), s.plan.blend_inputs.end());
        const uint64_t frames = std::min(s.plan.blend_frames, keep);
        args.insert(args.end(),
                    {"-filter_complex", fmt::format("{},format=yuv420p[vout]", *s.plan.blend_graph), "-map", "[vout]",
                     "-an", "-frames:v", fmt::format("{}", frames), "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"});
        auto child = RenderChild::start(host_, state_, gpu::VideoEncoder::Cpu, std::move(args), false);
        if (!child) {
            LUM_CHECK(check_cancelled(state_));
            std::cerr << fmt::format("[render] {}: the transition could not be drawn ({}); it cuts hard\n", s.origin,
                                     child.error());
            return 0;
        }
        FrameCutter cutter(frame_bytes_, pool_);
        uint64_t written = 0;
        bool broken = false;
        auto status = (*child)->wait([&](std::string_view bytes) {
            cutter.feed(bytes, [&](std::string frame) {
                if (!broken && written < frames) {
                    if (encoder.write(frame))
                        ++written;
                    else
                        broken = true;
                }
                pool_.put(std::move(frame));
            });
        });
        LUM_CHECK(check_cancelled(state_));
        if (broken) return fail(encoder_failure(encoder).error());
        if (!status)
            std::cerr << fmt::format("[render] {}: the transition could not be drawn ({}); it cuts hard\n", s.origin,
                                     status.error());
        return written;
    }

    Status encoder_failure(Encoder& encoder) {
        auto finished = encoder.finish();
        if (!finished) return finished;
        return fail("the encoder stopped reading frames");
    }

    Host& host_;
    RenderState& state_;
    EncoderSetup enc_;
    const StreamPassInput& in_;
    StepProgress step_;
    uint64_t frame_bytes_;
    FramePool pool_{frame_bytes_, size_t(in_.buffer_bytes / std::max<uint64_t>(frame_bytes_, 1)) + in_.current_frames +
                                      2 * std::max<size_t>(in_.workers, 1) + 2};
    Frames frames_;
    std::atomic<size_t> next_{0};
    std::mutex decoding_;                                                         // held while a picture is decoded
    std::deque<std::pair<std::string, std::shared_ptr<const YuvPicture>>> kept_;  // the latest last
    std::vector<std::thread> workers_;
};

}  // namespace

size_t scene_workers(const EncoderSetup& enc) {
    const size_t cores = std::max<unsigned>(std::thread::hardware_concurrency(), 1);
    // A graph drawing full-HD frames or larger holds some 120 MB, next to an
    // encoder of 600 MB: two keep the whole render near 1 GB.
    const size_t most = uint64_t(enc.width) * enc.height >= 1920ull * 1080 ? 2 : 3;
    return std::clamp<size_t>(cores / 2, 1, most);
}

Result<std::vector<uint64_t>> stream_scenes(Host& host, RenderState& state, EncoderSetup& enc,
                                            const StreamPassInput& in) {
    std::vector<uint64_t> counts;
    LUM_TRY(with_cpu_fallback(host, state, enc, in.step, [&](const EncoderSetup& e, const StepProgress& step) {
        StreamPass pass(host, state, e, in, step);
        auto result = pass.run();
        if (!result) return Result<uint64_t>(fail(result.error()));
        counts = std::move(*result);
        return Result<uint64_t>(uint64_t(counts.size()));
    }));
    return counts;
}

}  // namespace lumarro::render
