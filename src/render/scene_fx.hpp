#pragma once
// The effect layers of one scene's filter graph: the board videos over a
// video, the marks pinned on a still picture, the atmosphere clip laid over it, the start punch, the cross transition
// that blends the previous scene's handle clip into this scene's start, the entrances drawn on the scene's own picture,
// the fade-out at its end and the light effects (leak, bloom, flash, glitch) at its start and end. Each takes the graph
// text so far and answers the rewritten text, whose last chain stays unlabelled so later layers and the segment command
// can extend it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/request.hpp"

namespace lumarro::render {

struct FrameFormat {
    uint32_t width = 0, height = 0, fps = 30;
};

// How this scene meets the previous one's handle clip.
struct CrossTransition {
    std::string_view kind;
    double seconds = 0;         // length of the blend
    size_t handle_input = 0;    // input number of the handle clip; the matte follows it
    bool matte = false;         // a matte clip is an input
    bool board_prefix = false;  // the graph continues a board-video prefix
};

// Whether the transition is a plain cross-fade (a dissolve, or a drawn
// transition whose matte clip is missing).
bool is_plain_fade(const CrossTransition& t);

// The graph with the handle clip blended in; one unlabelled stream at its end.
std::string cross_transition_graph(const std::string& graph, const CrossTransition& t, const FrameFormat& f);

// The filter of an entrance ("fade", "rise", "slide", "slide-right", "zoom")
// lasting `duration_ms` at most a third of the scene; none for other kinds.
std::optional<std::string> entrance_filter(std::string_view kind, uint64_t duration_ms, double scene_seconds,
                                           const FrameFormat& f);

// The fade to black over the scene's last `fade_out_ms` (at most a third of it).
std::optional<std::string> fade_out_filter(uint64_t fade_out_ms, double scene_seconds);

// The input options of a scene's atmosphere clip (looped, started at its
// offset), or none when the clip is not used.
std::vector<std::string> atmosphere_input(const AtmosLayerSpec& a);
// The graph with the atmosphere clip (input `input`) laid over it.
std::string atmosphere_graph(const std::string& graph, const AtmosLayerSpec& a, size_t input, const FrameFormat& f);

// The inputs of a picture scene's marks (input 1 onward) and the graph with
// each mark pinned over its span of the scene.
std::vector<std::string> mark_inputs(const std::vector<MarkLayerSpec>& marks);
std::string marks_graph(const std::string& graph, const std::vector<MarkLayerSpec>& marks, double scene_seconds,
                        const FrameFormat& f);

// The inputs of a video scene's board videos (input 1 onward) and the graph
// prefix laying them over the video; the scene's graph continues from it.
std::vector<std::string> board_inputs(const std::vector<BoardVideoSpec>& boards);
std::string board_prefix(const std::vector<BoardVideoSpec>& boards, uint32_t fps);

// The zoom kick on the first frames, or none without a punch.
std::optional<std::string> punch_filter(double punch, uint32_t fps);

// The graph with the light at the scene's start, or at its end.
std::string light_in_graph(const std::string& graph, const LightFxSpec& light, double scene_seconds,
                           const FrameFormat& f);
std::string light_out_graph(const std::string& graph, const LightFxSpec& light, double scene_seconds,
                            const FrameFormat& f);

}  // namespace lumarro::render
