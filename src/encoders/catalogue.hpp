#pragma once
// The catalogue of H.264 encoder choices (CPU x264 and the hardware encoders),
// their labels and families, the ffmpeg arguments of each, and which ffmpeg
// build runs them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro::gpu {

enum class VideoEncoder : uint8_t {
    Cpu = 0,
    Nvenc = 1,
    NvencBasic = 2,
    Qsv = 3,
    QsvBasic = 4,
    Amf = 5,
    AmfBasic = 6,
    VideoToolbox = 7,
    VideoToolboxBasic = 8,
    Vaapi = 9,
    VaapiBasic = 10,
    NvencOld = 11,
    QsvOld = 12,
    AmfOld = 13,
};

std::string_view encoder_id(VideoEncoder e);
std::string_view encoder_label(VideoEncoder e);
std::string_view encoder_family(VideoEncoder e);
std::string_view encoder_codec(VideoEncoder e);
bool encoder_is_hardware(VideoEncoder e);
// True for the encoders run by the older ffmpeg build.
bool encoder_uses_older_build(VideoEncoder e);
// True for the two VA-API choices, which need frames uploaded in the graph.
bool encoder_is_vaapi(VideoEncoder e);

// The encoder whose id equals the text exactly, or none.
std::optional<VideoEncoder> encoder_from_id(std::string_view id);
// The label of a preference id ("auto", "cpu", "nvenc", ...); "Automatic" for
// "auto" and any unknown text.
std::string preference_label(std::string_view id);

// The render node the VA-API encoders open: the first /dev/dri/renderD* in
// name order, else /dev/dri/renderD128.
std::string vaapi_device();
// True when the machine has a render node at all.
bool has_vaapi_device();

// The video-encoding arguments of one encoder for a frame size and rate; the
// preset is used by the CPU encoder only.
std::vector<std::string> encoder_args(VideoEncoder e, uint32_t width, uint32_t height, uint32_t fps,
                                      std::string_view preset);

// The ffmpeg program that runs an encoder: "ffmpeg" next to the executable,
// else the system's; the older build "binaries/legacy/ffmpeg" below the
// resource folder for the "(older driver)" choices.
Result<std::filesystem::path> ffmpeg_for_encoder(Host& host, VideoEncoder e);
bool has_older_ffmpeg(Host& host);

}  // namespace lumarro::gpu
