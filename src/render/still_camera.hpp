#pragma once
// A still picture under a camera move, drawn by this program instead of a
// filter graph: the picture is decoded and filled to the frame once, then
// each frame samples the rectangle the camera sees with bilinear weights in
// 1/256 pixel steps, which gives the frames of the perspective filter the
// graph would use (the same positions, weights and rounding) at a fraction
// of its cost.

#include <cstdint>
#include <string>
#include <vector>

#include "render/request.hpp"

namespace lumarro::render {

// The camera at one frame: zoom (1 shows the whole frame) and where the
// view sits within the room left for it, 0 to 1 across and down.
struct CameraView {
    double zoom = 1, x = 0.5, y = 0.5;
};

// A scene that is nothing but a picture under a camera move.
struct StillCamera {
    std::string picture;
    KenBurnsSpec move;
    uint64_t last_frame = 1;  // the frame the move ends on
    uint32_t fps = 30;
    // Frames of the move that open the stream before it starts again from
    // its first frame (the frames a cross transition blends away).
    uint64_t head_frames = 0;
};

// A picture as planar 4:2:0 bytes (Y, then U, then V).
struct YuvPicture {
    uint32_t width = 0, height = 0;
    std::string bytes;
};

// The ffmpeg arguments that write `picture` filled to width x height (scaled
// to cover, then cropped in the middle) as one raw 4:2:0 frame on standard
// output.
std::vector<std::string> still_decode_args(const std::string& picture, uint32_t width, uint32_t height);

// Draws the rectangle of `picture` the camera sees into `out` (resized to
// one frame of the picture's size).
void draw_camera_frame(const YuvPicture& picture, const CameraView& view, std::string& out);

}  // namespace lumarro::render
