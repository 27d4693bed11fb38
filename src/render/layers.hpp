#pragma once
// The compositing of picture, video and graphic layers over a rendered base
// video: the filter graph of one pass, the command lines that encode a pass,
// and the command of one scene segment (with its optional transition handle).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ass/text.hpp"
#include "encoders/catalogue.hpp"
#include "render/request.hpp"
#include "render/still_camera.hpp"

namespace lumarro::render {

struct LayerPass {
    std::vector<std::string> base_inputs;  // opens the base video as input 0
    std::vector<const OverlaySpec*> overlays;
    std::vector<const GraphicLayerSpec*> graphics;
    std::optional<std::string> final_chain;  // output labelled "vout" (captions)
    double pass_start = 0;
    double pass_end = 0;
    std::optional<std::string> extra_filter;  // output labelled "fin" (the look's finish)
    bool chunk_relative = false;
};

struct LayerContext {
    std::string font_file;
    double font_size = 48;
    std::string default_colour = "white";
    double video_end = 0;  // seconds; NaN: no limit
    uint32_t width = 0, height = 0;
};

struct LayerGraph {
    std::vector<std::string> args;     // "-y", the base inputs, one input per overlay
    std::vector<std::string> filters;  // statements, joined with ";"
    std::string last_label;            // without brackets
};

LayerGraph build_layer_graph(const LayerPass& pass, const LayerContext& ctx);

struct EncoderSetup {
    gpu::VideoEncoder encoder = gpu::VideoEncoder::Cpu;
    uint32_t width = 0, height = 0, fps = 30;
    std::string preset = "veryfast";
};

std::string with_hw_upload(gpu::VideoEncoder e, std::string_view chain);
void close_empty_graph(std::vector<std::string>& filters, std::string& label);

// A compositing run stopped after a number of frames, or after a duration.
std::vector<std::string> layer_command_frames(LayerGraph graph, const EncoderSetup& enc, uint64_t frames,
                                              const std::string& output);
std::vector<std::string> layer_command_duration(LayerGraph graph, const EncoderSetup& enc, double seconds,
                                                const std::string& output);

struct SegmentPlan {
    std::vector<std::string> inputs;
    std::string chain;
    std::string duration_text;
    std::optional<std::string> prefix;
    std::optional<std::string> handle_path;
    std::string output_path;
    double handle_duration = 0;
    uint32_t fps = 30;
    bool use_graph = false;
    std::optional<uint64_t> frames;  // most frames of the segment (not of the handle)
    // A scene entered through a cross transition that a graph of its own
    // blends: the scene's frames before the blend that open its stream, the
    // blended frames, the blend graph and its inputs after the two raw ones.
    uint64_t head_frames = 0;
    uint64_t blend_frames = 0;
    std::optional<std::string> blend_graph;
    std::vector<std::string> blend_inputs;
    // Set when the blend is a plain cross-fade of this many seconds with
    // nothing drawn over it: this program blends it (giving the graph's frames).
    std::optional<double> blend_fade;
    // Set when the scene is only a picture under a camera move: this program
    // draws its stream instead of the graph (which gives the same frames).
    std::optional<StillCamera> still;
};

std::vector<std::string> segment_command(const SegmentPlan& plan, const EncoderSetup& enc);

// The input options of raw frames of the render's size ("-f rawvideo" ...).
std::vector<std::string> raw_input_args(const EncoderSetup& enc);
// The bytes of one raw frame.
uint64_t raw_frame_bytes(const EncoderSetup& enc);
// The command drawing a scene as `frames` raw frames on standard output.
std::vector<std::string> stream_command(const SegmentPlan& plan, const EncoderSetup& enc, uint64_t frames);

// The parts joined with the separator between them (the captions writer's helper).
using text::join;

}  // namespace lumarro::render
