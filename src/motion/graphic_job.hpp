#pragma once
// Motion-graphic jobs: frames the page draws stored into a frame job, a job
// encoded into a scene's newest clip, and a drawing's pen sound stored.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "library/visual_files.hpp"
#include "platform/command_call.hpp"

namespace lumarro {

// How long a streamed frame waits for the earlier ones before its job fails.
inline constexpr std::chrono::milliseconds kFrameWait{120'000};

// What a job answers once a frame waited `kFrameWait` for an earlier one that
// never came (the frame and the wait go to the log): the clip is not made.
inline constexpr std::string_view kFramesStalled =
    "The drawing stalled: its frames stopped coming, so the clip was not made.";

// Stores one uploaded frame of a job (headers "x-job", "x-index"): an
// encoded picture into the job folder, or a streamed frame (raw pixels or an
// encoded picture with the headers of motion::raw_format) into the job's
// encoder, which the first of them starts. A streamed frame that arrives
// before an earlier one waits for it at most `wait`.
Status store_graphic_frame(const RawBody& body, std::chrono::milliseconds wait = kFrameWait);

// Stops a job's encoder, if it has one; the caller removes the job folder.
void discard_graphic(std::string_view job);

// Stores a drawing sound in the project's visuals folder (headers
// "x-project", "x-media", optional "x-keep") and answers its path.
Result<std::string> store_graphic_sound(const RawBody& body);

struct GraphicFinish {
    std::string project_id;
    std::string scene_id;
    std::string job;
    uint32_t fps = 0;
    std::vector<std::string> keep;
    bool alpha = false;
};

// Encodes the job's frames into the scene's newest clip (or ends the encoding
// its streamed frames went into) and removes the job folder, whatever the outcome.
Result<VisualAsset> finish_graphic(const GraphicFinish& req);

}  // namespace lumarro
