#include "render/job.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <tuple>

#include "ass/captions.hpp"
#include "ass/text.hpp"
#include "core/ascii.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "encoders/choice.hpp"
#include "fonts/font_scan.hpp"
#include "library/paths.hpp"
#include "platform/ffmpeg.hpp"
#include "render/audio_mix.hpp"
#include "render/filters.hpp"
#include "render/layers.hpp"
#include "render/loudness.hpp"
#include "render/picture.hpp"
#include "render/preflight.hpp"
#include "render/progress.hpp"
#include "render/runner.hpp"
#include "render/scene_graph.hpp"
#include "render/scene_stream.hpp"
#include "render/sfx_track.hpp"
#include "sfx/library.hpp"

namespace lumarro::render {

namespace fs = std::filesystem;

namespace {

// The final mix writes here first; only a complete file is renamed over the output.
fs::path part_path(const std::string& out) { return fs::path(out + ".part"); }

// The output must be a file of this computer that a video may replace: an
// absolute path in an existing folder, naming a regular file or nothing yet.
// Anything else (a web address, a device such as /dev/null, a folder) would
// make ffmpeg send or write the video somewhere the user did not choose.
Status check_output_path(const std::string& out) {
    fs::path path(out);
    if (out.empty() || !path.is_absolute())
        return fail(fmt::format("The video can't be saved at \"{}\": choose a full path on this computer.", out));
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return fail(fmt::format("The video can't be saved over \"{}\": it is not a regular file.", out));
    if (S_ISLNK(st.st_mode)) {
        // A link is replaced, never written through; it must not stand for
        // something other than a file all the same.
        struct stat target{};
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
            return fail(fmt::format("The video can't be saved over \"{}\": it is not a regular file.", out));
    }
    std::error_code ec;
    if (!fs::is_directory(path.parent_path(), ec))
        return fail(fmt::format("The folder to save the video in does not exist: {}", path.parent_path().string()));
    return {};
}

// Creates "<out>.part" as a new empty file of ours, removing a leftover of an
// earlier run first (a link there is removed, never followed).
Status create_part_file(const fs::path& part) {
    if (::unlink(part.c_str()) != 0 && errno != ENOENT)
        return fail(fmt::format("failed to write output: {}", std::strerror(errno)));
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(fmt::format("failed to write output: {}", std::strerror(errno)));
    ::close(fd);
    return {};
}

// Folds one sound category into intermediate WAV files until it is small
// enough for the final mix.
Result<std::vector<MixInput>> premix_inputs(Host& host, RenderState& state, std::vector<MixInput> list,
                                            const fs::path& work, std::string_view label, const StepProgress& base,
                                            size_t category, size_t categories) {
    for (uint64_t pass = 0;; ++pass) {
        if (list.size() < 17 && mix_input_estimate(list) <= 6000) return list;
        auto groups = fold_groups(std::move(list));
        list.clear();
        for (size_t g = 0; g < groups.size(); ++g) {
            LUM_CHECK(check_cancelled(state));
            const auto& group = groups[g];
            fs::path out = work / fold_file_name(label, pass, g);
            StepProgress step = base;
            std::tie(step.from, step.to) =
                fold_step_range({base.from, base.to}, category, categories, pass, g, groups.size());
            step.counter = std::make_pair(uint64_t(g + 1), uint64_t(groups.size()));
            step.seconds = std::max(group.end ? double(*group.end - group.start) / 1000.0 : 1.0, 0.5);
            LUM_TRY(
                run_render_ffmpeg(host, state, gpu::VideoEncoder::Cpu, fold_group_command(group, out.string()), &step));
            MixInput folded;
            folded.path = out.string();
            folded.start_ms = group.start;
            folded.end = group.end;
            list.push_back(std::move(folded));
        }
    }
}

}  // namespace

ProgressPlan progress_plan(bool picture_pass, bool sound_effects) {
    const double weights[5] = {1.0, 0.03, picture_pass ? 0.6 : 0.0, sound_effects ? 0.02 : 0.0, 0.1};
    double total = 0;
    for (double w : weights) total += w;
    std::pair<double, double> ranges[5];
    double at = 0.01;
    for (int i = 0; i < 5; ++i) {
        double next = i == 4 ? 1.0 : at + 0.99 * weights[i] / total;
        ranges[i] = {at, next};
        at = next;
    }
    return {ranges[0], ranges[1], ranges[2], ranges[3], ranges[4]};
}

std::vector<HandlePlanEntry> handle_plan(const std::vector<RenderScene>& scenes) {
    std::vector<HandlePlanEntry> plan(scenes.size());
    for (size_t i = 1; i < scenes.size(); ++i) {
        const auto& t = scenes[i].transition;
        if (!t || !is_handle_transition(t->kind)) continue;
        double d = double(t->duration_ms) / 1000.0;
        double limit = std::min(double(scenes[i].duration_ms) / 2000.0, double(scenes[i - 1].duration_ms) / 1000.0);
        if (is_clip_transition(t->kind)) {
            plan[i].seconds = d;
            plan[i].needed = d >= 0.2 && d <= limit;
        } else {
            plan[i].seconds = std::min(d, limit);
            plan[i].needed = plan[i].seconds >= 0.12;
        }
    }
    return plan;
}

uint64_t segment_frame_count(uint64_t duration_ms, uint32_t fps, uint64_t reported) {
    double f = std::ceil(std::max(double(duration_ms) / 1000.0, 0.3) * fps - 0.000001);
    uint64_t frames = f >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(std::max(f, 1.0));
    if (reported != 0) {
        uint64_t diff = reported > frames ? reported - frames : frames - reported;
        if (diff < 3) frames = reported;
    }
    return frames;
}

std::optional<uint64_t> scene_frame_limit(uint64_t done_ms, uint64_t duration_ms, uint32_t fps,
                                          uint64_t frames_before) {
    if (duration_ms < 300) return std::nullopt;
    double end = std::round(double(saturating_add(done_ms, duration_ms)) * double(fps) / 1000.0);
    uint64_t end_frame = end >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(end);
    return end_frame > frames_before ? std::max<uint64_t>(end_frame - frames_before, 1) : 1;
}

std::pair<double, double> fold_step_range(std::pair<double, double> range, size_t category, size_t categories,
                                          uint64_t pass, size_t group, size_t groups) {
    double share = (range.second - range.first) / double(std::max<size_t>(categories, 1));
    double c0 = range.first + share * double(category), c1 = c0 + share;
    if (pass > 0 || groups == 0) return {c1, c1};
    return {c0 + share * double(group) / double(groups), c0 + share * double(group + 1) / double(groups)};
}

double caption_px(uint32_t size, uint32_t width, uint32_t height) {
    return width < height ? double(size) * height / 1920.0 : double(size) * height / 1080.0;
}

std::string x264_preset(uint32_t width) { return width < 721 ? "veryfast" : "fast"; }

std::optional<std::string> encoder_device(gpu::VideoEncoder encoder, const std::vector<gpu::GpuInfo>& gpus) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> vendors{
        {{"nvenc", "nvidia"}, {"qsv", "intel"}, {"amf", "amd"}, {"videotoolbox", "apple"}}};
    for (auto [family, vendor] : vendors) {
        if (gpu::encoder_family(encoder) != family) continue;
        for (const auto& g : gpus)
            if (g.vendor == vendor) return g.name;
    }
    return std::nullopt;
}

std::optional<fs::path> font_path_for_family(Host& host, std::string_view family) {
    auto fonts = scan_fonts(host);
    if (!fonts) return std::nullopt;
    std::string wanted = ascii_lower(std::string(text::trim(family)));
    for (const auto& f : *fonts)
        if (ascii_lower(f.family) == wanted) return fs::path(f.path);
    return std::nullopt;
}

std::string fatal_problems_message(const std::vector<FatalProblem>& fatal) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("Nothing was rendered: {} file{} this video needs can't be used.", fatal.size(),
                                fatal.size() == 1 ? "" : "s"));
    for (size_t i = 0; i < fatal.size() && i < 5; ++i)
        lines.push_back(fmt::format("{} — {} ({})", fatal[i].origin, fatal[i].problem, fatal[i].path));
    if (fatal.size() >= 6) lines.push_back(fmt::format("…and {} more.", fatal.size() - 5));
    return join(lines, "\n");
}

namespace {

// What the whole job works from: the work folder, the encoder settings and
// the values every later step derives from the request.
struct JobPlan {
    fs::path work;
    EncoderSetup enc;
    std::optional<fs::path> font_file;
    double px = 0;
    uint64_t video_ms = 0;
    bool captions_on = false;
    bool music_on = false;
    std::vector<const OverlaySpec*> overlays_active;
    std::vector<const AudioClipSpec*> clips_audible;
    std::vector<const GraphicLayerSpec*> graphics_active;
    std::optional<std::string> finish;
    bool layers_on = false;
    bool chunked = false;  // so many layers that they are drawn in chunks, after the scenes
    LayerContext layer_context;
    std::optional<fs::path> captions_script;
    bool sfx_on = false;
    ProgressPlan progress;
    double total_seconds = 0.1;
    LookSpec look;
    std::string card_font;
};

// The encoded scenes: the picture file, or (when layers are drawn in
// chunks) the lossless scene files, with the frames each scene holds.
struct ScenePass {
    std::string picture;
    std::vector<std::string> segments;
    std::vector<uint64_t> frames;
};

// The inputs of the final mix, and whether long lists were folded first (the
// mix then reports over the rest of the sound's progress).
struct SoundPass {
    AudioMixInputs mix;
    bool folded = false;
};

// Phase "prepare": checks the request and its files, prepares the work folder
// and chooses the encoder.
Result<JobPlan> plan_job(Host& host, const RenderRequest& req) {
    if (req.scenes.empty()) return fail("no scenes to render");
    // The look's chains go into the filter graphs as they are: refuse any that
    // could reach beyond the picture they grade.
    if (req.look) {
        if (req.look->grade) LUM_CHECK(check_look_chain(*req.look->grade));
        if (req.look->finish) LUM_CHECK(check_look_chain(*req.look->finish));
    }
    LUM_CHECK(check_output_path(req.out_path));

    emit_render_progress(host, "prepare", 0, "Checking your files…", "");
    auto problems = LUM_TRY(run_preflight(req, host));
    std::vector<FatalProblem> fatal;
    for (const auto& p : problems)
        if (p.fatal) fatal.push_back({p.origin, p.problem, p.path});
    if (!fatal.empty()) return fail(fatal_problems_message(fatal));

    // The work folder is in the private workspace (made private and checked
    // before anything in it is removed).
    auto work_dir = workspace_dir("segments");
    if (work_dir) {
        std::error_code ec;
        fs::remove_all(*work_dir, ec);
        work_dir = workspace_dir("segments");
    }
    if (!work_dir) return fail(fmt::format("failed to create segments dir: {}", work_dir.error()));

    JobPlan p;
    p.work = *work_dir;
    p.enc.fps = std::max<uint32_t>(req.fps, 1);
    p.enc.width = req.width;
    p.enc.height = req.height;
    p.enc.preset = x264_preset(req.width);
    emit_render_progress(host, "prepare", 0, "Preparing the encoder…", "");
    auto choice = gpu::choose_encoder(gpu::system_encoder_machine(host), false);
    p.enc.encoder = choice.encoder;
    emit_encoder_event(host, p.enc.encoder, encoder_device(p.enc.encoder, choice.status.gpus));

    p.font_file = font_path_for_family(host, req.caption.font);
    p.px = caption_px(req.caption.size, req.width, req.height);
    p.video_ms = video_end_ms(req.scenes);
    p.captions_on = req.caption.enabled &&
                    std::any_of(req.scenes.begin(), req.scenes.end(), [](const auto& s) { return !s.words.empty(); });
    p.music_on = req.music && !text::is_blank(req.music->path) && req.music->volume > 0;
    p.overlays_active = active_overlays(req.overlays, p.video_ms);
    p.clips_audible = audible_audio_clips(req.audio_clips, p.video_ms);
    for (const auto& g : req.graphics)
        if (g.start_ms < p.video_ms && g.duration_ms != 0) p.graphics_active.push_back(&g);
    if (req.look && req.look->finish && !text::is_blank(*req.look->finish)) p.finish = req.look->finish;
    p.layers_on = !p.overlays_active.empty() || !p.graphics_active.empty();
    p.sfx_on = req.sfx && req.sfx->volume > 0 && !req.sfx->cues.empty();
    p.chunked = p.layers_on && (p.overlays_active.size() >= 25 || p.graphics_active.size() >= 121);
    p.layer_context.font_file = p.font_file ? p.font_file->string() : "";
    p.layer_context.font_size = p.px;
    p.layer_context.default_colour = req.caption.color;
    p.layer_context.video_end = double(p.video_ms) / 1000.0;
    p.layer_context.width = req.width;
    p.layer_context.height = req.height;
    p.progress = progress_plan(p.chunked, p.sfx_on);
    p.total_seconds = std::max(double(p.video_ms) / 1000.0, 0.1);
    p.look = req.look.value_or(LookSpec{});
    p.card_font = p.font_file ? p.font_file->string() : "";
    return p;
}

// The scenes as the single encoder is fed them: each scene's graph with the
// frames it runs on for the next scene's cross transition and the blend of
// the one that enters it.
}  // namespace

std::vector<StreamScene> stream_scene_plans(Host& host, const std::vector<RenderScene>& scenes,
                                            const SceneGraphInput& common) {
    std::vector<StreamScene> out;
    const size_t n = scenes.size();
    const uint32_t fps = std::max<uint32_t>(common.enc.fps, 1);
    const auto handles = handle_plan(scenes);
    for (size_t i = 0; i < n; ++i) {
        const auto& scene = scenes[i];
        SceneGraphInput in = common;
        in.scene = &scene;
        if (i + 1 < n && handles[i + 1].needed) in.outgoing_tail = handles[i + 1].seconds + 2.0 / fps;
        if (i > 0 && handles[i].needed) in.incoming_blend = handles[i].seconds;
        if (wants_held_length(scene)) {
            if (auto ms = audio_length_ms(host, *scene.visual_path)) in.held_video_ms = *ms;
        }
        StreamScene s;
        s.plan = scene_segment_plan(in);
        s.main_frames = segment_frame_count(scene.duration_ms, fps, 0);
        if (in.outgoing_tail)
            s.tail_frames = static_cast<uint64_t>(std::max(std::ceil(*in.outgoing_tail * fps - 1e-6), 1.0));
        s.duration_ms = scene.duration_ms;
        s.origin = scene.origin;
        out.push_back(std::move(s));
    }
    return out;
}

namespace {

// Phase "scenes": every scene drawn and encoded once, several at a time, in
// order into one encoder that also draws the layers, the colour finish and
// the captions ("picture.mp4"). With so many layers that they are drawn in
// chunks, the scenes go into lossless files of their own instead
// ("seg_NNN.mkv"), which the layer pass then encodes.
Result<ScenePass> scene_pass(Host& host, const RenderRequest& req, RenderState& state, JobPlan& p) {
    LUM_CHECK(check_cancelled(state));
    if (p.captions_on) {
        auto target = LUM_TRY(workspace_temp_path("captions.ass"));
        p.captions_script = fs::path(LUM_TRY(ass::write_ass_captions(target, req, p.font_file)));
    }
    std::optional<std::string> captions;
    if (p.captions_script) captions = captions_filter(host, *p.captions_script);

    ScenePass out;
    out.picture = (p.work / "picture.mp4").string();
    StreamPassInput in;
    SceneGraphInput common;
    common.enc = p.enc;
    common.highlight_colour = req.caption.highlight_color;
    common.look = p.look;
    common.card_font = p.card_font;
    common.card_size = p.px;
    in.scenes = stream_scene_plans(host, req.scenes, common);
    in.work = p.work;
    in.workers = scene_workers(p.enc);
    // Frames waiting for their turn: about 96 MB (31 at 1080p) while scene
    // graphs draw, which start slowly and run at an uneven pace; one for the
    // scene ahead and one for the scene being encoded when every scene is
    // drawn here, which draws a frame in a fraction of the time the encoder
    // takes for it (the next scene's picture is decoded while the scene
    // before is encoded, so its first frames are ready).
    const bool all_drawn_here =
        std::all_of(in.scenes.begin(), in.scenes.end(), [](const StreamScene& s) { return s.plan.still.has_value(); });
    in.buffer_bytes =
        all_drawn_here ? raw_frame_bytes(p.enc) : std::max<uint64_t>(96ull << 20, 4 * raw_frame_bytes(p.enc));
    in.current_frames = all_drawn_here ? 1 : 2;
    in.encoder_per_scene = p.chunked;
    const double total = p.total_seconds;
    in.encoder = [&](const EncoderSetup& e, std::optional<size_t> scene) {
        std::vector<std::string> raw = raw_input_args(e);
        raw.insert(raw.end(), {"-i", "pipe:0"});
        if (scene) {
            std::vector<std::string> args{"-y"};
            args.insert(args.end(), raw.begin(), raw.end());
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p",
                                     "-an", (p.work / fmt::format("seg_{:03}.mkv", *scene)).string()});
            return args;
        }
        if (p.layers_on) {
            LayerPass pass;
            pass.base_inputs = raw;
            pass.overlays = p.overlays_active;
            pass.graphics = p.graphics_active;
            pass.pass_start = 0;
            pass.pass_end = total;
            pass.extra_filter = p.finish;
            pass.final_chain = captions;
            return layer_command_duration(build_layer_graph(pass, p.layer_context), e, total, out.picture);
        }
        std::vector<std::string> args{"-y"};
        args.insert(args.end(), raw.begin(), raw.end());
        auto graph = picture_pass_graph(p.finish, captions);
        if (graph || gpu::encoder_is_vaapi(e.encoder))
            args.insert(args.end(), {"-vf", with_hw_upload(e.encoder, graph.value_or("null"))});
        for (auto& a : gpu::encoder_args(e.encoder, e.width, e.height, e.fps, e.preset)) args.push_back(a);
        args.insert(args.end(), {"-an", out.picture});
        return args;
    };
    in.step = step_progress(p.progress.scenes.first, p.progress.scenes.second, "scenes",
                            fmt::format("Rendering scenes · {}", gpu::encoder_label(p.enc.encoder)), total);
    out.frames = LUM_TRY(stream_scenes(host, state, p.enc, in));
    if (p.chunked)
        for (size_t i = 0; i < out.frames.size(); ++i)
            out.segments.push_back((p.work / fmt::format("seg_{:03}.mkv", i)).string());
    LUM_CHECK(check_cancelled(state));
    return out;
}

// Phase "layers", only when the layers are drawn in chunks: the layers, the
// colour finish and the burned captions drawn over the lossless scene files;
// answers the path of the finished picture ("stage.mp4").
Result<std::string> picture_pass(Host& host, RenderState& state, JobPlan& p, const ScenePass& scenes) {
    if (!p.chunked) return scenes.picture;
    LUM_CHECK(check_cancelled(state));
    std::string stage = (p.work / "stage.mp4").string();
    CompositeInput ci;
    ci.segments = scenes.segments;
    ci.segment_frames = scenes.frames;
    ci.work_dir = p.work;
    ci.overlays = p.overlays_active;
    ci.graphics = p.graphics_active;
    ci.ctx = p.layer_context;
    ci.output = stage;
    ci.step =
        step_progress(p.progress.picture.first, p.progress.picture.second, "layers",
                      p.captions_script ? "Compositing layers & captions…" : "Compositing layers…", p.total_seconds);
    ci.finish = p.finish;
    if (p.captions_script) ci.captions_filter = captions_filter(host, *p.captions_script);
    ci.captions_script = p.captions_script;
    ci.video_ms = p.video_ms;
    LUM_CHECK(composite_layers(host, state, p.enc, ci));
    return stage;
}

// Phase "audio", first half: the placed sound-effect cues summed into one
// track (none without the library, or when no cue sounds) and the long sound
// lists folded into intermediate files, ready for the final mix.
Result<SoundPass> sound_pass(Host& host, const RenderRequest& req, RenderState& state, const JobPlan& p) {
    std::optional<std::pair<std::string, double>> sfx_track;
    if (p.sfx_on) {
        if (auto library = sfx_library_path(host)) {
            LUM_CHECK(check_cancelled(state));
            emit_render_progress(host, "audio", p.progress.sfx.first, "Placing sound effects…", "");
            const fs::path track = p.work / "sfx.wav";
            auto written = run_blocking([&, cues = req.sfx->cues]() -> Result<SfxTrack> {
                return sfx_track_job(*library, cues, track, p.video_ms);
            });
            if (!written) {
                constexpr std::string_view pool_failure = "background task failed: ";
                if (written.error().starts_with(pool_failure))
                    return fail(
                        fmt::format("sound-effect track failed: {}", written.error().substr(pool_failure.size())));
                return fail(written.error());
            }
            if (*written == SfxTrack::Written) sfx_track = std::make_pair(track.string(), req.sfx->volume);
        }
    }
    LUM_CHECK(check_cancelled(state));

    const auto [a0, a1] = p.progress.audio;
    const double a40 = a0 + (a1 - a0) * 0.4;
    StepProgress premix =
        step_progress(a0, a40, "audio", "Preparing the sound…", std::max(double(p.video_ms) / 1000.0, 0.5));
    bool folded = false;
    AudioMixInputs mix;
    mix.video_ms = p.video_ms;
    // The categories that fold share the pre-mix part of the progress.
    std::vector<AudioClipSpec> clips;
    for (const auto* c : p.clips_audible) clips.push_back(*c);
    const bool fold_voice = !req.narration && needs_folding(narration_mix_inputs(req.narration_clips));
    const bool fold_clips = needs_folding(audio_clip_mix_inputs(clips, p.video_ms));
    const bool fold_pens = needs_folding(pen_clip_mix_inputs(req.pen_clips));
    const size_t fold_count = size_t(fold_voice) + size_t(fold_clips) + size_t(fold_pens);
    size_t fold_index = 0;
    if (req.narration) {
        mix.narration = req.narration;
    } else {
        auto inputs = narration_mix_inputs(req.narration_clips);
        if (needs_folding(inputs)) {
            folded = true;
            mix.narration_clips = premixed_narration_clips(LUM_TRY(
                premix_inputs(host, state, std::move(inputs), p.work, "voice", premix, fold_index++, fold_count)));
        } else {
            mix.narration_clips = req.narration_clips;
        }
    }
    {
        auto inputs = audio_clip_mix_inputs(clips, p.video_ms);
        if (needs_folding(inputs)) {
            folded = true;
            mix.audio_clips = premixed_audio_clips(LUM_TRY(premix_inputs(host, state, std::move(inputs), p.work,
                                                                         "layers", premix, fold_index++, fold_count)),
                                                   p.video_ms);
        } else {
            mix.audio_clips = std::move(clips);
        }
    }
    {
        auto inputs = pen_clip_mix_inputs(req.pen_clips);
        if (needs_folding(inputs)) {
            folded = true;
            mix.pen_clips = premixed_pen_clips(LUM_TRY(
                premix_inputs(host, state, std::move(inputs), p.work, "pens", premix, fold_index++, fold_count)));
        } else {
            mix.pen_clips = req.pen_clips;
        }
    }
    if (p.music_on) mix.music = req.music;
    mix.sfx_track = sfx_track;
    mix.loudness = req.loudness;
    return SoundPass{std::move(mix), folded};
}

// The mixed sound brought to the loudness target when the mix's own loudness
// filter fell short of it: each pass starts again from the mix with the gain
// measured so far, so the sound is encoded at most twice.
Result<std::string> level_sound(Host& host, RenderState& state, const JobPlan& p, const std::string& mixed) {
    const Loudness first = LUM_TRY(measure_loudness(host, state, mixed));
    Loudness now = first;
    std::string best = mixed;
    double applied = 0;
    for (int pass = 0; pass < kLevelPasses; ++pass) {
        auto gain = missing_gain(now, applied);
        if (!gain) break;
        std::string leveled = (p.work / fmt::format("sound_level_{}.m4a", pass)).string();
        LUM_TRY(run_render_ffmpeg(host, state, gpu::VideoEncoder::Cpu, level_command(mixed, leveled, *gain, first),
                                  nullptr));
        now = LUM_TRY(measure_loudness(host, state, leveled));
        applied = *gain;
        best = leveled;
    }
    return best;
}

// Whether the sound is made after the picture rather than beside it: when
// one x264 encoder of full-HD frames or larger takes the whole picture. Such
// an encoder holds some 550 MB from its first seconds to its end, and the
// sound's mix another 75 MB with its loudness filter; one after the other,
// the render's memory stays that of the encoder and the program.
bool sound_after_picture(const JobPlan& p) {
    return !p.chunked && p.enc.encoder == gpu::VideoEncoder::Cpu &&
           uint64_t(p.enc.width) * p.enc.height >= 1920ull * 1080;
}

// Phase "audio", second half of the sound: the sound mixed on its own into
// "sound.m4a". The mix and its loudness filter run in one process and the
// sound's encoder in another, fed through a pipe, so the two take two cores.
Result<std::string> sound_mix(Host& host, RenderState& state, const JobPlan& p, SoundPass sound) {
    LUM_CHECK(check_cancelled(state));
    const auto [a0, a1] = p.progress.audio;
    const double a40 = a0 + (a1 - a0) * 0.4, a90 = a0 + (a1 - a0) * 0.9;
    AudioMixInputs& mix = sound.mix;
    mix.picture_path.clear();
    mix.output_path = "pipe:1";
    mix.raw_samples = true;
    std::string mixed = (p.work / "sound.m4a").string();
    StepProgress step = step_progress(sound.folded ? a40 : a0, a90, "audio", "Mixing the sound…", p.total_seconds);
    LUM_CHECK(run_render_pipe(host, state, build_audio_mix(mix), sound_encode_args(p.video_ms, mixed), &step));
    if (!mix.loudness) return mixed;
    return level_sound(host, state, p, mixed);
}

// The last step: the picture and the sound copied together into
// "<out>.part", which replaces the output only once it is complete, so a
// failed or cancelled render never destroys an earlier good one.
Status final_mux(Host& host, const RenderRequest& req, RenderState& state, const JobPlan& p, const std::string& picture,
                 const std::string& sound) {
    const auto [a0, a1] = p.progress.audio;
    const fs::path part = part_path(req.out_path);
    LUM_CHECK(create_part_file(part));
    const double seconds = std::max(double(p.video_ms) / 1000.0, 0.5);
    // "file:" keeps the path a local file whatever it looks like.
    std::vector<std::string> args{"-y",
                                  "-i",
                                  picture,
                                  "-i",
                                  sound,
                                  "-map",
                                  "0:v",
                                  "-map",
                                  "1:a",
                                  "-c",
                                  "copy",
                                  "-t",
                                  fmt::format("{:.3f}", seconds),
                                  "-f",
                                  "mp4",
                                  ffmpeg_local_path(part.string())};
    StepProgress step = step_progress(a0 + (a1 - a0) * 0.9, a1, "audio", "Writing the video…", p.total_seconds);
    auto written = run_render_ffmpeg(host, state, gpu::VideoEncoder::Cpu, std::move(args), &step);
    std::error_code ec;
    if (!written) {
        fs::remove(part, ec);
        return fail(written.error());
    }
    if (state.cancel.load()) {
        fs::remove(part, ec);
        return fail("cancelled");
    }
    fs::rename(part, req.out_path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return fail(fmt::format("failed to write output: {}", ec.message()));
    }
    return {};
}

// Holds the events of the sound, made alongside the picture, until the
// picture is done, so the page still sees the phases and values in order;
// from then on they pass straight through. Everything else goes to the host.
class HeldEvents : public Host {
public:
    explicit HeldEvents(Host& host) : host_(host) {}
    void emit(std::string_view event, const json::Out& payload) override {
        std::lock_guard g(m_);
        if (released_)
            host_.emit(event, payload);
        else
            held_.emplace_back(std::string(event), payload);
    }
    void release() {
        std::lock_guard g(m_);
        for (const auto& [event, payload] : held_) host_.emit(event, payload);
        held_.clear();
        released_ = true;
    }
    Status grant_dir(const fs::path& dir, bool recursive) override { return host_.grant_dir(dir, recursive); }
    Status grant_file(const fs::path& file) override { return host_.grant_file(file); }
    Result<fs::path> app_data_dir() override { return host_.app_data_dir(); }
    Result<fs::path> app_log_dir() override { return host_.app_log_dir(); }
    Result<fs::path> resource_dir() override { return host_.resource_dir(); }
    void exit(int code) override { host_.exit(code); }

private:
    Host& host_;
    std::mutex m_;
    std::vector<std::pair<std::string, json::Out>> held_;
    bool released_ = false;
};

}  // namespace

Result<std::string> run_render_job(Host& host, const RenderRequest& req, RenderState& state) {
    // A cancel that came before the job started ends it before any step:
    // no check, no encoder trial, no frame, and the earlier work folder stays.
    LUM_CHECK(check_cancelled(state));
    JobPlan plan = LUM_TRY(plan_job(host, req));
    auto make_sound = [&](Host& to) -> Result<std::string> {
        auto parts = LUM_TRY(sound_pass(to, req, state, plan));
        return sound_mix(to, state, plan, std::move(parts));
    };
    auto make_picture = [&]() -> Result<std::string> {
        const ScenePass scenes = LUM_TRY(scene_pass(host, req, state, plan));
        return picture_pass(host, state, plan, scenes);
    };
    Result<std::string> picture = fail("cancelled");
    Result<std::string> sound = fail("cancelled");
    if (sound_after_picture(plan)) {
        picture = make_picture();
        if (picture) sound = make_sound(host);
    } else {
        // The sound is made on a thread of its own while the picture is drawn.
        HeldEvents sound_events(host);
        std::thread sound_thread([&] { sound = make_sound(sound_events); });
        picture = make_picture();
        sound_events.release();
        sound_thread.join();
    }
    if (!picture) return fail(picture.error());
    if (!sound) return fail(sound.error());
    LUM_CHECK(final_mux(host, req, state, plan, *picture, *sound));
    emit_render_progress(host, "audio", 1.0, "Done", "");
    (void)host.grant_file(req.out_path);
    return req.out_path;
}

}  // namespace lumarro::render
