#pragma once
// The render job: turns one render request into the MP4 at its output path.
// It checks the input files, prepares the work folder, picks the encoder,
// renders every scene into a segment, joins them, draws layers and burns the
// captions, folds long sound lists, mixes the sound and writes the result,
// reporting progress all the way and stopping at once when cancelled.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "encoders/catalogue.hpp"
#include "encoders/status.hpp"
#include "platform/host.hpp"
#include "render/render_state.hpp"
#include "render/request.hpp"
#include "render/scene_graph.hpp"
#include "render/scene_stream.hpp"

namespace lumarro::render {

// Answers the output path, or the sentence of the step that failed
// ("cancelled" after a cancel). The caller clears the cancel flag before it
// starts the job, unless a cancel was sent after the render was asked for;
// a job that starts with the flag set ends at once, before any step.
Result<std::string> run_render_job(Host& host, const RenderRequest& req, RenderState& state);

// The ranges of the five parts of a render's progress (scenes, joining,
// picture, sound effects, audio), each [from, to).
struct ProgressPlan {
    std::pair<double, double> scenes, join, picture, sfx, audio;
};
ProgressPlan progress_plan(bool picture_pass, bool sound_effects);

// Whether each scene's incoming cross transition needs a handle clip from the
// scene before it, and how long that clip is.
struct HandlePlanEntry {
    bool needed = false;
    double seconds = 0;
};
std::vector<HandlePlanEntry> handle_plan(const std::vector<RenderScene>& scenes);

// The scenes as the single encoder is fed them: each scene's graph (with the
// settings of `common`) with the frames it runs on for the next scene's cross
// transition and the blend of the one that enters it.
std::vector<StreamScene> stream_scene_plans(Host& host, const std::vector<RenderScene>& scenes,
                                            const SceneGraphInput& common);

// The frames a scene segment holds: computed from its length, or ffmpeg's own
// count when that is close.
uint64_t segment_frame_count(uint64_t duration_ms, uint32_t fps, uint64_t reported);

// The most frames a scene segment may write so that it ends on the frame
// nearest to the scene's end on the sound's time line (`done_ms` + its
// length), given the frames the earlier segments hold; at least one. None for
// a scene under 0.3 s, which keeps its minimum length (the next scene then
// gives those frames back).
std::optional<uint64_t> scene_frame_limit(uint64_t done_ms, uint64_t duration_ms, uint32_t fps, uint64_t frames_before);

// The progress range of one fold group of the sound pre-mix: the folding
// categories share `range` in equal parts, in order; the groups of a
// category's first pass share its part; later passes report at its end.
std::pair<double, double> fold_step_range(std::pair<double, double> range, size_t category, size_t categories,
                                          uint64_t pass, size_t group, size_t groups);

// The caption size in output pixels.
double caption_px(uint32_t size, uint32_t width, uint32_t height);

// The preset of the CPU encoder for a frame width.
std::string x264_preset(uint32_t width);

// The adapter an encoder runs on, for the encoder event: the first adapter of
// the vendor of the encoder's family; nothing for x264, VA-API and a vendor
// without a listed adapter.
std::optional<std::string> encoder_device(gpu::VideoEncoder encoder, const std::vector<gpu::GpuInfo>& gpus);

// The first font of the fonts folder whose family equals the text (trimmed,
// ASCII case ignored).
std::optional<std::filesystem::path> font_path_for_family(Host& host, std::string_view family);

// The message listing fatal preflight problems ("Nothing was rendered: ...").
struct FatalProblem {
    std::string origin, problem, path;
};
std::string fatal_problems_message(const std::vector<FatalProblem>& fatal);

}  // namespace lumarro::render
