#pragma once
// The picture steps after the scene segments: joining segments without
// re-encoding, the captions filter, the single picture pass, and the
// compositing of overlay and graphic layers (in chunks of whole scenes when
// there are many layers), each with its fallback to the CPU encoder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "render/layers.hpp"
#include "render/progress.hpp"
#include "render/render_state.hpp"

namespace lumarro::render {

// The text of a concat list: one "file '{}'" line per path, an apostrophe
// written as "'\''".
std::string concat_list(const std::vector<std::string>& paths);

// Puts the segments one after another into `output` (a copy for one segment,
// the concat demuxer with stream copy for several).
Status join_segments(Host& host, RenderState& state, const std::vector<std::string>& paths, const std::string& output,
                     const StepProgress& step);

// "ass='{}':fontsdir='{}'" (or without the fonts folder when there is none).
std::string captions_filter(Host& host, const std::filesystem::path& script);
// The graph of the single picture pass: finish and captions, either, or none.
std::optional<std::string> picture_pass_graph(const std::optional<std::string>& finish,
                                              const std::optional<std::string>& captions);

// Runs a step with the settings' encoder; when a hardware encoder fails (and
// the render was not cancelled), switches the settings to the CPU encoder,
// announces it, and runs the step once more.
Result<uint64_t> run_with_cpu_fallback(Host& host, RenderState& state, EncoderSetup& enc, StepProgress step,
                                       const std::function<std::vector<std::string>(const EncoderSetup&)>& build);
// The same for a step of any shape: `run` is called with the settings and the
// progress record (whose message tells of the switch on the second call).
Result<uint64_t> with_cpu_fallback(
    Host& host, RenderState& state, EncoderSetup& enc, StepProgress step,
    const std::function<Result<uint64_t>(const EncoderSetup&, const StepProgress&)>& run);

struct CompositeInput {
    std::string combined;                  // the joined scenes
    std::vector<std::string> segments;     // in scene order
    std::vector<uint64_t> segment_frames;  // frames of each segment
    std::filesystem::path work_dir;
    std::vector<const OverlaySpec*> overlays;       // active, in request order
    std::vector<const GraphicLayerSpec*> graphics;  // active, in request order
    LayerContext ctx;                               // font, size, colour, video end (s), frame size
    std::string output;                             // "stage.mp4"
    StepProgress step;
    std::optional<std::string> finish;
    std::optional<std::string> captions_filter;
    std::optional<std::filesystem::path> captions_script;
    uint64_t video_ms = 0;
};

// One chunk of whole scenes: [first_scene, end_scene) and its planned frames.
struct Chunk {
    size_t first_scene = 0, end_scene = 0;
    uint64_t start_frame = 0, end_frame = 0;
};
std::vector<Chunk> plan_chunks(const std::vector<uint64_t>& segment_frames,
                               const std::vector<std::pair<uint64_t, uint64_t>>& overlay_frames,
                               const std::vector<std::pair<uint64_t, uint64_t>>& graphic_frames, double fps);
// A chunk's copy of the captions script: Dialogue lines outside the window
// dropped, the rest shifted to the window's start.
std::string chunk_captions(std::string_view script, double window_start, double window_end);
std::string ass_time(double seconds);

Status composite_layers(Host& host, RenderState& state, EncoderSetup& enc, const CompositeInput& in);

}  // namespace lumarro::render
