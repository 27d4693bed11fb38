#pragma once
// The filter graph and input list of one scene segment: the scene's picture
// (with its camera move), looped or held video, or plain colour background,
// filled to the frame, with its board videos, marks, text card, atmosphere, colour-graded by the request's
// look, with its start punch, entered through its transition, ending in its
// fade-out, and lit by its light effects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/layers.hpp"
#include "render/request.hpp"
#include "render/still_camera.hpp"

namespace lumarro::render {

struct SceneGraphInput {
    const RenderScene* scene = nullptr;
    EncoderSetup enc;
    std::string highlight_colour;  // accent of a card that has none
    std::string card_font;         // font file of the text card (may be empty)
    double card_size = 48;         // the card's base text size in pixels
    LookSpec look;                 // its grade applies to scenes whose grade flag is set
    std::string output_path;
    std::optional<std::pair<std::string, double>> outgoing_handle;  // path, seconds
    // The previous scene's handle clip and the length of the cross transition
    // that blends it into this scene's start.
    std::optional<std::pair<std::string, double>> incoming_handle;
    // Drawn as raw frames for the single encoder: the seconds the stream runs
    // on past the scene's end for the next scene's cross transition, and the
    // length of the cross transition that enters this scene (blended by a
    // graph of its own from the previous scene's tail and this scene's head).
    std::optional<double> outgoing_tail;
    std::optional<double> incoming_blend;
    std::optional<uint64_t> held_video_ms;  // measured length of a held video
    std::optional<uint64_t> frame_limit;    // most frames the segment writes
    // Camera moves sampled with the earlier cubic filter instead of the
    // bilinear one: only to compare the two.
    bool cubic_camera = false;
};

// The three camera expressions (zoom, x, y) of a move over `last_frame` frames.
struct CameraExprs {
    std::string z, cx, cy;
};
CameraExprs camera_expressions(const KenBurnsSpec& move, uint64_t last_frame, uint32_t fps);
// The same move's values at one frame, as the expressions give them.
CameraView camera_view(const KenBurnsSpec& move, uint64_t last_frame, uint32_t fps, uint64_t frame);

// Whether the scene is a held video long enough to have its length measured.
bool wants_held_length(const RenderScene& scene);

SegmentPlan scene_segment_plan(const SceneGraphInput& in);

}  // namespace lumarro::render
