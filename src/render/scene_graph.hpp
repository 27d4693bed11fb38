#pragma once
// The filter graph and input list of one scene segment: the scene's picture
// (with its camera move), looped or held video, or plain colour background,
// filled to the frame, optionally colour-graded by the request's look.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/layers.hpp"

namespace lumarro::render {

struct CameraKey {
    double ms = 0, zoom = 1, x = 0.5, y = 0.5;
};
struct CameraMove {
    double startZoom = 1, endZoom = 1;
    double startX = 0.5, startY = 0.5, endX = 0.5, endY = 0.5;
    std::vector<CameraKey> keys;
};

struct SceneSource {
    std::optional<std::string> visualPath;
    std::string visualKind;
    uint64_t sourceInMs = 0;
    bool holdLast = false;
    uint64_t durationMs = 0;
    std::optional<CameraMove> kenBurns;
    // The card's colours when the scene has a text card (they colour a
    // background without picture).
    bool has_card = false;
    std::optional<std::string> cardBackground, cardAccent;
    bool grade = false;
};

struct SceneLook {
    std::optional<std::string> grade;
    double strength = 1.0;
};

struct SceneGraphInput {
    const SceneSource* scene = nullptr;
    EncoderSetup enc;
    std::string highlight_colour;  // accent of a card that has none
    SceneLook look;
    std::string output_path;
    std::optional<std::pair<std::string, double>> outgoing_handle;  // path, seconds
    std::optional<uint64_t> held_video_ms;  // measured length of a held video
};

// The three camera expressions (zoom, x, y) of a move over `last_frame` frames.
struct CameraExprs {
    std::string z, cx, cy;
};
CameraExprs camera_expressions(const CameraMove& move, uint64_t last_frame, uint32_t fps);

// Whether the scene is a held video long enough to have its length measured.
bool wants_held_length(const SceneSource& scene);

SegmentPlan scene_segment_plan(const SceneGraphInput& in);

}  // namespace lumarro::render
