/*
 * Writes the ffmpeg filter strings and input arguments for a scene's transitions, entrances,
 * overlays and lights. The graph functions take the graph built so far and return a longer one
 * whose last output is left unlabelled, so another step can follow. An effect that does not apply
 * gives back the graph unchanged or no filter at all. Functions that return input arguments pair
 * with a graph function that refers to those inputs by number, so the caller must add the inputs
 * in the matching order.
 */
#include "render/scene_fx.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "render/filters.hpp"

namespace lumarro::render {

namespace {

// Needs the streams [th], the outgoing picture, and [tb], the scene itself. Offset 0 starts the
// transition on the first frame.
std::string xfade(std::string_view name, double d) {
    return fmt::format("[th][tb]xfade=transition={}:duration={:.3f}:offset=0", name, d);
}

// A pixel amount that never drops below 2 (ffmpeg's blur and shift need it).
int64_t at_least_two(double v) {
    // Rounds first: 1.2 and 2.4 both give 2, and 2.6 gives 3.
    auto n = static_cast<int64_t>(std::round(v));
    return n < 3 ? 2 : n;
}

}  // namespace

// "dissolve" counts as a plain fade even with a matte; the clip transitions count only without
// one.
bool is_plain_fade(const CrossTransition& t) {
    return t.kind == "dissolve" || (is_clip_transition(t.kind) && !t.matte);
}

std::string cross_transition_graph(const std::string& graph, const CrossTransition& t, const FrameFormat& f) {
    const double d = t.seconds;
    const size_t h = t.handle_input;
    // xfade wants both streams with the same size, pixel format, frame rate and time base, so this
    // ending is put on both.
    const std::string fin = fmt::format("fps={},format=yuv420p,setsar=1,settb=AVTB,setpts=PTS-STARTPTS", f.fps);
    // A graph that opens with a label, or is marked as having a board prefix, names its own
    // inputs; only a bare filter chain is given "[0:v]".
    const std::string base = graph.starts_with("[") || t.board_prefix ? graph : "[0:v]" + graph;
    auto prepared = [&] {
        return fmt::format("{0},{1}[tb];[{2}:v]scale={3}:{4},{1}[th];", base, fin, h, f.width, f.height);
    };

    if (t.kind == "whip" || t.kind == "whip-right") {
        // A 1920-pixel frame gets a blur of 69, and 1024 is the largest radius avgblur takes. The
        // blur covers the middle 76% of the transition, so it begins and ends sharp.
        int64_t b = std::min<int64_t>(at_least_two(double(f.width) / 28.0), 1024);
        return prepared() + fmt::format("{},avgblur=sizeX={}:sizeY=1:enable='between(t,{:.3f},{:.3f})'",
                                        xfade(t.kind == "whip" ? "slideleft" : "slideright", d), b, 0.12 * d, 0.88 * d);
    }
    if (t.kind == "zoom-through") {
        // Transition length in frames, at least 1 because it is a divisor: 30 fps and 0.5 s give
        // 15. The scene shrinks from 1.3 to 1 while the outgoing picture grows from 1 to 2.6.
        auto m = std::max<int64_t>(static_cast<int64_t>(std::round(f.fps * d)), 1);
        std::string in = perspective_zoom(fmt::format("(1+0.3*pow(1-min(1,on/{}),2))", m));
        std::string out = perspective_zoom(fmt::format("(1+1.6*pow(min(1,on/{}),2))", m));
        return fmt::format("{0},{1},{2}[tb];[{3}:v]scale={4}:{5},{1},{6}[th];{7}", base, fin, in, h, f.width, f.height,
                           out, xfade("fade", d));
    }
    // The red and blue planes move apart in opposite directions, by 36 pixels at a width of 1920,
    // and only while the transition lasts.
    if (t.kind == "slice") {
        int64_t s = at_least_two(f.width * 0.019);
        return prepared() +
               fmt::format("{0},rgbashift=rh=-{1}:bh={1}:enable='lt(t,{2:.3f})'", xfade("hlslice", d), s, d);
    }
    // Must stand before the plain fade. The matte is the input right after the handle. The second
    // half is re-timed to zero because concat expects each segment to start there, and
    // eof_action=pass lets the scene play on when the matte ends.
    if (t.matte && is_clip_transition(t.kind)) {
        // A hard cut halfway, hidden under the matte video laid over it.
        return prepared() + fmt::format(
                                "[th]trim=end={0:.3f}[ta];[tb]trim=start={0:.3f},setpts=PTS-STARTPTS[tz];"
                                "[ta][tz]concat=n=2:v=1:a=0[tc];[{1}:v]scale={2}:{3}:flags=bicubic,format=rgba[td];"
                                "[tc][td]overlay=x=0:y=0:eof_action=pass:format=auto",
                                d / 2, h + 1, f.width, f.height);
    }
    if (is_plain_fade(t)) return prepared() + xfade("fade", d);
    // An unknown kind leaves the scene without a transition.
    return graph;
}

std::optional<std::string> entrance_filter(std::string_view kind, uint64_t duration_ms, double scene_seconds,
                                           const FrameFormat& f) {
    // Capped at a third of the scene: 900 ms in a 1.5 s scene becomes 0.5 s. A zero length gives
    // no filter, which also keeps the divisions by it below valid.
    const double d = std::min(double(duration_ms) / 1000.0, scene_seconds / 3.0);
    if (!(d > 0)) return std::nullopt;
    const std::string dt = fmt::format("{:.3f}", d);
    const uint32_t W = f.width, H = f.height;
    if (kind == "fade") return fmt::format("fade=t=in:st=0:d={}", dt);
    // The picture sits in the lower half of a double-height canvas with black above. The crop
    // window travels down from the black half, so the picture seems to rise. Past the end ffmpeg's
    // crop holds the window at the edge, and the picture stays still.
    if (kind == "rise")
        return fmt::format("pad={0}:{1}:0:{2}:color=black,crop={0}:{2}:0:'{2}*t/{3}'", W, 2 * uint64_t(H), H, dt);
    // The same with a double-width canvas: the picture waits in the right half and comes in from
    // the right.
    if (kind == "slide")
        return fmt::format("pad={0}:{1}:{2}:0:color=black,crop={2}:{1}:'{2}*t/{3}':0", 2 * uint64_t(W), H, W, dt);
    // Mirrored: the picture is in the left half and the window moves back from W to 0, so it comes
    // in from the left.
    if (kind == "slide-right")
        return fmt::format("pad={0}:{1}:0:0:color=black,crop={2}:{1}:'{2}*({3}-t)/{3}':0", 2 * uint64_t(W), H, W, dt);
    // Starts 6% enlarged and settles to full size over m frames, with at least one frame so the
    // division holds.
    if (kind == "zoom") {
        auto m = std::max<int64_t>(static_cast<int64_t>(std::floor(f.fps * d)), 1);
        std::string z = fmt::format("(1+0.06*(1-min(1,on/{})))", m);
        return perspective_zoom(z);
    }
    return std::nullopt;
}

// Gives one input per mark, in the order of the list, which marks_graph relies on. Decoder options
// come before their "-i" because ffmpeg applies them to the next input.
std::vector<std::string> mark_inputs(const std::vector<MarkLayerSpec>& marks) {
    std::vector<std::string> args;
    for (const auto& m : marks) {
        for (auto& o : input_decoder_args(m.path)) args.push_back(o);
        args.insert(args.end(), {"-i", m.path});
    }
    return args;
}

std::string marks_graph(const std::string& graph, const std::vector<MarkLayerSpec>& marks, double dur,
                        const FrameFormat& f) {
    if (marks.empty()) return graph;
    // Two strings grow side by side: chains prepares each mark as [mk1], [mk2] and so on, and
    // overlays lays them on in turn. With two marks, [mb0][mk1] gives [mb1], then [mb1][mk2] gives
    // the unlabelled result. Mark i is input i, so the marks must directly follow the scene's
    // input.
    std::string chains, overlays = graph.starts_with("[") ? graph + "[mb0]" : "[0:v]" + graph + "[mb0]";
    for (size_t i = 1; i <= marks.size(); ++i) {
        const auto& m = marks[i - 1];
        const double start = std::clamp(double(m.start_ms) / 1000.0, 0.0, dur);
        // Keeps the window inside the scene and its end at or after its start: 2000 to 9000 ms in
        // a 5 s scene becomes 2.0 to 5.0.
        const double end = std::min(std::max(double(m.until_ms) / 1000.0, start), dur);
        auto mw = static_cast<int64_t>(std::round(std::clamp(m.w, 0.002, 1.0) * f.width));
        // Widths are made even, at least 2: a width of 191 becomes 192. The height follows the
        // aspect ratio, also even, through "-2".
        if (mw % 2) ++mw;
        if (mw < 3) mw = 2;
        // Transparent frames in front delay the mark, so its own animation begins when it appears;
        // its last frame is then held so that it does not run out early.
        std::string chain = fmt::format(
            "scale={}:-2:flags=bicubic,format=rgba,tpad=start_duration={:.3f}:start_mode=add:color=black@0.0:"
            "stop_mode=clone:stop_duration={:.3f}",
            mw, start, dur);
        // Fades only a mark that leaves more than 0.05 s before the scene ends; others stay until
        // the cut. The fade is half the visible time within 0.04 to 0.25 s, so 0.3 s visible gives
        // 0.15.
        if (end < dur - 0.05) {
            double fade = std::clamp((end - start) * 0.5, 0.04, 0.25);
            chain += fmt::format(",fade=t=out:st={:.3f}:d={:.3f}:alpha=1", end - fade, fade);
        }
        chains += fmt::format("[{0}:v]{1}[mk{0}];", i, chain);
        overlays += fmt::format(
            ";[mb{}][mk{}]overlay=x={}:y={}:eof_action=repeat:format=auto:enable='between(t,{:.3f},{:.3f})'", i - 1, i,
            std::llround(std::clamp(m.x, 0.0, 1.0) * f.width), std::llround(std::clamp(m.y, 0.0, 1.0) * f.height),
            start, end);
        if (i < marks.size()) overlays += fmt::format("[mb{}]", i);
    }
    return chains + overlays;
}

// One input per board in list order, each with its seek options in front of its "-i", so that
// ffmpeg seeks in that file.
std::vector<std::string> board_inputs(const std::vector<BoardVideoSpec>& boards) {
    std::vector<std::string> args;
    for (const auto& b : boards) {
        for (auto& a : seek_args(b.source_in_ms)) args.push_back(a);
        args.insert(args.end(), {"-i", b.path});
    }
    return args;
}

// Lays the boards over the scene one after another, board k being input k. The result ends in an
// open label, "[ov1]" for one board or "[ov0]" for none, so the caller's filters can be written
// straight after it.
std::string board_prefix(const std::vector<BoardVideoSpec>& boards, uint32_t fps) {
    std::string p = "[0:v]setpts=PTS-STARTPTS[ov0];";
    for (size_t k = 1; k <= boards.size(); ++k) {
        const auto& b = boards[k - 1];
        const uint32_t bw = b.w < 3 ? 2 : b.w, bh = b.h < 3 ? 2 : b.h;
        // The video is scaled to cover its box and the excess is cropped, which keeps its
        // proportions. The shift in setpts places its first frame at start_ms, and eof_action=pass
        // shows the scene again if the video ends early.
        p += fmt::format(
            "[{0}:v]scale={1}:{2}:force_original_aspect_ratio=increase,crop={1}:{2},fps={3},"
            "setpts=PTS-STARTPTS+{4:.3f}/TB[ovin{5}];             [ov{5}][ovin{5}]overlay={6}:{7}:"
            "enable='between(t,{4:.3f},{8:.3f})':eof_action=pass[ov{9}];",
            k, bw, bh, fps, double(b.start_ms) / 1000.0, k - 1, b.x, b.y, double(b.end_ms) / 1000.0, k);
    }
    return p + fmt::format("[ov{}]", boards.size());
}

std::vector<std::string> atmosphere_input(const AtmosLayerSpec& a) {
    // No loop length means no input, and it also protects the remainder below from a division by
    // zero. An offset of 7000 in a loop of 3000 starts at 1.000.
    if (a.loop_ms == 0) return {};
    std::vector<std::string> args{"-stream_loop", "-1", "-ss",
                                  fmt::format("{:.3f}", double(a.offset_ms % a.loop_ms) / 1000.0)};
    for (auto& o : input_decoder_args(a.path)) args.push_back(o);
    args.insert(args.end(), {"-i", a.path});
    return args;
}

std::string atmosphere_graph(const std::string& graph, const AtmosLayerSpec& a, size_t input, const FrameFormat& f) {
    std::string layer = fmt::format("scale={}:{}:flags=bicubic,format=rgba", f.width, f.height);
    if (a.flip) layer += ",hflip";
    const double o = std::clamp(a.opacity, 0.0, 1.0);
    // Near full opacity the extra filter is left out, as it would change nothing visible.
    if (o < 0.999) layer += fmt::format(",colorchannelmixer=aa={:.3f}", o);
    return fmt::format("[0:v]{0}[ab];[{1}:v]{2}[at];[ab][at]overlay=x=0:y=0:format=auto", graph, input, layer);
}

std::optional<std::string> punch_filter(double punch, uint32_t fps) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(punch > 0)) return std::nullopt;
    const double a = std::min(punch, 0.3);
    // The punch lasts 0.22 s in whole frames, 7 at 30 fps and at least 1. The zoom starts at 1 + a
    // and falls to 1 along a square curve.
    auto m = static_cast<int64_t>(std::round(0.22 * fps));
    if (m < 2) m = 1;
    const std::string z = fmt::format("(1+{}*pow(max(0,1-on/{}),2))", real_text(a), m);
    // Corners of the centred area to enlarge: at zoom 1.25 and a width of 1000 it runs from 100 to
    // 900. sense=source stretches that area to the whole frame.
    const std::string x0 = fmt::format("(W-W/{})/2", z), y0 = fmt::format("(H-H/{})/2", z);
    const std::string x1 = fmt::format("(W+W/{})/2", z), y1 = fmt::format("(H+H/{})/2", z);
    return fmt::format(
        "perspective=x0='{0}':y0='{1}':x1='{2}':y1='{1}':x2='{0}':y2='{3}':x3='{2}':y3='{3}':sense=source:"
        "eval=frame:interpolation=linear:enable='lt(n,{4})'",
        x0, y0, x1, y1, m);
}

namespace {

// The strength of a light that is drawn at all.
std::optional<double> light_strength(const LightFxSpec& light) {
    double s = std::clamp(light.strength, 0.0, 1.0);
    // Anything below 1%, and NaN as well, counts as no light.
    if (!(s >= 0.01)) return std::nullopt;
    return s;
}

// Width 1920 at half strength gives 18. The minimum of 2 leaves at least 1 pixel where
// light_in_graph halves it.
int64_t glitch_shift(uint32_t width, double strength) { return at_least_two(width * 0.019 * strength); }

std::string white_source(const FrameFormat& f, const std::string& seconds, const std::string& timing) {
    return fmt::format("color=c=white:s={}x{}:r={}:d={},format=gbrp,{}", f.width, f.height, f.fps, seconds, timing);
}

}  // namespace

std::string light_in_graph(const std::string& graph, const LightFxSpec& light, double dur, const FrameFormat& f) {
    auto timing = light_timing(light.kind);
    auto s = light_strength(light);
    if (!timing || !s) return graph;
    const auto [a, b] = *timing;
    // The light stays full for hold seconds, at most a third of the scene, then fades for x
    // seconds. x is cut to what is left of the scene but not below 0.05, and y is the whole
    // length.
    const double hold = std::min(double(light.hold_ms) / 1000.0, dur / 3.0);
    const double x = std::min(b, std::max(dur - hold, 0.05));
    const double y = hold + x;
    const std::string yt = fmt::format("{:.3f}", y);
    const std::string fade = fmt::format("fade=t=out:st={:.3f}:d={:.3f}", hold, x);
    if (light.kind == "leak") {
        // The leak picks up at time a, the point where the one in light_out_graph stops, so the
        // two parts join over the cut.
        auto source = leak_source(light.variant, f.width, f.height, f.fps, y, a, b + hold + a) + "," + fade;
        return screen_blend(graph, "li", source, *s, true);
    }
    // One copy of the scene is trimmed, made to glow and faded, then screened over the other. When
    // it runs out, eof_action=pass lets the scene go on unlit.
    if (light.kind == "bloom")
        return fmt::format(
            "{0},format=gbrp,split[lib][lig];[lig]trim=duration={1},{2},{3}[lio];"
            "[lib][lio]blend=all_mode=screen:all_opacity={4:.3f}:eof_action=pass",
            graph, yt, glow_chain(f.width), fade, *s);
    if (light.kind == "flash") return screen_blend(graph, "li", white_source(f, yt, fade), *s, true);
    // glitch
    const int64_t g = glitch_shift(f.width, *s);
    return fmt::format(
        "{0},rgbashift=rh=-{1}:bh={1}:enable='lt(t,{2:.3f})+between(t,{3:.3f},{4:.3f})',"
        "rgbashift=gv={5}:enable='between(t,{2:.3f},{3:.3f})'",
        graph, g, hold + 0.07, hold + 0.13, hold + 0.2, g / 2);
}

std::string light_out_graph(const std::string& graph, const LightFxSpec& light, double dur, const FrameFormat& f) {
    auto timing = light_timing(light.kind);
    auto s = light_strength(light);
    if (!timing || !s) return graph;
    const auto [a, b] = *timing;
    // The light rises over the last r seconds, at most a third of the scene: a = 0.5 in a 0.9 s
    // scene gives r = 0.3, starting at 0.6.
    const double r = std::min(a, dur / 3.0);
    const std::string rt = fmt::format("{:.3f}", r), st = fmt::format("{:.3f}", dur - r);
    // The fade comes before the padding, so its times count from the start of the light. The black
    // in front delays the light, and black adds nothing in a screen blend.
    const std::string fade = fmt::format("fade=t=in:st=0:d={},tpad=start_duration={}:color=black", rt, st);
    if (light.kind == "leak") {
        auto source =
            leak_source(light.variant, f.width, f.height, f.fps, r, a - r, b + double(light.hold_ms) / 1000.0 + a) +
            "," + fade;
        return screen_blend(graph, "lo", source, *s, false);
    }
    // The copy is cut from the start of the rise and re-timed to zero so the fade fits; the
    // padding then moves it back to its place.
    if (light.kind == "bloom")
        return fmt::format(
            "{0},format=gbrp,split[lob][log];[log]trim=start={1},setpts=PTS-STARTPTS,{2},{3}[loo];"
            "[lob][loo]blend=all_mode=screen:all_opacity={4:.3f}",
            graph, st, glow_chain(f.width), fade, *s);
    if (light.kind == "flash") return screen_blend(graph, "lo", white_source(f, rt, fade), *s, false);
    return fmt::format("{0},rgbashift=rh=-{1}:bh={1}:enable='gte(t,{2})'", graph, glitch_shift(f.width, *s), st);
}

// 2000 ms in a 3 s scene is cut to 1 s and starts at 2.0. A zero length or an empty scene gives no
// filter.
std::optional<std::string> fade_out_filter(uint64_t fade_out_ms, double scene_seconds) {
    const double f = std::min(double(fade_out_ms) / 1000.0, scene_seconds / 3.0);
    if (!(f > 0 && f < scene_seconds)) return std::nullopt;
    return fmt::format("fade=t=out:st={:.3f}:d={:.3f}", scene_seconds - f, f);
}

}  // namespace lumarro::render
