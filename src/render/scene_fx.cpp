#include "render/scene_fx.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "render/filters.hpp"

namespace lumarro::render {

namespace {

std::string xfade(std::string_view name, double d) {
    return fmt::format("[th][tb]xfade=transition={}:duration={:.3f}:offset=0", name, d);
}

// A pixel amount that never drops below 2 (ffmpeg's blur and shift need it).
int64_t at_least_two(double v) {
    auto n = static_cast<int64_t>(std::round(v));
    return n < 3 ? 2 : n;
}

}  // namespace

std::string cross_transition_graph(const std::string& graph, const CrossTransition& t, const FrameFormat& f) {
    const double d = t.seconds;
    const size_t h = t.handle_input;
    const std::string fin = fmt::format("fps={},format=yuv420p,setsar=1,settb=AVTB,setpts=PTS-STARTPTS", f.fps);
    const std::string base = graph.starts_with("[") || t.board_prefix ? graph : "[0:v]" + graph;
    auto prepared = [&] { return fmt::format("{0},{1}[tb];[{2}:v]scale={3}:{4},{1}[th];", base, fin, h, f.width, f.height); };

    if (t.kind == "whip" || t.kind == "whip-right") {
        int64_t b = std::min<int64_t>(at_least_two(double(f.width) / 28.0), 1024);
        return prepared() + fmt::format("{},avgblur=sizeX={}:sizeY=1:enable='between(t,{:.3f},{:.3f})'",
                                        xfade(t.kind == "whip" ? "slideleft" : "slideright", d), b, 0.12 * d, 0.88 * d);
    }
    if (t.kind == "zoom-through") {
        auto m = std::max<int64_t>(static_cast<int64_t>(std::round(f.fps * d)), 1);
        std::string in = perspective_zoom(fmt::format("(1+0.3*pow(1-min(1,on/{}),2))", m));
        std::string out = perspective_zoom(fmt::format("(1+1.6*pow(min(1,on/{}),2))", m));
        return fmt::format("{0},{1},{2}[tb];[{3}:v]scale={4}:{5},{1},{6}[th];{7}", base, fin, in, h, f.width, f.height,
                           out, xfade("fade", d));
    }
    if (t.kind == "slice") {
        int64_t s = at_least_two(f.width * 0.019);
        return prepared() + fmt::format("{0},rgbashift=rh=-{1}:bh={1}:enable='lt(t,{2:.3f})'", xfade("hlslice", d), s, d);
    }
    if (t.matte && is_clip_transition(t.kind)) {
        // A hard cut halfway, hidden under the matte video laid over it.
        return prepared() + fmt::format(
                                "[th]trim=end={0:.3f}[ta];[tb]trim=start={0:.3f},setpts=PTS-STARTPTS[tz];"
                                "[ta][tz]concat=n=2:v=1:a=0[tc];[{1}:v]scale={2}:{3}:flags=bicubic,format=rgba[td];"
                                "[tc][td]overlay=x=0:y=0:eof_action=pass:format=auto",
                                d / 2, h + 1, f.width, f.height);
    }
    if (t.kind == "dissolve" || is_clip_transition(t.kind)) return prepared() + xfade("fade", d);
    return graph;
}

std::optional<std::string> entrance_filter(std::string_view kind, uint64_t duration_ms, double scene_seconds,
                                           const FrameFormat& f) {
    const double d = std::min(double(duration_ms) / 1000.0, scene_seconds / 3.0);
    if (!(d > 0)) return std::nullopt;
    const std::string dt = fmt::format("{:.3f}", d);
    const uint32_t W = f.width, H = f.height;
    if (kind == "fade") return fmt::format("fade=t=in:st=0:d={}", dt);
    if (kind == "rise")
        return fmt::format("pad={0}:{1}:0:{2}:color=black,crop={0}:{2}:0:'{2}*t/{3}'", W, 2 * uint64_t(H), H, dt);
    if (kind == "slide")
        return fmt::format("pad={0}:{1}:{2}:0:color=black,crop={2}:{1}:'{2}*t/{3}':0", 2 * uint64_t(W), H, W, dt);
    if (kind == "slide-right")
        return fmt::format("pad={0}:{1}:0:0:color=black,crop={2}:{1}:'{2}*({3}-t)/{3}':0", 2 * uint64_t(W), H, W, dt);
    if (kind == "zoom") {
        auto m = std::max<int64_t>(static_cast<int64_t>(std::floor(f.fps * d)), 1);
        std::string z = fmt::format("(1+0.06*(1-min(1,on/{})))", m);
        std::string w = fmt::format("(W/{})", z), h = fmt::format("(H/{})", z);
        std::string x = fmt::format("((W-{})/2)", w), y = fmt::format("((H-{})/2)", h);
        return fmt::format(
            "perspective=x0='{0}':y0='{1}':x1='{0}+{2}':y1='{1}':                 "
            "x2='{0}':y2='{1}+{3}':x3='{0}+{2}':y3='{1}+{3}':                 "
            "sense=source:eval=frame:interpolation=cubic",
            x, y, w, h);
    }
    return std::nullopt;
}

std::optional<std::string> fade_out_filter(uint64_t fade_out_ms, double scene_seconds) {
    const double f = std::min(double(fade_out_ms) / 1000.0, scene_seconds / 3.0);
    if (!(f > 0 && f < scene_seconds)) return std::nullopt;
    return fmt::format("fade=t=out:st={:.3f}:d={:.3f}", scene_seconds - f, f);
}

}  // namespace lumarro::render
