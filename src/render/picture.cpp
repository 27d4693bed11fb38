/*
 * Turns the rendered scene segments into one picture stream with layers, finish and captions drawn
 * on it. composite_layers draws everything in one pass over the joined video when there are few
 * layers; otherwise it groups scenes into chunks, composites each in one or more passes and hands
 * the chunk files to join_segments. The encoder settings are passed by reference through all of
 * this, so a fallback to the CPU stays in force for the steps that follow. Joining copies the
 * streams, which is why a change of encoder midway makes composite_layers start its chunks again.
 */
#include "render/picture.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "fonts/font_scan.hpp"
#include "library/paths.hpp"
#include "platform/atomic_file.hpp"
#include "render/filters.hpp"
#include "render/runner.hpp"

namespace lumarro::render {

namespace fs = std::filesystem;

// A quoted string in the list cannot hold an escaped apostrophe, so the quote is closed, the
// apostrophe added and the quote opened again: it's.mp4 becomes 'it'\''s.mp4'.
std::string concat_list(const std::vector<std::string>& paths) {
    std::string text;
    for (const auto& p : paths) {
        std::string escaped;
        for (char c : p) {
            if (c == '\'')
                escaped += "'\\''";
            else
                escaped += c;
        }
        text += fmt::format("file '{}'\n", escaped);
    }
    return text;
}

// Needs at least one path. Nothing is re-encoded, so several segments must share their codec and
// stream parameters. The list always goes to concat.txt beside the first segment, replacing an
// earlier one there.
Status join_segments(Host& host, RenderState& state, const std::vector<std::string>& paths, const std::string& output,
                     const StepProgress& step) {
    if (paths.size() == 1) {
        std::error_code ec;
        fs::copy_file(paths[0], output, fs::copy_options::overwrite_existing, ec);
        if (ec) return fail(fmt::format("copy failed: {}", ec.message()));
        return {};
    }
    fs::path first(paths.front());
    if (!first.has_parent_path()) return fail("invalid segment path");
    fs::path list = first.parent_path() / "concat.txt";
    if (auto w = write_file(list, concat_list(paths)); !w)
        return fail(fmt::format("failed to write concat list: {}", w.error()));
    // The concat demuxer refuses absolute paths by default; "-safe 0" lets the list hold them.
    LUM_TRY(run_render_ffmpeg(host, state, gpu::VideoEncoder::Cpu,
                              {"-y", "-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", output}, &step));
    return {};
}

std::string captions_filter(Host& host, const fs::path& script) {
    if (auto fonts = fonts_dir(host))
        return fmt::format("ass='{}':fontsdir='{}'", escape_filter_path(script.string()),
                           escape_filter_path(fonts->string()));
    return fmt::format("ass='{}'", escape_filter_path(script.string()));
}

std::optional<std::string> picture_pass_graph(const std::optional<std::string>& finish,
                                              const std::optional<std::string>& captions) {
    // The finish comes first in the chain, so the captions are drawn over the finished picture and
    // keep their own colours.
    if (finish && captions) return fmt::format("{},{}", *finish, *captions);
    if (finish) return finish;
    if (captions) return captions;
    return std::nullopt;
}

Result<uint64_t> run_with_cpu_fallback(Host& host, RenderState& state, EncoderSetup& enc, StepProgress step,
                                       const std::function<std::vector<std::string>(const EncoderSetup&)>& build) {
    // `build` is called anew for each attempt, so the second command line is made from the
    // settings already switched to the CPU.
    return with_cpu_fallback(host, state, enc, std::move(step), [&](const EncoderSetup& e, const StepProgress& s) {
        return run_render_ffmpeg(host, state, e.encoder, build(e), &s);
    });
}

Result<uint64_t> with_cpu_fallback(
    Host& host, RenderState& state, EncoderSetup& enc, StepProgress step,
    const std::function<Result<uint64_t>(const EncoderSetup&, const StepProgress&)>& run) {
    auto first = run(enc, step);
    if (first) return first;
    // Running again helps only after a hardware encoder failed; a CPU failure or a cancelled
    // render returns the first error as it is.
    if (enc.encoder == gpu::VideoEncoder::Cpu || state.cancel.load()) return first;
    // The label must be taken before the settings are overwritten, as both later messages name the
    // encoder that failed.
    std::string label(gpu::encoder_label(enc.encoder));
    enc.encoder = gpu::VideoEncoder::Cpu;
    emit_encoder_event(host, enc.encoder, std::nullopt);
    step.message = fmt::format("{} stopped working — finishing on the CPU…", label);
    auto second = run(enc, step);
    if (second) return second;
    return fail(
        fmt::format("{} failed ({}); the CPU encoder then failed too: {}", label, first.error(), second.error()));
}

// Grows each chunk scene by scene until the next scene would take it past 600 seconds, 24 overlays
// or 120 graphics. A chunk takes its first scene unchecked, so a single scene may exceed the
// limits. At 30 fps the length limit is 18000 frames: scenes of 9000, 9000 and 300 frames give the
// chunks [0, 18000) and [18000, 18300).
std::vector<Chunk> plan_chunks(const std::vector<uint64_t>& segment_frames,
                               const std::vector<std::pair<uint64_t, uint64_t>>& overlay_frames,
                               const std::vector<std::pair<uint64_t, uint64_t>>& graphic_frames, double fps) {
    const uint64_t max_len = static_cast<uint64_t>(fps * 600);
    auto overlapping = [](const std::vector<std::pair<uint64_t, uint64_t>>& spans, uint64_t a, uint64_t b) {
        // Spans are half-open: one that starts on frame b, or ends on frame a, does not count as
        // overlapping.
        return static_cast<size_t>(
            std::count_if(spans.begin(), spans.end(), [&](auto s) { return s.first < b && s.second > a; }));
    };
    std::vector<Chunk> chunks;
    size_t i = 0;
    uint64_t frame = 0;
    while (i < segment_frames.size()) {
        Chunk c{i, i + 1, frame, frame + segment_frames[i]};
        for (size_t j = i + 1; j < segment_frames.size(); ++j) {
            uint64_t end = c.end_frame + segment_frames[j];
            if (end - c.start_frame > max_len || overlapping(overlay_frames, c.start_frame, end) > 24 ||
                overlapping(graphic_frames, c.start_frame, end) > 120)
                break;
            c.end_scene = j + 1;
            c.end_frame = end;
        }
        chunks.push_back(c);
        frame = c.end_frame;
        i = c.end_scene;
    }
    return chunks;
}

std::string ass_time(double seconds) {
    // Rounding to whole hundredths before splitting carries into the larger units: 59.999 s
    // becomes 6000 and prints as 0:01:00.00, not as 60 seconds. Negative times print as zero.
    int64_t cs = static_cast<int64_t>(std::round(std::max(seconds, 0.0) * 100.0));
    return fmt::format("{}:{:02}:{:02}.{:02}", cs / 360000, (cs / 6000) % 60, (cs / 100) % 60, cs % 100);
}

// The window is half-open, and a line already running at its start is clamped to zero: for the
// window 10 to 20, a line from 8 to 12 becomes 0:00:00.00 to 0:00:02.00. An end beyond the window
// is kept.
std::string chunk_captions(std::string_view script, double window_start, double window_end) {
    std::string out;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t nl = script.find('\n', pos);
        std::string_view line = script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? script.size() : nl + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Headers, styles and other lines are copied unchanged apart from their line endings, as
        // every chunk's script has to work on its own.
        if (!line.starts_with("Dialogue:")) {
            out += line;
            out += '\n';
            continue;
        }
        std::string_view rest = line.substr(9);
        std::vector<std::string_view> parts;
        // Only the first three commas split the line, into layer, start and end; the remainder
        // stays whole because the caption text may contain commas.
        for (int k = 0; k < 3; ++k) {
            auto comma = rest.find(',');
            if (comma == std::string_view::npos) break;
            parts.push_back(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
        if (parts.size() < 3) continue;
        parts.push_back(rest);
        auto start = parse_clock_seconds(parts[1]);
        auto end = parse_clock_seconds(parts[2]);
        if (!start || !end || *start >= window_end || *end <= window_start) continue;
        out += fmt::format("Dialogue:{},{},{},{}\n", parts[0], ass_time(std::max(*start - window_start, 0.0)),
                           ass_time(*end - window_start), parts[3]);
    }
    return out;
}

namespace {

std::vector<std::string> chunk_input_args(const std::vector<std::string>& segments, const Chunk& c,
                                          const fs::path& list) {
    // A chunk of one scene opens its segment directly; its list file is neither written nor read.
    if (c.end_scene - c.first_scene == 1) return {"-i", segments[c.first_scene]};
    return {"-f", "concat", "-safe", "0", "-i", list.string()};
}

std::vector<std::pair<uint64_t, uint64_t>> ms_spans(const auto& layers, uint64_t video_ms) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const auto* l : layers)
        spans.emplace_back(l->start_ms, std::min(saturating_add(l->start_ms, l->duration_ms), video_ms));
    return spans;
}

}  // namespace

Status composite_layers(Host& host, RenderState& state, EncoderSetup& enc, const CompositeInput& in) {
    const double fps = std::max<double>(enc.fps, 1);
    const double total_seconds = std::max(double(in.video_ms) / 1000.0, 0.1);

    // The same limits as in plan_chunks: up to 24 overlays and 120 graphics fit one pass over the
    // whole video.
    if (in.overlays.size() < 25 && in.graphics.size() < 121) {
        LayerPass pass;
        pass.base_inputs = {"-i", in.combined};
        pass.overlays = in.overlays;
        pass.graphics = in.graphics;
        pass.pass_start = 0;
        pass.pass_end = total_seconds;
        pass.extra_filter = in.finish;
        pass.final_chain = in.captions_filter;
        LayerGraph graph = build_layer_graph(pass, in.ctx);
        LUM_TRY(run_with_cpu_fallback(host, state, enc, in.step, [&](const EncoderSetup& e) {
            return layer_command_duration(graph, e, total_seconds, in.output);
        }));
        return {};
    }

    std::optional<std::string> script;
    // The single pass takes the ready captions filter, but chunks need the script's text, since
    // each gets a copy shifted to its own start.
    if (in.captions_script) {
        auto text = platform::read_file_bytes(*in.captions_script);
        if (!text) return fail(fmt::format("could not read the captions: {}", text.error().message()));
        script = std::move(*text);
    }
    auto overlay_frames = frame_windows(ms_spans(in.overlays, in.video_ms), fps);
    auto graphic_frames = frame_windows(ms_spans(in.graphics, in.video_ms), fps);
    auto chunks = plan_chunks(in.segment_frames, overlay_frames, graphic_frames, fps);
    uint64_t total_frames = 0;
    for (auto f : in.segment_frames) total_frames += f;
    // Keeps the progress fractions below from dividing by zero.
    total_frames = std::max<uint64_t>(total_frames, 1);
    const double span = in.step.to - in.step.from;

    std::vector<std::string> chunk_files;
    // Chunks are joined by stream copy and so must come from the same encoder. When one falls back
    // to the CPU, all are made again under the same file names. The fallback goes one way only, so
    // this runs at most twice.
    while (true) {
        const gpu::VideoEncoder started_with = enc.encoder;
        chunk_files.clear();
        uint64_t frames_before = 0;
        for (size_t k = 0; k < chunks.size(); ++k) {
            const Chunk& c = chunks[k];
            LUM_CHECK(check_cancelled(state));
            fs::path list = in.work_dir / fmt::format("chunk_{:05}.txt", k);
            if (c.end_scene - c.first_scene > 1) {
                std::vector<std::string> parts(in.segments.begin() + c.first_scene, in.segments.begin() + c.end_scene);
                if (auto w = write_file(list, concat_list(parts)); !w)
                    return fail(fmt::format("failed to write the chunk list: {}", w.error()));
            }
            std::vector<std::string> input = chunk_input_args(in.segments, c, list);

            StepProgress measure = in.step;
            measure.counter = std::make_pair(uint64_t(k + 1), uint64_t(chunks.size()));
            // Measuring does not move the progress, hence equal ends. The chunks share 97 % of the
            // span and the join gets the rest: with a span from 0 to 1, a chunk of frames 900 to
            // 1800 out of 3600 runs from 0.2425 to 0.485.
            measure.from = measure.to = in.step.from + span * 0.97 * double(c.start_frame) / double(total_frames);
            measure.seconds = std::max(double(c.end_frame - c.start_frame) / fps, 0.05);
            std::vector<std::string> margs = input;
            // Copying the stream to the null output counts its frames without decoding or encoding
            // them.
            margs.insert(margs.end(), {"-map", "0:v", "-c", "copy", "-f", "null", "-"});
            uint64_t count = LUM_TRY(run_render_ffmpeg(host, state, enc.encoder, margs, &measure));
            // When no frames were reported, the planned number is used, so the pass still gets a
            // length.
            if (count == 0) count = c.end_frame - c.start_frame;

            // The window follows the counted frames, not the planned ones, so layers keep their
            // place when a segment differs: at 30 fps, a first chunk of 901 frames makes the
            // second start at 30.033 s instead of 30.
            double w0 = double(frames_before) / fps, w1 = double(frames_before + count) / fps;
            std::vector<const OverlaySpec*> overlays;
            for (const auto* o : in.overlays) {
                double s = double(o->start_ms) / 1000.0,
                       e = double(std::min(saturating_add(o->start_ms, o->duration_ms), in.video_ms)) / 1000.0;
                // A layer that crosses a chunk border is taken into both chunks, and each pass
                // gets its own window to draw the right part.
                if (e > w0 && s < w1) overlays.push_back(o);
            }
            std::vector<const GraphicLayerSpec*> graphics;
            for (const auto* g : in.graphics) {
                double s = double(g->start_ms) / 1000.0,
                       e = double(std::min(saturating_add(g->start_ms, g->duration_ms), in.video_ms)) / 1000.0;
                if (e > w0 && s < w1) graphics.push_back(g);
            }
            std::optional<std::string> captions;
            if (script) {
                fs::path ass = in.work_dir / fmt::format("chunk_{:05}.ass", k);
                if (auto w = write_file(ass, chunk_captions(*script, w0, w1)); !w)
                    return fail(fmt::format("failed to write the chunk's captions: {}", w.error()));
                captions = captions_filter(host, ass);
            }

            StepProgress pass_step = in.step;
            pass_step.counter = measure.counter;
            pass_step.from = in.step.from + span * 0.97 * double(c.start_frame) / double(total_frames);
            pass_step.to = in.step.from + span * 0.97 * double(c.end_frame) / double(total_frames);
            pass_step.seconds = std::max(w1 - w0, 0.05);
            // Rounds up, with at least one pass so that graphics, finish and captions are applied
            // even without overlays. 50 overlays make three passes of 24, 24 and 2.
            size_t batches = std::max<size_t>(1, (overlays.size() + 23) / 24);
            for (size_t b = 0; b < batches; ++b) {
                // The passes of a chunk share its part of the progress, in order.
                StepProgress batch_step = pass_step;
                batch_step.from = pass_step.from + (pass_step.to - pass_step.from) * double(b) / double(batches);
                batch_step.to = pass_step.from + (pass_step.to - pass_step.from) * double(b + 1) / double(batches);
                LayerPass pass;
                pass.base_inputs = input;
                for (size_t o = b * 24; o < std::min(overlays.size(), (b + 1) * 24); ++o)
                    pass.overlays.push_back(overlays[o]);
                pass.pass_start = w0;
                pass.pass_end = w1;
                pass.chunk_relative = true;
                bool last = b + 1 == batches;
                // Graphics, finish and captions wait for the last pass: they belong above all the
                // overlays, and the finish must be applied just once.
                if (last) {
                    pass.graphics = graphics;
                    pass.extra_filter = in.finish;
                    pass.final_chain = captions;
                }
                LayerGraph graph = build_layer_graph(pass, in.ctx);
                if (!last) {
                    fs::path mid = in.work_dir / fmt::format("chunk_{:05}_{:03}.mkv", k, b);
                    std::vector<std::string> args = graph.args;
                    close_empty_graph(graph.filters, graph.last_label);
                    // The file between two passes is lossless (qp 0), so repeated passes do not
                    // wear down the picture, and it holds exactly `count` frames so that the
                    // window stays valid.
                    args.insert(args.end(), {"-filter_complex", join(graph.filters, ";"), "-map",
                                             fmt::format("[{}]", graph.last_label), "-c:v", "libx264", "-preset",
                                             "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p", "-an", "-frames:v",
                                             fmt::format("{}", count), mid.string()});
                    // This output is libx264 whatever the settings say, so there is no hardware
                    // encoder to fall back from.
                    LUM_TRY(run_render_ffmpeg(host, state, enc.encoder, args, &batch_step));
                    // The next pass draws on this result, which keeps the overlays stacked in
                    // request order.
                    input = {"-i", mid.string()};
                } else {
                    fs::path out = in.work_dir / fmt::format("chunk_{:05}.mp4", k);
                    // A fallback here changes `enc` itself, which the check after the last chunk
                    // notices.
                    LUM_TRY(run_with_cpu_fallback(host, state, enc, batch_step, [&](const EncoderSetup& e) {
                        return layer_command_frames(graph, e, count, out.string());
                    }));
                    chunk_files.push_back(out.string());
                }
            }
            frames_before += count;
        }
        if (enc.encoder == started_with) break;
    }
    StepProgress join_step = in.step;
    join_step.counter.reset();
    join_step.message = "Joining the composited video…";
    join_step.from = in.step.from + span * 0.97;
    join_step.seconds = total_seconds;
    return join_segments(host, state, chunk_files, in.output, join_step);
}

}  // namespace lumarro::render
