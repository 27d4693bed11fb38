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

namespace {

// What every step of a scene's plan reads: the scene, its frame and its
// lengths, and what it shows.
struct SceneShape {
    const SceneGraphInput& in;
    const RenderScene& sc;
    FrameFormat frame;
    double dur = 0;               // the scene's own seconds
    std::string total_text = {};  // its seconds with the frames it runs on for the next scene
    bool video = false, picture = false;
    bool boards = false;  // board videos laid over a video
    bool marks = false;   // small pictures pinned on a picture
};

SceneShape scene_shape(const SceneGraphInput& in) {
    const RenderScene& sc = *in.scene;
    SceneShape s{.in = in, .sc = sc, .frame = FrameFormat{in.enc.width, in.enc.height, in.enc.fps}};
    s.dur = scene_seconds(sc);
    const double tail = in.outgoing_handle ? in.outgoing_handle->second : in.outgoing_tail.value_or(0.0);
    s.total_text = fmt::format("{:.3f}", s.dur + tail);
    s.video = sc.shows_video();
    s.picture = sc.shows_picture();
    s.boards = s.video && !sc.overlays.empty();
    s.marks = s.picture && !sc.marks.empty();
    return s;
}

// The scene's own inputs: its video with the board videos, its picture with
// the marks, or a plain colour (a text card's background).
std::vector<std::string> scene_inputs(const SceneShape& s) {
    const RenderScene& sc = s.sc;
    std::vector<std::string> inputs{"-y"};
    if (s.video) {
        if (!sc.hold_last) inputs.insert(inputs.end(), {"-stream_loop", "-1"});
        append(inputs, seek_args(sc.source_in_ms));
        inputs.insert(inputs.end(), {"-i", *sc.visual_path});
        append(inputs, board_inputs(sc.overlays));
    } else if (s.picture) {
        inputs.insert(inputs.end(), {"-i", *sc.visual_path});
        append(inputs, mark_inputs(sc.marks));
    } else {
        std::string colour = "0x0B0B0E";
        if (sc.graphic)
            colour =
                card_background(sc.graphic->background_color, sc.graphic->accent_color.value_or(s.in.highlight_colour));
        inputs.insert(inputs.end(),
                      {"-f", "lavfi", "-t", s.total_text, "-i",
                       fmt::format("color=c={}:s={}x{}:r={}", colour, s.frame.width, s.frame.height, s.frame.fps)});
    }
    return inputs;
}

// How the scene is entered from the previous one, and the input numbers of
// what it adds after its own inputs.
struct SceneEntry {
    std::optional<size_t> atmosphere_input;
    bool cross = false;  // blended in this scene's graph from the previous scene's handle clip
    bool blend = false;  // blended by a graph of its own from the previous scene's tail
    size_t handle_input = 0;
    bool matte = false;  // the transition's matte clip is an input
    std::vector<std::string> matte_args;
};

// Further inputs, numbered in the order they are added after the scene's own
// (the board videos of a video or the marks of a picture): the atmosphere
// clip of a picture, then the previous scene's continuation (and the matte
// laid over a cut) when this scene is entered through a cross transition.
SceneEntry add_entry_inputs(const SceneShape& s, std::vector<std::string>& inputs) {
    const RenderScene& sc = s.sc;
    SceneEntry e;
    size_t count = 1 + (s.boards ? sc.overlays.size() : 0) + (s.marks ? sc.marks.size() : 0);
    if (s.picture && sc.atmosphere) {
        auto args = atmosphere_input(*sc.atmosphere);
        if (!args.empty()) {
            append(inputs, args);
            e.atmosphere_input = count++;
        }
    }
    const auto& tr = sc.transition;
    e.cross = tr && s.in.incoming_handle && is_handle_transition(tr->kind);
    e.blend = !e.cross && tr && s.in.incoming_blend && is_handle_transition(tr->kind);
    e.handle_input = count;
    std::error_code ec;
    if ((e.cross || e.blend) && is_clip_transition(tr->kind) && tr->clip &&
        std::filesystem::is_regular_file(*tr->clip, ec)) {
        e.matte = true;
        e.matte_args = input_decoder_args(*tr->clip);
        e.matte_args.insert(e.matte_args.end(), {"-i", *tr->clip});
    }
    if (e.cross) {
        inputs.insert(inputs.end(), {"-i", s.in.incoming_handle->first});
        append(inputs, e.matte_args);
    }
    return e;
}

// The scene's picture filled to the frame: a held video (settling into a
// slow zoom on its last frame when it stops well before the scene ends), a
// picture under its camera move, a still picture or the plain colour.
struct PictureGraph {
    std::string graph;
    // The graph of a picture under a camera move, which this program can
    // draw itself while nothing else is added to it.
    std::optional<std::string> camera_graph;
};

PictureGraph picture_graph(const SceneShape& s) {
    const RenderScene& sc = s.sc;
    const uint32_t W = s.frame.width, H = s.frame.height, fps = s.frame.fps;
    const std::string fill = fmt::format("scale={0}:{1}:force_original_aspect_ratio=increase", W, H);
    const std::string filled = fmt::format("{},crop={}:{},fps={}", fill, W, H, fps);
    // A picture is scaled and cropped once, then repeated as the scene's frames.
    const std::string repeat = still_frames(fps, s.total_text);
    PictureGraph out;
    if (s.video && sc.hold_last) {
        out.graph = fmt::format("tpad=stop_mode=clone:stop_duration={},{}", s.total_text, filled);
        // The clip stops where its file ends, less the offset the scene entered it at.
        const uint64_t entered = sc.source_in_ms;
        if (s.in.held_video_ms && *s.in.held_video_ms > entered && s.dur > 2.0) {
            double clip = double(*s.in.held_video_ms - entered) / 1000.0;
            if (s.dur - clip >= 2.0) {
                double first = std::round(clip * fps);
                double n = std::max(std::floor(s.dur * fps) - 1, first + 1) - first;
                std::string t = fmt::format("clip((on-{})/{},0,1)", real_text(first), real_text(n));
                std::string z = fmt::format("(1+{0:.4f}*{1}*{1}*(3-2*{1}))", 0.04, t);
                std::string w = fmt::format("(W/{})", z), h = fmt::format("(H/{})", z);
                std::string x = fmt::format("((W-{})/2)", w), y = fmt::format("((H-{})/2)", h);
                out.graph += fmt::format(",{}:enable='gte(n,{})'", rectangle_view(x, y, w, h, s.in.cubic_camera),
                                         real_text(first));
            }
        }
    } else if (s.picture && sc.ken_burns) {
        auto ex = camera_expressions(*sc.ken_burns, last_frame_of(s.dur, fps), fps);
        std::string w = fmt::format("(W/{})", ex.z), h = fmt::format("(H/{})", ex.z);
        std::string x0 = fmt::format("((W-{})*{})", w, ex.cx), y0 = fmt::format("((H-{})*{})", h, ex.cy);
        out.graph = fmt::format("{}:flags=bicubic,crop={}:{},{},{}", fill, W, H, repeat,
                                rectangle_view(x0, y0, w, h, s.in.cubic_camera));
        if (!s.in.cubic_camera) out.camera_graph = out.graph;
    } else if (s.picture) {
        out.graph = fmt::format("{},crop={}:{},{}", fill, W, H, repeat);
    } else {
        out.graph = filled;
    }
    return out;
}

// The look's grade over the scene, blended in at the look's strength.
std::string graded(std::string graph, const LookSpec& look) {
    double g = std::clamp(look.strength, 0.0, 1.0);
    if (g >= 0.999) return fmt::format("{},{}", graph, *look.grade);
    if (g > 0.001)
        return fmt::format(
            "{0},format=gbrp,split[gro][grg];[grg]{1},format=gbrp[grd];[grd][gro]blend=all_mode=normal:"
            "all_opacity={2:.3f}",
            graph, *look.grade, g);
    return graph;
}

// What is drawn over the picture: the atmosphere clip, the look's grade, the
// marks, the text card and the start punch.
std::string dressed(const SceneShape& s, std::string graph, std::optional<size_t> atmosphere_input) {
    const RenderScene& sc = s.sc;
    if (atmosphere_input) graph = atmosphere_graph(graph, *sc.atmosphere, *atmosphere_input, s.frame);
    if (sc.grade && s.in.look.grade) graph = graded(std::move(graph), s.in.look);
    if (s.marks) graph = marks_graph(graph, sc.marks, s.dur, s.frame);
    if (sc.graphic) {
        CardStyle style{s.in.card_font, s.in.card_size, s.in.highlight_colour};
        graph = fmt::format("{},{}", graph, text_card(*sc.graphic, style, s.dur, s.frame));
    }
    if (auto p = punch_filter(sc.punch, s.frame.fps)) graph += "," + *p;
    return graph;
}

// The fade-out and the lights, which go over the blended start of the scene too.
std::string end_effects(const SceneShape& s, std::string g) {
    const RenderScene& sc = s.sc;
    if (auto f = fade_out_filter(sc.fade_out_ms, s.dur)) g += "," + *f;
    if (sc.light_in) g = light_in_graph(g, *sc.light_in, s.dur, s.frame);
    if (sc.light_out) g = light_out_graph(g, *sc.light_out, s.dur, s.frame);
    return g;
}

// Whether nothing is drawn after a blended start.
bool bare_after_blend(const SceneShape& s) { return end_effects(s, "[po]null") == "[po]null"; }

// A start blended by a graph of its own. The stream starts with the scene's
// first frames as they are before the blend, then carries on with the whole
// scene finished; the blend graph (input 0 those first frames, input 1 the
// previous scene's tail, then the matte) replaces the blended frames.
std::string blended_start(const SceneShape& s, const SceneEntry& e, const std::string& graph, SegmentPlan& plan) {
    const auto& tr = *s.sc.transition;
    const double d = *s.in.incoming_blend;
    plan.blend_frames = std::max<uint64_t>(static_cast<uint64_t>(std::ceil(d * s.frame.fps - 1e-6)), 1);
    plan.head_frames = plan.blend_frames + 1;
    const std::string base = graph.starts_with("[") || s.boards ? graph : "[0:v]" + graph;
    const CrossTransition t{tr.kind, d, 1, e.matte, false};
    plan.blend_graph = end_effects(s, cross_transition_graph("null", t, s.frame));
    plan.blend_inputs = e.matte_args;
    if (is_plain_fade(t) && bare_after_blend(s)) plan.blend_fade = d;
    return fmt::format(
        "{},split=2[hd][po];[hd]trim=end_frame={},format=yuv420p,setsar=1[hdo];{},format=yuv420p,"
        "setsar=1[pm];[hdo][pm]concat=n=2:v=1:a=0",
        base, plan.head_frames, end_effects(s, "[po]null"));
}

// The scene's start as it is entered (a cross transition from the previous
// scene's handle clip, a blended start, or an entrance on its own picture),
// and its end effects.
std::string entered(const SceneShape& s, const SceneEntry& e, std::string graph, SegmentPlan& plan) {
    const auto& tr = s.sc.transition;
    if (e.cross) {
        const CrossTransition t{tr->kind, s.in.incoming_handle->second, e.handle_input, e.matte, s.boards};
        return end_effects(s, cross_transition_graph(graph, t, s.frame));
    }
    if (e.blend) return blended_start(s, e, graph, plan);
    if (tr && !is_handle_transition(tr->kind))
        if (auto entrance = entrance_filter(tr->kind, tr->duration_ms, s.dur, s.frame)) graph += "," + *entrance;
    return end_effects(s, graph);
}

}  // namespace

SegmentPlan scene_segment_plan(const SceneGraphInput& in) {
    const SceneShape s = scene_shape(in);
    const RenderScene& sc = s.sc;
    SegmentPlan plan;
    plan.inputs = scene_inputs(s);
    const SceneEntry entry = add_entry_inputs(s, plan.inputs);
    const PictureGraph picture = picture_graph(s);
    const std::string dressed_graph = dressed(s, picture.graph, entry.atmosphere_input);
    const std::string graph = entered(s, entry, dressed_graph, plan);

    if (s.boards) plan.prefix = board_prefix(sc.overlays, s.frame.fps);
    // A picture under a camera move with nothing else drawn is this program's
    // to draw. A blended start repeats the scene's first frames before the
    // whole scene; with nothing drawn after the blend the stream is the
    // move's frames twice over.
    const bool camera_only = picture.camera_graph && dressed_graph == *picture.camera_graph && !in.outgoing_handle;
    if (camera_only && !entry.cross && (entry.blend ? bare_after_blend(s) : graph == *picture.camera_graph))
        plan.still = StillCamera{*sc.visual_path, *sc.ken_burns, last_frame_of(s.dur, s.frame.fps), s.frame.fps,
                                 plan.head_frames};

    plan.chain = graph;
    plan.duration_text = fmt::format("{:.3f}", s.dur);
    plan.output_path = in.output_path;
    plan.fps = s.frame.fps;
    plan.frames = in.frame_limit;
    if (in.outgoing_handle) {
        plan.handle_path = in.outgoing_handle->first;
        plan.handle_duration = in.outgoing_handle->second;
    }
    plan.use_graph = in.outgoing_handle.has_value() || entry.cross || entry.blend || s.boards || s.marks ||
                     entry.atmosphere_input || graph.starts_with("[") || graph.find(';') != std::string::npos;
    return plan;
}

}  // namespace lumarro::render
