/*
 * Turns samples into the network's input in two steps: log_mel_energies windows each analysis
 * frame, transforms it and weights its power spectrum by the caller's filterbank, then
 * feature_matrix appends the deltas. The matrices are flat row-major vectors, and their row counts
 * follow from the input length alone. The FFT planner lock is the only mutable state that
 * concurrent calls share.
 */
#include "lipsync/features.hpp"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace lumarro::lipsync {
namespace {

// FFTW's planner keeps global state and is not thread-safe: plans are made
// and destroyed under this one lock; executing a plan needs no lock.
std::mutex& fftw_planner_lock() {
    static std::mutex m;
    return m;
}

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};

// One real-input transform of size 400 with its own buffers.
class RealSpectrum {
public:
    // The plan is bound to these two buffers, so they must exist first and stay in place for its
    // lifetime. If a step throws, the destructor does not run, but the buffers are still freed by
    // their own pointers.
    RealSpectrum()
        : in_(static_cast<float*>(fftwf_malloc(sizeof(float) * kWindow))),
          out_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kBins))) {
        if (!in_ || !out_) throw std::bad_alloc();
        std::lock_guard lock(fftw_planner_lock());
        plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(kWindow), in_.get(), out_.get(), FFTW_ESTIMATE);
        if (!plan_) throw std::bad_alloc();
    }
    // The plan goes first, under the planner lock; the buffers it refers to are freed afterwards,
    // when the members are destroyed.
    ~RealSpectrum() {
        std::lock_guard lock(fftw_planner_lock());
        fftwf_destroy_plan(plan_);
    }
    RealSpectrum(const RealSpectrum&) = delete;
    RealSpectrum& operator=(const RealSpectrum&) = delete;

    float* input() { return in_.get(); }
    // Transforms the input; the spectrum's bins are then in output().
    void run() { fftwf_execute(plan_); }
    const fftwf_complex* output() const { return out_.get(); }

private:
    std::unique_ptr<float, FftwFree> in_;
    std::unique_ptr<fftwf_complex, FftwFree> out_;
    fftwf_plan plan_ = nullptr;
};

double hz_to_mel(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }
double mel_to_hz(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

}  // namespace

// The guard keeps the unsigned subtraction from wrapping. 400 to 559 samples give one frame, 560
// give two; samples after the last full window are dropped.
size_t analysis_frame_count(size_t samples) { return samples < kWindow ? 0 : 1 + (samples - kWindow) / kHop; }

std::span<const float> analysis_window() {
    static const std::array<float, kWindow> window = [] {
        std::array<float, kWindow> w{};
        for (size_t i = 0; i < kWindow; ++i) {
            // Dividing by 400 rather than 399 makes the window periodic: it is 0 at i = 0 and
            // peaks at 1 at i = 200, but does not return to 0 at i = 399.
            float s = std::sin(static_cast<float>(i) / static_cast<float>(kWindow) * std::numbers::pi_v<float>);
            w[i] = s * s;
        }
        return w;
    }();
    return window;
}

std::vector<float> mel_filterbank() {
    // Thirteen triangles need 15 points, because band b rises from point b to its peak at b + 1
    // and falls to b + 2, sharing its edges with its neighbours' peaks.
    std::array<double, kBands + 2> points{};
    double top = hz_to_mel(kSampleRate / 2.0);
    for (size_t p = 0; p < points.size(); ++p)
        points[p] = mel_to_hz(top * static_cast<double>(p) / static_cast<double>(kBands + 1));
    std::vector<float> mel(kBins * kBands, 0.0f);
    for (size_t k = 0; k < kBins; ++k) {
        // Bin spacing is 16000 / 400 = 40 Hz, so bin 200 lies at 8000 Hz.
        double f = 40.0 * static_cast<double>(k);
        for (size_t b = 0; b < kBands; ++b) {
            double rise = (f - points[b]) / (points[b + 1] - points[b]);
            double fall = (points[b + 2] - f) / (points[b + 2] - points[b + 1]);
            // The lower of the two slopes is the triangle; outside the band one of them is
            // negative and the weight becomes 0.
            mel[k * kBands + b] = static_cast<float>(std::max(0.0, std::min(rise, fall)));
        }
    }
    return mel;
}

std::vector<float> log_mel_energies(std::span<const float> samples, std::span<const float> mel) {
    size_t n = analysis_frame_count(samples.size());
    std::vector<float> energies(n * kBands);
    if (n == 0) return energies;
    std::span<const float> window = analysis_window();
    // One plan and one pair of buffers serve all frames of this call; being local, they are never
    // shared between threads.
    RealSpectrum fft;
    std::array<float, kBins> power{};
    for (size_t m = 0; m < n; ++m) {
        const float* x = samples.data() + m * kHop;
        float* in = fft.input();
        for (size_t i = 0; i < kWindow; ++i) in[i] = x[i] * window[i];
        fft.run();
        const fftwf_complex* spectrum = fft.output();
        for (size_t k = 0; k < kBins; ++k) power[k] = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
        float* row = energies.data() + m * kBands;
        for (size_t b = 0; b < kBands; ++b) {
            float e = 0.0f;
            for (size_t k = 0; k < kBins; ++k) e += power[k] * mel[k * kBands + b];
            // The floor turns digital silence into -100 instead of minus infinity, which would
            // make the deltas NaN.
            row[b] = 10.0f * std::log10(std::max(e, 1e-10f));
        }
    }
    return energies;
}

std::vector<float> feature_matrix(std::span<const float> log_mel) {
    size_t n = log_mel.size() / kBands;
    std::vector<float> features(n * kFeatures);
    // Takes a signed index, since the deltas of the first two frames ask for rows -1 and -2.
    auto at = [&](ptrdiff_t m, size_t b) {
        return m < 0 || m >= static_cast<ptrdiff_t>(n) ? 0.0f : log_mel[static_cast<size_t>(m) * kBands + b];
    };
    for (size_t m = 0; m < n; ++m) {
        auto frame = static_cast<ptrdiff_t>(m);
        float* row = features.data() + m * kFeatures;
        for (size_t b = 0; b < kBands; ++b) {
            row[b] = log_mel[m * kBands + b];
            // A steady level gives 0 inside the clip but not at its edges: with L = -100
            // throughout a longer clip, the first frame gets 0.5 · (-200) = -100 and the last 0.5
            // · (-100 + 0 + 100 + 100) = 50.
            row[kBands + b] = 0.5f * (at(frame, b) + at(frame + 1, b) - at(frame - 1, b) - at(frame - 2, b));
        }
    }
    return features;
}

}  // namespace lumarro::lipsync
