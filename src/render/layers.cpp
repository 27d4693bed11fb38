/*
 * Builds ffmpeg argument lists for drawing layers and rendering scenes; nothing here starts a
 * process. For layers, build_layer_graph chains filters through a running label, first overlays,
 * then graphics, then the optional extra filter and final chain. The command builders take that
 * graph by value, add the hardware upload if the encoder needs it, and map its last label to the
 * output. Scene commands come from a SegmentPlan instead, either encoded to a file or sent as raw
 * frames to standard output. ffmpeg applies options to the next input or output named, so the
 * order in which arguments are pushed matters throughout.
 */
#include "render/layers.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "render/filters.hpp"

namespace lumarro::render {

namespace {

// Frames a second of an overlay picture; the overlay repeats its latest frame
// in between, and its fades step at this rate.
constexpr uint32_t kStillRate = 25;

// Turns a share of the frame width into an even pixel width: the product is cut to a whole number,
// an odd result goes up by one, and anything below 3 becomes 2. For example, 0.333 of 1000 gives
// 333, then 334. The last cap is the largest even 32-bit value.
uint32_t even_width(double scale, uint32_t frame_width) {
    double px = std::max(0.0, std::clamp(scale, 0.02, 1.0) * frame_width);
    uint64_t w = px >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(px);
    if (w % 2 == 1) w += 1;
    if (w < 3) w = 2;
    return static_cast<uint32_t>(std::min<uint64_t>(w, 4294967294u));
}

// A name outside this list falls back to "fade" in build_layer_graph.
bool is_preset(std::string_view p) {
    return p == "fade" || p == "fade-up" || p == "fade-down" || p == "slide-left" || p == "slide-right" || p == "pop" ||
           p == "zoom-in";
}

}  // namespace

// The base inputs must hold exactly one input, because overlays are addressed from input 1 and the
// picture as 0:v. A NaN pass end means the pass is open-ended, and a NaN video end means layers
// are not cut. With chunk_relative set, filter times count from the start of the pass, otherwise
// from the start of the video.
LayerGraph build_layer_graph(const LayerPass& pass, const LayerContext& ctx) {
    LayerGraph g;
    g.args.push_back("-y");
    g.args.insert(g.args.end(), pass.base_inputs.begin(), pass.base_inputs.end());
    std::string current = "0:v";
    const double W0 = pass.pass_start, W1 = pass.pass_end;
    const bool limit_end = !std::isnan(ctx.video_end);

    int n = 0;
    for (const OverlaySpec* ov : pass.overlays) {
        ++n;
        double s = double(ov->start_ms) / 1000.0;
        double e = double(saturating_add(ov->start_ms, ov->duration_ms)) / 1000.0;
        if (limit_end) e = std::min(e, ctx.video_end);
        double s0 = std::max(s, 0.0);
        // a and b bound the part of the overlay inside this pass; lead and tail are the gaps
        // around it. For a pass from 10 to 20 and an overlay from 8 to 14, a is 10, b is 14, read
        // is 4, lead is 0 and tail is 6. An empty overlap still reads 0.05 s.
        double a = std::max(W0, s0);
        double b = std::isnan(W1) ? e : std::min(e, W1);
        double read = b - a > 0.05 ? b - a : 0.05;
        double lead = std::max(a - W0, 0.0);
        double tail = std::isnan(W1) ? 0.0 : std::max(W1 - b, 0.0);

        if (ov->kind == "video") {
            // Skips what was shown before this pass, on top of the clip's own in point: an overlay
            // starting at 8 in a pass from 10, with an in point of 1500 ms, seeks to 3.5 s. Both
            // -ss and -t must come before -i to act on the reading of this input.
            double offset = a - s0 + double(ov->source_in_ms) / 1000.0;
            if (offset > 0.0005) {
                g.args.push_back("-ss");
                g.args.push_back(fmt::format("{:.3f}", offset));
            }
            g.args.push_back("-t");
            g.args.push_back(fmt::format("{:.3f}", read));
        }
        for (auto& d : input_decoder_args(ov->path)) g.args.push_back(d);
        g.args.push_back("-i");
        g.args.push_back(ov->path);

        std::vector<std::string> chain;
        chain.push_back(fmt::format("scale={}:-2:flags=bicubic", even_width(ov->scale, ctx.width)));
        // The alpha channel has to exist before the opacity, padding and fade steps that follow,
        // since they all work on it.
        chain.push_back("format=rgba");
        double opacity = std::clamp(ov->opacity, 0.0, 1.0);
        if (opacity < 0.999) chain.push_back(fmt::format("colorchannelmixer=aa={:.3f}", opacity));
        // A picture is read and scaled once, then repeated for its time on screen.
        if (ov->kind != "video") chain.push_back(still_frames(kStillRate, fmt::format("{:.3f}", read)));
        // Transparent frames fill the lead and the tail, so the overlay's first real frame falls
        // at its place in the pass.
        chain.push_back(
            fmt::format("tpad=start_duration={:.3f}:start_mode=add:stop_duration={:.3f}:stop_mode=add:color=black@0.0",
                        lead, tail));
        // A fade takes at most half the time on screen, so fading in ends before fading out
        // begins: 2000 ms asked on a 3 s overlay becomes 1.5 s.
        double f = std::min(double(ov->fade_ms) / 1000.0, 0.5 * std::max(e - s, 0.05));
        if (f > 0.01) {
            double o = std::max(e - f, s0);
            double i = s0;
            if (pass.chunk_relative) {
                i = s0 - W0;
                o = o - W0;
            }
            // The start is negative when the overlay began before this pass. The fade filter takes
            // no negative start, so an alpha expression continues the fade instead: with i = -0.4
            // and f = 1, the first frame has 0.4 of its alpha and reaches full at 0.4 s. A fade
            // already finished adds nothing.
            if (i >= 0)
                chain.push_back(fmt::format("fade=t=in:st={:.3f}:d={:.3f}:alpha=1", i, f));
            else if (i + f > 0)
                chain.push_back(fmt::format(
                    "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)*clip((T-({:.3f}))/{:.3f},0,1)'", i, f));
            // Same treatment for a fade out begun in an earlier pass: with o = -0.3 and f = 1,
            // alpha starts at 0.7 and reaches zero at 0.7 s.
            if (o >= 0)
                chain.push_back(fmt::format("fade=t=out:st={:.3f}:d={:.3f}:alpha=1", o, f));
            else
                chain.push_back(fmt::format(
                    "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)*clip(({:.3f}-T)/{:.3f},0,1)'", o + f, f));
        }
        g.filters.push_back(fmt::format("[{0}:v]{1}[ov{0}]", n, join(chain, ",")));
        double vs = pass.chunk_relative ? s0 - W0 : s0;
        double ve = pass.chunk_relative ? e - W0 : e;
        std::string label = fmt::format("v{}", n);
        // x and y place the overlay's centre as shares of the frame. When the overlay runs out of
        // frames, the picture below passes through unchanged.
        g.filters.push_back(
            fmt::format("[{}][ov{}]overlay=x='(main_w*{:.4f})-(overlay_w/2)':y='(main_h*{:.4f})-(overlay_h/2)':"
                        "enable='between(t,{:.3f},{:.3f})':eof_action=pass:format=auto[{}]",
                        current, n, std::clamp(ov->x, 0.0, 1.0), std::clamp(ov->y, 0.0, 1.0), vs, ve, label));
        // The next layer draws on this result, so list order is stacking order.
        current = label;
    }

    const std::string default_colour = safe_colour(ctx.default_colour, "white");
    int k = 0;
    for (const GraphicLayerSpec* gl : pass.graphics) {
        double Z = pass.chunk_relative ? W0 : 0.0;
        // Negative when the layer began before a chunk-relative pass, so the elapsed time used
        // below still counts from its real start.
        double t0 = std::max(double(gl->start_ms) / 1000.0, 0.0) - Z;
        double end = double(saturating_add(gl->start_ms, gl->duration_ms)) / 1000.0;
        if (limit_end) end = std::min(end, ctx.video_end);
        double t1 = end - Z;
        std::string enable = fmt::format("between(t,{:.3f},{:.3f})", t0, t1);
        double length = std::max(t1 - t0, 0.05);
        double half = 0.5 * length;
        // A 0.6 s layer gets a 0.3 s entrance; from 0.8 s upwards it is 0.4 s.
        double entrance = std::min(half, 0.4);
        std::string preset = is_preset(gl->preset) ? gl->preset : "fade";
        std::string filter;
        if (gl->kind != "shape") {
            std::string xe = fmt::format("(w*{:.4f})", std::clamp(gl->x, 0.0, 1.0));
            std::string ye = fmt::format("(h*{:.4f})", std::clamp(gl->y, 0.0, 1.0));
            std::string local = fmt::format("(t-{:.3f})", t0);
            std::string eased = ease_expr(local, entrance);
            auto [dx, dy] = motion_offsets(preset, local, entrance, eased, ctx.width, ctx.height);
            // The fade out is a factor falling from 1 to 0 before t1: with t1 = 5 and fo = 0.5 it
            // is 0.5 at 4.75 s. It multiplies the opacity and the eased entrance.
            double fo = std::min(double(gl->fade_ms) / 1000.0, half);
            std::string fade_factor = fo > 0.01 ? fmt::format("min(1,({:.3f}-t)/{:.3f})", t1, fo) : "1";
            std::string alpha = fmt::format("({:.3f}*{}*{})", std::clamp(gl->opacity, 0.0, 1.0), eased, fade_factor);
            std::string raw = gl->text.value_or("");
            std::string colour = gl->color ? safe_colour(*gl->color, default_colour) : default_colour;
            // Decides which part of the text sits at x: its left edge, its right edge, or by
            // default its centre.
            std::string align = gl->align && *gl->align == "left"    ? "0"
                                : gl->align && *gl->align == "right" ? "-tw"
                                                                     : "-(tw/2)";
            // A scale of 0.7 gives the context's font size and 1.4 doubles it, within 0.2 to 4
            // times, before the text is fitted to the frame width.
            double size = std::clamp(std::max(gl->scale, 0.02) / 0.7, 0.2, 4.0) * ctx.font_size;
            size = fit_font_size(size, raw, ctx.width);
            std::string font =
                ctx.font_file.empty() ? "" : fmt::format("fontfile='{}':", escape_filter_path(ctx.font_file));
            filter = fmt::format(
                "drawtext={}text='{}':fontsize={:.1f}:fontcolor='{}':x='{}+({})+{}':y='{}-(th/2)+{}':alpha='{}':"
                "enable='{}'",
                font, escape_drawtext(raw), size, colour, xe, align, dx, ye, dy, alpha, enable);
        } else {
            std::string xe = fmt::format("(in_w*{:.4f})", std::clamp(gl->x, 0.0, 1.0));
            std::string ye = fmt::format("(in_h*{:.4f})", std::clamp(gl->y, 0.0, 1.0));
            std::string colour = gl->shape_color ? safe_colour(*gl->shape_color, default_colour) : default_colour;
            double opacity = std::clamp(gl->opacity, 0.0, 1.0);
            // A shape is at least 2 pixels wide and half as high as wide; a line takes its
            // thickness as height, at least 1 and 6 if unset.
            double bw = std::max(std::clamp(gl->scale, 0.02, 1.0) * ctx.width, 2.0);
            double bh = bw * 0.5;
            if (gl->shape_kind && *gl->shape_kind == "line")
                bh = gl->thickness ? double(std::max<uint32_t>(*gl->thickness, 1)) : 6.0;
            // A box is switched on rather than eased in, so it waits 30 percent of the entrance:
            // 0.12 s for a 0.4 s entrance. Presets and fade_ms have no effect on shapes.
            double appear = t0 + 0.3 * entrance;
            // A colour with its own "@alpha" keeps it; otherwise the layer's opacity applies.
            std::string with_alpha =
                colour.find('@') == std::string::npos ? fmt::format("{}@{:.3f}", colour, opacity) : colour;
            filter = fmt::format(
                "drawbox=x='{}-({:.1f}/2)':y='{}-({:.1f}/2)':w={:.1f}:h={:.1f}:color='{}':t=fill:"
                "enable='between(t,{:.3f},{:.3f})'",
                xe, bw, ye, bh, bw, bh, with_alpha, appear, t1);
        }
        std::string label = fmt::format("g{}", k);
        g.filters.push_back(fmt::format("[{}]{}[{}]", current, filter, label));
        current = label;
        ++k;
    }
    // Runs after the layers, so whatever it draws lies on top of them.
    if (pass.extra_filter) {
        g.filters.push_back(fmt::format("[{}]{}[fin]", current, *pass.extra_filter));
        current = "fin";
    }
    if (pass.final_chain) {
        g.filters.push_back(fmt::format("[{}]{}[vout]", current, *pass.final_chain));
        current = "vout";
    }
    g.last_label = current;
    return g;
}

// VA-API encoders take frames from hardware surfaces, so the chain must end with a conversion to
// nv12 and an upload. Other encoders get the chain unchanged.
std::string with_hw_upload(gpu::VideoEncoder e, std::string_view chain) {
    if (gpu::encoder_is_vaapi(e)) return fmt::format("{},format=nv12,hwupload", chain);
    return std::string(chain);
}

// A pass without layers leaves no filters and the label 0:v, but -filter_complex needs a graph.
// The null filter passes the picture on and gives it a label to map.
void close_empty_graph(std::vector<std::string>& filters, std::string& label) {
    if (!filters.empty()) return;
    filters.push_back(fmt::format("[{}]null[vnull]", label));
    label = "vnull";
}

namespace {

// The upload step is added first; for VA-API the graph is then never empty and the null filter is
// not needed.
std::vector<std::string> layer_command(LayerGraph graph, const EncoderSetup& enc) {
    std::vector<std::string> args = std::move(graph.args);
    if (gpu::encoder_is_vaapi(enc.encoder)) {
        graph.filters.push_back(fmt::format("[{}]{}[venc]", graph.last_label, with_hw_upload(enc.encoder, "null")));
        graph.last_label = "venc";
    }
    close_empty_graph(graph.filters, graph.last_label);
    args.push_back("-filter_complex");
    args.push_back(join(graph.filters, ";"));
    args.push_back("-map");
    args.push_back(fmt::format("[{}]", graph.last_label));
    for (auto& a : gpu::encoder_args(enc.encoder, enc.width, enc.height, enc.fps, enc.preset)) args.push_back(a);
    args.push_back("-an");
    return args;
}

}  // namespace

std::vector<std::string> layer_command_frames(LayerGraph graph, const EncoderSetup& enc, uint64_t frames,
                                              const std::string& output) {
    auto args = layer_command(std::move(graph), enc);
    args.insert(args.end(), {"-frames:v", fmt::format("{}", frames), output});
    return args;
}

std::vector<std::string> layer_command_duration(LayerGraph graph, const EncoderSetup& enc, double seconds,
                                                const std::string& output) {
    auto args = layer_command(std::move(graph), enc);
    args.insert(args.end(), {"-t", fmt::format("{:.3f}", seconds), output});
    return args;
}

// Three forms: with a handle clip, one graph feeds two outputs; with use_graph, one labelled
// output; otherwise a plain -vf chain on the first input.
std::vector<std::string> segment_command(const SegmentPlan& plan, const EncoderSetup& enc) {
    std::vector<std::string> args = plan.inputs;
    std::string P = plan.prefix.value_or("");
    // The chain must run past the scene's length, because the handle is cut from what follows it:
    // with a 5 s scene and a 0.5 s handle, the handle holds 5.0 to 5.5 with its timestamps reset
    // to zero. The upload is applied to the main branch alone, since the handle is encoded by
    // libx264.
    if (plan.handle_path) {
        std::string chain = plan.chain;
        if (!plan.prefix && !chain.starts_with("[")) chain = "[0:v]" + chain;
        args.push_back("-filter_complex");
        args.push_back(fmt::format(
            "{}{},split=2[vm][hraw];[hraw]trim=start={},setpts=PTS-STARTPTS,format=yuv420p[hout];[vm]{}[vout]", P,
            chain, plan.duration_text, with_hw_upload(enc.encoder, "format=yuv420p")));
    } else if (plan.use_graph) {
        args.push_back("-filter_complex");
        args.push_back(
            fmt::format("{}{}[vout]", P, with_hw_upload(enc.encoder, fmt::format("{},format=yuv420p", plan.chain))));
    } else {
        args.push_back("-vf");
        args.push_back(with_hw_upload(enc.encoder, fmt::format("{},format=yuv420p", plan.chain)));
    }
    for (auto& a : gpu::encoder_args(enc.encoder, enc.width, enc.height, enc.fps, enc.preset)) args.push_back(a);
    args.insert(args.end(), {"-r", fmt::format("{}", plan.fps), "-an", "-map",
                             plan.use_graph || plan.handle_path ? "[vout]" : "0:v", "-t", plan.duration_text});
    // Applies together with -t, so whichever limit is reached first ends the segment.
    if (plan.frames) args.insert(args.end(), {"-frames:v", fmt::format("{}", *plan.frames)});
    args.push_back(plan.output_path);
    // Encoder options given for the first output do not carry over to a second one, so the handle
    // states its own.
    if (plan.handle_path) {
        args.insert(args.end(), {"-map", "[hout]", "-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-pix_fmt",
                                 "yuv420p", "-r", fmt::format("{}", plan.fps), "-an", "-t",
                                 fmt::format("{:.3f}", plan.handle_duration), *plan.handle_path});
    }
    return args;
}

// Raw video has no header, so these must precede the -i they describe and match the frames
// stream_command writes.
std::vector<std::string> raw_input_args(const EncoderSetup& enc) {
    return {"-f",          "rawvideo",
            "-pix_fmt",    "yuv420p",
            "-video_size", fmt::format("{}x{}", enc.width, enc.height),
            "-framerate",  fmt::format("{}", enc.fps)};
}

// Bytes of one yuv420p frame: full-size luma plus two chroma planes with halves rounded up.
// 1920x1080 gives 2073600 + 2 * 960 * 540 = 3110400. The sum is done in 64 bits.
uint64_t raw_frame_bytes(const EncoderSetup& enc) {
    const uint64_t w = enc.width, h = enc.height;
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

// Writes unencoded frames to standard output. No scaling is added here, so the chain itself must
// produce the setup's width and height, or a reader counting raw_frame_bytes per frame loses its
// place.
std::vector<std::string> stream_command(const SegmentPlan& plan, const EncoderSetup& enc, uint64_t frames) {
    std::vector<std::string> args = plan.inputs;
    std::string chain = plan.chain;
    if (!plan.prefix && !chain.starts_with("[")) chain = "[0:v]" + chain;
    args.insert(args.end(),
                {"-filter_complex", fmt::format("{}{},format=yuv420p[vout]", plan.prefix.value_or(""), chain), "-map",
                 "[vout]", "-an", "-r", fmt::format("{}", enc.fps), "-frames:v", fmt::format("{}", frames), "-f",
                 "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"});
    return args;
}

}  // namespace lumarro::render
