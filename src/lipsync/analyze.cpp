/*
 * Loudness and brightness are measured straight on the samples of each video frame. Mouth shapes
 * take a second path, from log-mel energies to features to one class per analysis frame, from
 * which each video frame picks one. Both paths write into series already filled with defaults, so
 * video frames past the end of the audio keep 0 and "X".
 */
#include "lipsync/analyze.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumarro::lipsync {
namespace {

// A non-negative double as an unsigned index, saturating.
uint64_t saturating_index(double v) {
    // The negated test also sends NaN to 0. The next bound is 2^64, from which on the cast would
    // be undefined.
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

void loudness_and_brightness(std::span<const float> samples, uint32_t fps, AvatarVoice& out) {
    const double per_frame = static_cast<double>(kSampleRate) / fps;
    const uint64_t h = samples.size();
    for (size_t j = 0; j < out.rms.size(); ++j) {
        uint64_t start = saturating_index(std::floor(static_cast<double>(j) * per_frame));
        // Both ends floor the same product, so frames meet without gap or overlap: at 30 fps they
        // start at samples 0, 533, 1066 and 1600.
        uint64_t end = std::min(saturating_index(std::floor(static_cast<double>(j + 1) * per_frame)), h);
        if (start >= end) continue;
        double total = 0.0;
        double diff = 0.0;
        for (uint64_t i = start; i < end; ++i) {
            double s = samples[i];
            total += s * s;
            if (i > 0) {
                double step = s - static_cast<double>(samples[i - 1]);
                diff += step * step;
            }
        }
        out.rms[j] = static_cast<float>(std::sqrt(total / static_cast<double>(end - start)));
        // Samples alternating between s and -s give diff = 4 · total, hence 0.5 · 2 = 1. The cap
        // is still needed, since the first step reaches back to the sample before the frame.
        out.bright[j] = total > 1e-9 ? static_cast<float>(std::min(0.5 * std::sqrt(diff / total), 1.0)) : 0.0f;
    }
}

}  // namespace

uint64_t analysis_frame_for(size_t frame, uint32_t fps) {
    double o = std::round((static_cast<double>(frame) / std::max<uint32_t>(fps, 1)) / 0.01);
    uint64_t index = saturating_index(o);
    // At 30 fps, video frame 1 starts at 33.3 ms, which rounds to 3 and gives 6.
    return index > std::numeric_limits<uint64_t>::max() - 3 ? std::numeric_limits<uint64_t>::max() : index + 3;
}

AvatarVoice lipsync_analyze_with(const Model& model, std::span<const float> samples, uint32_t fps, size_t frames) {
    fps = std::max<uint32_t>(fps, 1);
    AvatarVoice out;
    out.rms.assign(frames, 0.0f);
    out.bright.assign(frames, 0.0f);
    out.visemes.assign(frames, kNoShape);
    loudness_and_brightness(samples, fps, out);

    std::vector<uint8_t> classes;
    {
        std::vector<float> features = feature_matrix(log_mel_energies(samples, model.mel));
        classes = classify_frames(model, features);
    }
    for (size_t l = 0; l < frames; ++l) {
        uint64_t m = analysis_frame_for(l, fps);
        if (m < classes.size()) out.visemes[l] = kShapeLetters[classes[m]];
    }
    return out;
}

AvatarVoice lipsync_analyze(std::span<const float> samples, uint32_t fps, size_t frames) {
    return lipsync_analyze_with(lipsync_model(), samples, fps, frames);
}

}  // namespace lumarro::lipsync
