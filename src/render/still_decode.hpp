#pragma once
// A render's still picture decoded in this process and filled to the frame:
// the frame the ffmpeg child of still_decode_args gives (scaled to cover with
// a cubic kernel, cropped in the middle, BT.601 limited-range 4:2:0) without
// the tens of megabytes of an ffmpeg process beside the encoder.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "render/still_camera.hpp"

namespace lumarro::render {

// Decodes the picture at `path` filled to width x height. Transparency is
// dropped as stored and a JPEG's orientation tag is applied, as the ffmpeg
// child does. The error is the decoder's text ("cancelled" once `cancel` is
// set, checked between strips of rows): the caller may still hand a picture
// that these decoders do not take (BMP among them) to the ffmpeg child.
Result<YuvPicture> decode_still(const std::string& path, uint32_t width, uint32_t height,
                                const std::atomic<bool>* cancel = nullptr);

}  // namespace lumarro::render
