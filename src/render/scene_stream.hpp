#pragma once
// The scenes drawn as raw frames and encoded once. Several scenes are drawn
// side by side: a picture under a camera move by this program (the picture
// decoded once, each frame sampled from it), any other scene by an ffmpeg
// graph writing raw frames to this program. Their frames go, in scene order,
// to one encoder, which also draws the layers and burns the captions. Frames
// waiting for their turn are held within a memory budget: a scene ahead of
// the one being encoded stops drawing once the budget is full. A cross
// transition blends the tail of the scene before into the head of the scene
// after: a plain fade here, with the tail held in memory; any other by a
// small graph of its own reading both from raw files in the work folder,
// kept only while it runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "render/layers.hpp"
#include "render/progress.hpp"
#include "render/render_state.hpp"

namespace lumarro::render {

struct StreamScene {
    SegmentPlan plan;          // drawn with its tail and blend settings
    uint64_t main_frames = 0;  // the scene's own frames in its stream
    uint64_t tail_frames = 0;  // frames after them for the next scene's blend
    uint64_t duration_ms = 0;
    std::string origin;
};

struct StreamPassInput {
    std::vector<StreamScene> scenes;
    std::filesystem::path work;
    size_t workers = 1;         // scene graphs drawing at once
    uint64_t buffer_bytes = 0;  // raw frames held for later scenes at most
    // Frames of the scene being encoded that may wait for the encoder (at
    // least one): two absorb the uneven pace of scene graphs; one suffices
    // when every scene is drawn here, each frame in a fraction of the time
    // the encoder takes for it. Each is megabytes.
    size_t current_frames = 2;
    // The encoder reading raw frames on standard input: its whole command
    // for the settings given, for all scenes (scene none) or, when
    // `encoder_per_scene` is set, for one scene.
    std::function<std::vector<std::string>(const EncoderSetup&, std::optional<size_t> scene)> encoder;
    bool encoder_per_scene = false;
    StepProgress step;
};

// The most scene graphs that draw at once on this computer for frames of
// this size.
size_t scene_workers(const EncoderSetup& enc);

// Draws and encodes the scenes; answers the frames each scene holds, or the
// error sentence ("cancelled" after a cancel). A hardware encoder that fails
// is replaced by the CPU encoder (announced) and the pass starts again.
Result<std::vector<uint64_t>> stream_scenes(Host& host, RenderState& state, EncoderSetup& enc,
                                            const StreamPassInput& in);

}  // namespace lumarro::render
