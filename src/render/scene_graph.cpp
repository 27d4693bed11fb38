#include "render/scene_graph.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "render/filters.hpp"
#include "render/scene_card.hpp"
#include "render/scene_fx.hpp"

namespace lumarro::render {

namespace {

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

double scene_seconds(const RenderScene& s) { return std::max(double(s.duration_ms) / 1000.0, 0.3); }

uint64_t last_frame_of(double dur, uint32_t fps) {
    double frames = std::floor(dur * fps);
    int64_t n = static_cast<int64_t>(frames) - 1;
    return static_cast<uint64_t>(std::max<int64_t>(n, 1));
}

struct KeyEntry {
    uint64_t frame;
    double zoom, x, y;
};

std::string key_chain(const std::vector<KeyEntry>& keys, double KeyEntry::* field) {
    std::string e = fmt::format("{:.5f}", keys.back().*field);
    for (size_t i = keys.size() - 1; i-- > 0;) {
        const auto& a = keys[i];
        const auto& b = keys[i + 1];
        std::string t = fmt::format("clip((on-{})/{},0,1)", a.frame, b.frame - a.frame);
        std::string s = fmt::format("({0}*{0}*(3-2*{0}))", t);
        e = fmt::format("if(lt(on,{}),{:.5f}+{:.5f}*{},{})", b.frame, a.*field, b.*field - a.*field, s, e);
    }
    return fmt::format("({})", e);
}

// A move's keys as the camera follows them: sorted, on whole frames within
// the scene, one per frame (the later wins), at most eight, values clamped.
std::vector<KeyEntry> camera_keys(const KenBurnsSpec& move, uint64_t last_frame, uint32_t fps) {
    std::vector<CameraKeySpec> keys;
    for (const auto& k : move.keys)
        if (std::isfinite(k.ms)) keys.push_back(k);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CameraKeySpec& a, const CameraKeySpec& b) { return a.ms < b.ms; });
    std::vector<KeyEntry> entries;
    for (const auto& k : keys) {
        double f = std::round(k.ms / 1000.0 * fps);
        uint64_t frame = f <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(f), last_frame);
        KeyEntry e{frame, std::clamp(k.zoom, 1.0, 4.0), std::clamp(k.x, 0.0, 1.0), std::clamp(k.y, 0.0, 1.0)};
        if (!entries.empty() && entries.back().frame == frame) {
            entries.back() = e;
            continue;
        }
        if (entries.size() == 8) continue;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

CameraExprs camera_expressions(const KenBurnsSpec& move, uint64_t last_frame, uint32_t fps) {
    if (move.keys.empty()) {
        double sx = std::clamp(move.start_x, 0.0, 1.0), sy = std::clamp(move.start_y, 0.0, 1.0);
        double sz = std::max(move.start_zoom, 1.0);
        std::string p = fmt::format("(on/{})", last_frame);
        return {fmt::format("({}+{}*{})", real_text(sz), real_text(std::max(move.end_zoom, 1.0) - sz), p),
                fmt::format("({}+{}*{})", real_text(sx), real_text(std::clamp(move.end_x, 0.0, 1.0) - sx), p),
                fmt::format("({}+{}*{})", real_text(sy), real_text(std::clamp(move.end_y, 0.0, 1.0) - sy), p)};
    }
    const auto entries = camera_keys(move, last_frame, fps);
    if (entries.empty()) return {"1", "0.5", "0.5"};
    return {key_chain(entries, &KeyEntry::zoom), key_chain(entries, &KeyEntry::x), key_chain(entries, &KeyEntry::y)};
}

CameraView camera_view(const KenBurnsSpec& move, uint64_t last_frame, uint32_t fps, uint64_t frame) {
    const double on = double(frame);
    if (move.keys.empty()) {
        // Past the last frame (the frames a cross transition runs on) the
        // move carries on at its pace, as the expressions do.
        const double p = on / double(std::max<uint64_t>(last_frame, 1));
        double sx = std::clamp(move.start_x, 0.0, 1.0), sy = std::clamp(move.start_y, 0.0, 1.0);
        double sz = std::max(move.start_zoom, 1.0);
        return {sz + (std::max(move.end_zoom, 1.0) - sz) * p, sx + (std::clamp(move.end_x, 0.0, 1.0) - sx) * p,
                sy + (std::clamp(move.end_y, 0.0, 1.0) - sy) * p};
    }
    const auto keys = camera_keys(move, last_frame, fps);
    if (keys.empty()) return {1, 0.5, 0.5};
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const auto& a = keys[i];
        const auto& b = keys[i + 1];
        if (on >= double(b.frame)) continue;
        const double t = std::clamp((on - double(a.frame)) / double(b.frame - a.frame), 0.0, 1.0);
        const double s = t * t * (3 - 2 * t);
        return {a.zoom + (b.zoom - a.zoom) * s, a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s};
    }
    return {keys.back().zoom, keys.back().x, keys.back().y};
}

bool wants_held_length(const RenderScene& scene) {
    return scene.shows_video() && scene.hold_last && scene_seconds(scene) > 2.0;
}

SegmentPlan scene_segment_plan(const SceneGraphInput& in) {
    const RenderScene& sc = *in.scene;
    const uint32_t W = in.enc.width, H = in.enc.height, fps = in.enc.fps;
    const double dur = scene_seconds(sc);
    const std::string dur_text = fmt::format("{:.3f}", dur);
    const double tail = in.outgoing_handle ? in.outgoing_handle->second : in.outgoing_tail.value_or(0.0);
    const std::string total_text = fmt::format("{:.3f}", dur + tail);
    const bool video = sc.shows_video();
    const bool picture = sc.shows_picture();

    SegmentPlan plan;
    plan.inputs.push_back("-y");
    if (video) {
        if (!sc.hold_last) plan.inputs.insert(plan.inputs.end(), {"-stream_loop", "-1"});
        for (auto& a : seek_args(sc.source_in_ms)) plan.inputs.push_back(a);
        plan.inputs.insert(plan.inputs.end(), {"-i", *sc.visual_path});
        append(plan.inputs, board_inputs(sc.overlays));
    } else if (picture) {
        plan.inputs.insert(plan.inputs.end(), {"-i", *sc.visual_path});
        append(plan.inputs, mark_inputs(sc.marks));
    } else {
        std::string colour = "0x0B0B0E";
        if (sc.graphic)
            colour =
                card_background(sc.graphic->background_color, sc.graphic->accent_color.value_or(in.highlight_colour));
        plan.inputs.insert(plan.inputs.end(), {"-f", "lavfi", "-t", total_text, "-i",
                                               fmt::format("color=c={}:s={}x{}:r={}", colour, W, H, fps)});
    }

    // Further inputs, numbered in the order they are added: the board videos
    // of a video or the marks of a picture (above), the atmosphere clip of a
    // picture, then the previous scene's continuation (and the matte laid over
    // a cut) when this scene is entered through a cross transition.
    const bool boards = video && !sc.overlays.empty();
    const bool marks = picture && !sc.marks.empty();
    size_t inputs = 1 + (boards ? sc.overlays.size() : 0) + (marks ? sc.marks.size() : 0);
    std::optional<size_t> atmosphere_input_number;
    if (picture && sc.atmosphere) {
        auto args = atmosphere_input(*sc.atmosphere);
        if (!args.empty()) {
            plan.inputs.insert(plan.inputs.end(), args.begin(), args.end());
            atmosphere_input_number = inputs++;
        }
    }
    const auto& tr = sc.transition;
    const bool cross = tr && in.incoming_handle && is_handle_transition(tr->kind);
    const bool blend = !cross && tr && in.incoming_blend && is_handle_transition(tr->kind);
    const size_t handle_input = inputs;
    bool matte = false;
    std::vector<std::string> matte_args;
    {
        std::error_code ec;
        if ((cross || blend) && is_clip_transition(tr->kind) && tr->clip &&
            std::filesystem::is_regular_file(*tr->clip, ec)) {
            matte = true;
            matte_args = input_decoder_args(*tr->clip);
            matte_args.insert(matte_args.end(), {"-i", *tr->clip});
        }
    }
    if (cross) {
        plan.inputs.insert(plan.inputs.end(), {"-i", in.incoming_handle->first});
        append(plan.inputs, matte_args);
    }

    const std::string fill = fmt::format("scale={0}:{1}:force_original_aspect_ratio=increase", W, H);
    const std::string S = fmt::format("{},crop={}:{},fps={}", fill, W, H, fps);
    // A picture is scaled and cropped once, then repeated as the scene's frames.
    const std::string repeat = still_frames(fps, total_text);
    std::string graph;
    // The graph of a picture under a camera move, which this program can
    // draw itself while nothing else is added to it.
    std::optional<std::string> camera_graph;
    if (video && sc.hold_last) {
        graph = fmt::format("tpad=stop_mode=clone:stop_duration={},{}", total_text, S);
        if (in.held_video_ms && *in.held_video_ms > 0 && dur > 2.0) {
            double clip = double(*in.held_video_ms) / 1000.0;
            if (dur - clip >= 2.0) {
                double s = std::round(clip * fps);
                double n = std::max(std::floor(dur * fps) - 1, s + 1) - s;
                std::string t = fmt::format("clip((on-{})/{},0,1)", real_text(s), real_text(n));
                std::string z = fmt::format("(1+{0:.4f}*{1}*{1}*(3-2*{1}))", 0.04, t);
                std::string w = fmt::format("(W/{})", z), h = fmt::format("(H/{})", z);
                std::string x = fmt::format("((W-{})/2)", w), y = fmt::format("((H-{})/2)", h);
                graph +=
                    fmt::format(",{}:enable='gte(n,{})'", rectangle_view(x, y, w, h, in.cubic_camera), real_text(s));
            }
        }
    } else if (picture && sc.ken_burns) {
        auto ex = camera_expressions(*sc.ken_burns, last_frame_of(dur, fps), fps);
        std::string w = fmt::format("(W/{})", ex.z), h = fmt::format("(H/{})", ex.z);
        std::string x0 = fmt::format("((W-{})*{})", w, ex.cx), y0 = fmt::format("((H-{})*{})", h, ex.cy);
        graph = fmt::format("{}:flags=bicubic,crop={}:{},{},{}", fill, W, H, repeat,
                            rectangle_view(x0, y0, w, h, in.cubic_camera));
        if (!in.cubic_camera) camera_graph = graph;
    } else if (picture) {
        graph = fmt::format("{},crop={}:{},{}", fill, W, H, repeat);
    } else {
        graph = S;
    }

    const FrameFormat frame{W, H, fps};
    if (atmosphere_input_number) graph = atmosphere_graph(graph, *sc.atmosphere, *atmosphere_input_number, frame);

    if (sc.grade && in.look.grade) {
        double g = std::clamp(in.look.strength, 0.0, 1.0);
        if (g >= 0.999)
            graph = fmt::format("{},{}", graph, *in.look.grade);
        else if (g > 0.001)
            graph = fmt::format(
                "{0},format=gbrp,split[gro][grg];[grg]{1},format=gbrp[grd];[grd][gro]blend=all_mode=normal:"
                "all_opacity={2:.3f}",
                graph, *in.look.grade, g);
    }

    if (marks) graph = marks_graph(graph, sc.marks, dur, frame);
    if (sc.graphic) {
        CardStyle style{in.card_font, in.card_size, in.highlight_colour};
        graph = fmt::format("{},{}", graph, text_card(*sc.graphic, style, dur, frame));
    }
    if (auto p = punch_filter(sc.punch, fps)) graph += "," + *p;
    // The fade-out and the lights go over the blended start of the scene too.
    auto after_blend = [&](std::string g) {
        if (auto f = fade_out_filter(sc.fade_out_ms, dur)) g += "," + *f;
        if (sc.light_in) g = light_in_graph(g, *sc.light_in, dur, frame);
        if (sc.light_out) g = light_out_graph(g, *sc.light_out, dur, frame);
        return g;
    };
    const bool camera_only = camera_graph && graph == *camera_graph && !in.outgoing_handle;
    if (cross) {
        const CrossTransition t{tr->kind, in.incoming_handle->second, handle_input, matte, boards};
        graph = after_blend(cross_transition_graph(graph, t, frame));
    } else if (blend) {
        // The stream starts with the scene's first frames as they are before
        // the blend, then carries on with the whole scene finished; the blend
        // graph (input 0 those first frames, input 1 the previous scene's
        // tail, then the matte) replaces the blended frames.
        const double d = *in.incoming_blend;
        plan.blend_frames = std::max<uint64_t>(static_cast<uint64_t>(std::ceil(d * fps - 1e-6)), 1);
        plan.head_frames = plan.blend_frames + 1;
        const std::string base = graph.starts_with("[") || boards ? graph : "[0:v]" + graph;
        graph = fmt::format(
            "{},split=2[hd][po];[hd]trim=end_frame={},format=yuv420p,setsar=1[hdo];{},format=yuv420p,"
            "setsar=1[pm];[hdo][pm]concat=n=2:v=1:a=0",
            base, plan.head_frames, after_blend("[po]null"));
        const CrossTransition t{tr->kind, d, 1, matte, false};
        plan.blend_graph = after_blend(cross_transition_graph("null", t, frame));
        plan.blend_inputs = matte_args;
        if (is_plain_fade(t) && after_blend("[po]null") == "[po]null") plan.blend_fade = d;
    } else {
        if (tr && !is_handle_transition(tr->kind))
            if (auto e = entrance_filter(tr->kind, tr->duration_ms, dur, frame)) graph += "," + *e;
        graph = after_blend(graph);
    }

    if (boards) plan.prefix = board_prefix(sc.overlays, fps);
    // A blended start repeats the scene's first frames before the whole
    // scene; with nothing drawn after the blend the stream is the move's
    // frames twice over.
    if (camera_only && !cross && (blend ? after_blend("[po]null") == "[po]null" : graph == *camera_graph))
        plan.still = StillCamera{*sc.visual_path, *sc.ken_burns, last_frame_of(dur, fps), fps, plan.head_frames};

    plan.chain = graph;
    plan.duration_text = dur_text;
    plan.output_path = in.output_path;
    plan.fps = fps;
    plan.frames = in.frame_limit;
    if (in.outgoing_handle) {
        plan.handle_path = in.outgoing_handle->first;
        plan.handle_duration = in.outgoing_handle->second;
    }
    plan.use_graph = in.outgoing_handle.has_value() || cross || blend || boards || marks || atmosphere_input_number ||
                     graph.starts_with("[") || graph.find(';') != std::string::npos;
    return plan;
}

}  // namespace lumarro::render
