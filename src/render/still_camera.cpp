#include "render/still_camera.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace lumarro::render {

namespace {

constexpr int kSubBits = 8;
constexpr int32_t kSub = 1 << kSubBits;

// Where output positions fall in the picture, in 1/256 pixel: the view's
// first position plus `step` for each position after it.
std::vector<int32_t> positions(size_t count, double first, double step) {
    std::vector<int32_t> at(count);
    for (size_t i = 0; i < count; ++i) at[i] = static_cast<int32_t>(std::lrint(kSub * (first + double(i) * step)));
    return at;
}

// For one output position: the two picture samples it lies between and the
// weight of the second (a position outside the picture takes its nearest
// edge sample).
struct Tap {
    int32_t first, second, weight;
};

Tap tap(int32_t at, int32_t size) {
    const int32_t whole = at >> kSubBits;
    if (whole >= 0 && whole < size - 1) return {whole, whole + 1, at & (kSub - 1)};
    const int32_t edge = std::clamp(whole, 0, std::max(size - 1, 0));
    return {edge, edge, 0};
}

// Samples one plane: output column x reads picture position `across[x]`,
// output row y position `down[y]`; `halve` for the chroma planes, whose
// positions are those of the luma sample at twice the coordinates, halved.
void sample_plane(const uint8_t* src, int32_t width, int32_t height, const std::vector<int32_t>& across,
                  const std::vector<int32_t>& down, bool halve, uint8_t* dst) {
    const size_t out_w = halve ? (across.size() + 1) / 2 : across.size();
    const size_t out_h = halve ? (down.size() + 1) / 2 : down.size();
    std::vector<Tap> columns(out_w);
    int32_t lo = width, hi = 0;
    for (size_t x = 0; x < out_w; ++x) {
        columns[x] = tap(halve ? across[2 * x] >> 1 : across[x], width);
        lo = std::min(lo, columns[x].first);
        hi = std::max(hi, columns[x].second);
    }
    // Each output row blends two picture rows over the columns it reads,
    // kept at 16 bits, then each output sample blends two of those: the
    // same sums as blending the four samples at once.
    std::vector<uint16_t> row(size_t(std::max(width, 1)));
    for (size_t y = 0; y < out_h; ++y) {
        const Tap r = tap(halve ? down[2 * y] >> 1 : down[y], height);
        const uint8_t* a = src + size_t(r.first) * size_t(width);
        const uint8_t* b = src + size_t(r.second) * size_t(width);
        const uint32_t wb = uint32_t(r.weight), wa = uint32_t(kSub) - wb;
        for (int32_t c = lo; c <= hi; ++c) row[size_t(c)] = static_cast<uint16_t>(wa * a[c] + wb * b[c]);
        uint8_t* out = dst + y * out_w;
        for (size_t x = 0; x < out_w; ++x) {
            const Tap& t = columns[x];
            const uint32_t w2 = uint32_t(t.weight), w1 = uint32_t(kSub) - w2;
            const uint32_t sum = w1 * row[size_t(t.first)] + w2 * row[size_t(t.second)];
            out[x] = static_cast<uint8_t>((sum + (1u << (2 * kSubBits - 1))) >> (2 * kSubBits));
        }
    }
}

}  // namespace

std::vector<std::string> still_decode_args(const std::string& picture, uint32_t width, uint32_t height) {
    // One filter thread: the one frame gains nothing from more, and each
    // costs the process memory while the encoder is at its largest.
    return {"-y",
            "-filter_threads",
            "1",
            "-i",
            picture,
            "-vf",
            fmt::format("scale={0}:{1}:force_original_aspect_ratio=increase:flags=bicubic,crop={0}:{1},format=yuv420p",
                        width, height),
            "-frames:v",
            "1",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "yuv420p",
            "pipe:1"};
}

void draw_camera_frame(const YuvPicture& picture, const CameraView& view, std::string& out) {
    const auto W = int32_t(picture.width), H = int32_t(picture.height);
    const int32_t cw = (W + 1) / 2, ch = (H + 1) / 2;
    const size_t luma = size_t(W) * size_t(H), chroma = size_t(cw) * size_t(ch);
    if (picture.bytes.size() < luma + 2 * chroma || W == 0 || H == 0) {
        out.assign(luma + 2 * chroma, '\0');
        return;
    }
    // Every byte is written below: no need to clear a reused buffer first.
    if (out.size() != luma + 2 * chroma) out.resize_and_overwrite(luma + 2 * chroma, [](char*, size_t n) { return n; });
    // The view is the frame shrunk by the zoom, placed within the room left.
    const double zoom = std::isfinite(view.zoom) ? std::max(view.zoom, 1e-3) : 1.0;
    const double w = double(W) / zoom, h = double(H) / zoom;
    const double x0 = (double(W) - w) * view.x, y0 = (double(H) - h) * view.y;
    const auto across = positions(size_t(W), x0, w / double(W));
    const auto down = positions(size_t(H), y0, h / double(H));
    const auto* src = reinterpret_cast<const uint8_t*>(picture.bytes.data());
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    sample_plane(src, W, H, across, down, false, dst);
    sample_plane(src + luma, cw, ch, across, down, true, dst + luma);
    sample_plane(src + luma + chroma, cw, ch, across, down, true, dst + luma + chroma);
}

}  // namespace lumarro::render
