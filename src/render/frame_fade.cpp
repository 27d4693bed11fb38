#include "render/frame_fade.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumarro::render {

float fade_progress(uint64_t frame, uint32_t fps, double seconds) {
    // The graph's times are whole microseconds: a frame's time rounded to
    // the nearest, the length as written with three decimals.
    const uint64_t rate = std::max<uint32_t>(fps, 1);
    const auto at = static_cast<int64_t>((frame * 1000000 + rate / 2) / rate);
    const int64_t length =
        std::llround(std::strtod(fmt::format("{:.3f}", std::max(seconds, 0.0)).c_str(), nullptr) * 1000.0) * 1000;
    if (length <= 0) return 0.f;
    return std::clamp(1.f - (static_cast<float>(at) / static_cast<float>(length)), 0.f, 1.f);
}

void fade_frame(std::string_view from, std::string_view to, float progress, std::string& out) {
    const size_t n = std::min(from.size(), to.size());
    if (out.size() != n) out.resize_and_overwrite(n, [](char*, size_t size) { return size; });
    const float keep = 1.f - progress;
    const auto* a = reinterpret_cast<const uint8_t*>(from.data());
    const auto* b = reinterpret_cast<const uint8_t*>(to.data());
    auto* d = reinterpret_cast<uint8_t*>(out.data());
    for (size_t i = 0; i < n; ++i) {
        // Two products summed, then truncated: as the graph's fade does.
        const float p = static_cast<float>(a[i]) * progress;
        const float q = static_cast<float>(b[i]) * keep;
        d[i] = static_cast<uint8_t>(p + q);
    }
}

}  // namespace lumarro::render
