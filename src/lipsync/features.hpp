#pragma once
// The lip-sync network's input: 16 kHz mono samples cut into 25 ms analysis
// frames every 10 ms, each turned into 13 log-mel energies (a Hann-shaped
// window, the unscaled spectrum of size 400, 13 triangular mel bands) and
// their 13 deltas. The training tool exports these same features, so the
// network learns from exactly what the program computes.

#include <cstddef>
#include <span>
#include <vector>

namespace lumarro::lipsync {

inline constexpr size_t kSampleRate = 16000;
inline constexpr size_t kWindow = 400;  // 25 ms
inline constexpr size_t kHop = 160;     // 10 ms
inline constexpr size_t kBins = kWindow / 2 + 1;
inline constexpr size_t kBands = 13;
inline constexpr size_t kFeatures = 2 * kBands;

// Analysis frames in that many samples: 1 + (samples − 400) / 160, none below 400.
size_t analysis_frame_count(size_t samples);

// The window, sin(π·i/400)², in single precision.
std::span<const float> analysis_window();

// The mel filterbank, 201 rows (bins, 40 Hz apart) × 13 columns (bands), from
// 13 triangles equally spaced on the mel scale between 0 and 8000 Hz.
std::vector<float> mel_filterbank();

// Log-mel energies, n × 13 row-major (n = analysis_frame_count): the power
// spectrum of each windowed frame weighted by the filterbank (201 × 13),
// 10·log10 with a floor of 1e-10.
std::vector<float> log_mel_energies(std::span<const float> samples, std::span<const float> mel);

// Features, n × 26 row-major: each frame's 13 energies followed by their
// deltas 0.5·(L[m] + L[m+1] − L[m−1] − L[m−2]), frames outside counting as 0.
std::vector<float> feature_matrix(std::span<const float> log_mel);

}  // namespace lumarro::lipsync
