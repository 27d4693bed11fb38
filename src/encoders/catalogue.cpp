/*
 * Holds the fixed table of encoder choices and answers questions about them: names, family, codec,
 * ffmpeg arguments and the ffmpeg program to run. Lookups by enum value index the table directly,
 * while lookups by text search it. A family groups the variants of one encoder: the plain one, a
 * basic one with fewer arguments and, for three families, one run by the older build. Device and
 * file checks look at the disk on each call, so their answers can change while the program runs.
 */
#include "encoders/catalogue.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <array>

#include "platform/ffmpeg.hpp"

namespace lumarro::gpu {

namespace {

// The views point at string literals, so what encoder_id and its neighbours return stays valid for
// the whole run of the program.
struct Entry {
    VideoEncoder e;
    std::string_view id, label, family, codec;
};

// Rows must stand in the order of the enum's values, because entry() uses the value as the index
// and does not compare the e field. NvencOld is 11 and so sits in the twelfth row; a row inserted
// in the middle would shift the names of those after it.
constexpr std::array<Entry, 14> kTable{{
    {VideoEncoder::Cpu, "cpu", "CPU (x264)", "cpu", "libx264"},
    {VideoEncoder::Nvenc, "nvenc", "NVIDIA NVENC", "nvenc", "h264_nvenc"},
    {VideoEncoder::NvencBasic, "nvenc-basic", "NVIDIA NVENC (basic)", "nvenc", "h264_nvenc"},
    {VideoEncoder::Qsv, "qsv", "Intel Quick Sync", "qsv", "h264_qsv"},
    {VideoEncoder::QsvBasic, "qsv-basic", "Intel Quick Sync (basic)", "qsv", "h264_qsv"},
    {VideoEncoder::Amf, "amf", "AMD AMF", "amf", "h264_amf"},
    {VideoEncoder::AmfBasic, "amf-basic", "AMD AMF (basic)", "amf", "h264_amf"},
    {VideoEncoder::VideoToolbox, "videotoolbox", "Apple VideoToolbox", "videotoolbox", "h264_videotoolbox"},
    {VideoEncoder::VideoToolboxBasic, "videotoolbox-basic", "Apple VideoToolbox (basic)", "videotoolbox",
     "h264_videotoolbox"},
    {VideoEncoder::Vaapi, "vaapi", "VA-API", "vaapi", "h264_vaapi"},
    {VideoEncoder::VaapiBasic, "vaapi-basic", "VA-API (basic)", "vaapi", "h264_vaapi"},
    {VideoEncoder::NvencOld, "nvenc-old", "NVIDIA NVENC (older driver)", "nvenc", "h264_nvenc"},
    {VideoEncoder::QsvOld, "qsv-old", "Intel Quick Sync (older driver)", "qsv", "h264_qsv"},
    {VideoEncoder::AmfOld, "amf-old", "AMD AMF (older driver)", "amf", "h264_amf"},
}};

const Entry& entry(VideoEncoder e) { return kTable[static_cast<size_t>(e)]; }

// Ids are unique; this is the order in which a remembered id is looked up.
constexpr std::array<VideoEncoder, 14> kLookupOrder{
    VideoEncoder::Cpu,      VideoEncoder::Nvenc,      VideoEncoder::NvencBasic,   VideoEncoder::NvencOld,
    VideoEncoder::Qsv,      VideoEncoder::QsvBasic,   VideoEncoder::QsvOld,       VideoEncoder::Amf,
    VideoEncoder::AmfBasic, VideoEncoder::AmfOld,     VideoEncoder::VideoToolbox, VideoEncoder::VideoToolboxBasic,
    VideoEncoder::Vaapi,    VideoEncoder::VaapiBasic,
};

}  // namespace

std::string_view encoder_id(VideoEncoder e) { return entry(e).id; }
std::string_view encoder_label(VideoEncoder e) { return entry(e).label; }
std::string_view encoder_family(VideoEncoder e) { return entry(e).family; }
std::string_view encoder_codec(VideoEncoder e) { return entry(e).codec; }
bool encoder_is_hardware(VideoEncoder e) { return e != VideoEncoder::Cpu; }
bool encoder_uses_older_build(VideoEncoder e) {
    return e == VideoEncoder::NvencOld || e == VideoEncoder::QsvOld || e == VideoEncoder::AmfOld;
}
bool encoder_is_vaapi(VideoEncoder e) { return e == VideoEncoder::Vaapi || e == VideoEncoder::VaapiBasic; }

// Matches full variant ids such as "nvenc-basic", so an id that has been saved in settings must
// keep its spelling to be found again.
std::optional<VideoEncoder> encoder_from_id(std::string_view id) {
    for (VideoEncoder e : kLookupOrder)
        if (entry(e).id == id) return e;
    return std::nullopt;
}

// Knows family words only: "nvenc" gives "NVIDIA NVENC", while a variant id such as "nvenc-basic"
// falls through to "Automatic".
std::string preference_label(std::string_view id) {
    static constexpr std::array<std::pair<std::string_view, VideoEncoder>, 6> families{{
        {"cpu", VideoEncoder::Cpu},
        {"nvenc", VideoEncoder::Nvenc},
        {"qsv", VideoEncoder::Qsv},
        {"amf", VideoEncoder::Amf},
        {"videotoolbox", VideoEncoder::VideoToolbox},
        {"vaapi", VideoEncoder::Vaapi},
    }};
    for (auto& [family, e] : families)
        if (family == id) return std::string(encoder_label(e));
    return "Automatic";
}

namespace {

// The directory comes in no fixed order, so the smallest path is picked to give the same node each
// time: renderD128 before renderD129. A missing /dev/dri leaves the list empty and gives nothing.
std::optional<std::string> first_render_node() {
    std::vector<std::string> nodes;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with("renderD")) nodes.push_back(it->path().string());
    }
    if (nodes.empty()) return std::nullopt;
    return *std::min_element(nodes.begin(), nodes.end());
}

}  // namespace

std::string vaapi_device() { return first_render_node().value_or("/dev/dri/renderD128"); }
bool has_vaapi_device() { return first_render_node().has_value(); }

// Works out one target bitrate from the picture size and rate, derives the peak, buffer and
// keyframe distance from it or from fps, and puts them into the encoder's argument list. The CPU
// choice ignores the bitrates and encodes at constant quality.
std::vector<std::string> encoder_args(VideoEncoder e, uint32_t width, uint32_t height, uint32_t fps,
                                      std::string_view preset) {
    double raw = double(width) * double(height) * double(fps) * 0.15 / 1000.0;
    // Three large 32-bit factors can exceed what uint64_t holds, and casting such a double is
    // undefined, so the value is limited before the cast.
    raw = std::clamp(raw, 0.0, 4294967295.0);
    uint64_t b = static_cast<uint64_t>(raw);
    // 1080x1920 at 30 fps gives 9331k, with a peak of 13996k and a buffer of 18662k. 320x240 at 30
    // gives 345, raised to 1500k; 3840x2160 at 60 gives 74649, cut to 40000k.
    b = std::min<uint64_t>(std::max<uint64_t>(b, 1500), 40000);
    const std::string B = fmt::format("{}k", b);
    const std::string M = fmt::format("{}k", b + b / 2);
    const std::string S = fmt::format("{}k", 2 * b);
    // A keyframe at least every two seconds: 60 frames at 30 fps. The minimum of 2 covers an fps
    // of 0.
    const std::string G = fmt::format("{}", std::max<uint64_t>(2ull * fps, 2));
    switch (e) {
        case VideoEncoder::Cpu:
            return {"-c:v", "libx264",  "-preset", std::string(preset), "-crf",
                    "20",   "-pix_fmt", "yuv420p", "-threads",          "0"};
        // The older-driver variants share the arguments of the plain ones; only the program from
        // ffmpeg_for_encoder differs.
        case VideoEncoder::Nvenc:
        case VideoEncoder::NvencOld:
            return {
                "-c:v", "h264_nvenc", "-preset", "medium",   "-rc",     "vbr", "-b:v", B,    "-maxrate", M, "-bufsize",
                S,      "-profile:v", "main",    "-pix_fmt", "yuv420p", "-bf", "0",    "-g", G};
        // The basic variants drop the preset, peak rate and profile, leaving less for a driver to
        // refuse.
        case VideoEncoder::NvencBasic:
            return {"-c:v", "h264_nvenc", "-b:v", B, "-pix_fmt", "yuv420p", "-g", G};
        case VideoEncoder::Qsv:
        case VideoEncoder::QsvOld:
            return {"-c:v",       "h264_qsv", "-preset",  "medium", "-b:v", B,   "-maxrate", M,
                    "-profile:v", "main",     "-pix_fmt", "nv12",   "-bf",  "0", "-g",       G};
        case VideoEncoder::QsvBasic:
            return {"-c:v", "h264_qsv", "-b:v", B, "-pix_fmt", "nv12"};
        case VideoEncoder::Amf:
        case VideoEncoder::AmfOld:
            return {"-c:v",     "h264_amf", "-usage",     "transcoding", "-quality", "balanced", "-b:v", B,
                    "-maxrate", M,          "-profile:v", "main",        "-pix_fmt", "nv12",     "-g",   G};
        case VideoEncoder::AmfBasic:
            return {"-c:v", "h264_amf", "-b:v", B, "-pix_fmt", "nv12"};
        case VideoEncoder::VideoToolbox:
            return {"-c:v", "h264_videotoolbox", "-b:v", B,          "-maxrate", M,    "-bufsize", S, "-profile:v",
                    "main", "-allow_sw",         "1",    "-pix_fmt", "yuv420p",  "-g", G};
        case VideoEncoder::VideoToolboxBasic:
            return {"-c:v", "h264_videotoolbox", "-b:v", B, "-allow_sw", "1", "-pix_fmt", "yuv420p"};
        // No pixel format is given here: the caller's filter graph must convert the frames to nv12
        // and upload them, as test_encode does.
        case VideoEncoder::Vaapi:
            return {"-vaapi_device", vaapi_device(), "-c:v", "h264_vaapi", "-b:v", B, "-maxrate", M, "-profile:v",
                    "main",          "-g",           G};
        case VideoEncoder::VaapiBasic:
            return {"-vaapi_device", vaapi_device(), "-c:v", "h264_vaapi", "-b:v", B};
    }
    // Reached only by a value outside the enum, since each enumerator returns above; a new one
    // needs its own case.
    return {};
}

namespace {

std::optional<std::filesystem::path> older_build_path(Host& host) {
    auto res = host.resource_dir();
    if (!res) return std::nullopt;
    auto p = *res / "binaries" / "legacy" / "ffmpeg";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    return p;
}

}  // namespace

bool has_older_ffmpeg(Host& host) { return older_build_path(host).has_value(); }

// Fails rather than falling back to the main build when the older one is absent, so an
// older-driver choice is not run by the wrong program.
Result<std::filesystem::path> ffmpeg_for_encoder(Host& host, VideoEncoder e) {
    if (encoder_uses_older_build(e)) {
        auto p = older_build_path(host);
        if (!p) return fail("the older ffmpeg is not installed");
        return *p;
    }
    auto main_build = ffmpeg_path();
    if (!main_build) return fail(main_build.error());
    return *main_build;
}

}  // namespace lumarro::gpu
