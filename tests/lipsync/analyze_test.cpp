// The three series of a voice: frame counts, which analysis frame each video
// frame shows, loudness and brightness, on the edge cases of short, silent
// and synthetic signals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "lipsync/analyze.hpp"

namespace lumarro::lipsync {
namespace {

// A model whose every decision is `cls`: all weights zero, one output bias.
Model constant_model(size_t cls) {
    std::vector<unsigned char> bytes(table::kBytes, 0);
    float one = 1.0f;
    auto bits = std::bit_cast<uint32_t>(one);
    for (int k = 0; k < 4; ++k) bytes[(table::kOutB + cls) * 4 + k] = static_cast<unsigned char>(bits >> (8 * k));
    Model m = model_from_table(bytes);
    m.mel = mel_filterbank();
    return m;
}

std::vector<float> alternating(size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = i % 2 ? -1.0f : 1.0f;
    return x;
}

TEST(LipsyncAnalyze, EdgeCases) {
    const Model model = constant_model(5);  // "A" wherever there is a decision
    struct Case {
        const char* name;
        std::vector<float> samples;
        uint32_t fps;
        size_t frames;
        size_t analysis_frames;
        std::string letters;
        std::vector<float> rms;     // empty: not checked
        std::vector<float> bright;  // empty: not checked
    };
    const std::vector<Case> cases = {
        {"empty", {}, 30, 3, 0, "XXX", {0, 0, 0}, {0, 0, 0}},
        {"shorter than one window", std::vector<float>(399, 0.5f), 30, 2, 0, "XX", {0.5f, 0}, {0, 0}},
        {"exactly one window", std::vector<float>(400, 0.5f), 100, 4, 1, "XXXX", {0.5f, 0.5f, 0.5f, 0}, {0, 0, 0, 0}},
        {"two windows", std::vector<float>(560, 0.25f), 100, 2, 2, "XX", {0.25f, 0.25f}, {}},
        // 1 s at 30 fps: video frame l shows analysis frame round(l·100/30) + 3 < 98.
        {"one second", std::vector<float>(16000, 0.0f), 30, 31, 98, std::string(29, 'A') + "XX", {}, {}},
        {"fps 0 counts as 1", std::vector<float>(32000, 0.0f), 0, 3, 198, "AAX", {0, 0, 0}, {0, 0, 0}},
        {"frames past the end", std::vector<float>(1000, 1.0f), 16, 3, 4, "AXX", {1, 0, 0}, {0, 0, 0}},
        {"alternating full scale",
         alternating(3200),
         10,
         2,
         18,
         "AA",
         {1, 1},
         {float(0.5 * std::sqrt(4.0 * 1599 / 1600)), 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analysis_frame_count(c.samples.size()), c.analysis_frames);
        AvatarVoice v = lipsync_analyze_with(model, c.samples, c.fps, c.frames);
        ASSERT_EQ(v.rms.size(), c.frames);
        ASSERT_EQ(v.bright.size(), c.frames);
        EXPECT_EQ(v.visemes, c.letters);
        for (size_t j = 0; j < c.rms.size(); ++j) EXPECT_FLOAT_EQ(v.rms[j], c.rms[j]) << j;
        for (size_t j = 0; j < c.bright.size(); ++j) EXPECT_FLOAT_EQ(v.bright[j], c.bright[j]) << j;
    }
}

TEST(LipsyncAnalyze, VideoFramesShowTheDecisionThirtyMillisecondsLater) {
    EXPECT_EQ(analysis_frame_for(0, 30), 3u);
    EXPECT_EQ(analysis_frame_for(1, 30), 6u);   // 33.3 ms → frame 3, read at 6
    EXPECT_EQ(analysis_frame_for(2, 40), 8u);   // 50 ms → 5, read at 8
    EXPECT_EQ(analysis_frame_for(1, 0), 103u);  // fps 0 counts as 1
}

TEST(LipsyncAnalyze, SilenceHasTheFloorEnergyAndNoLoudness) {
    std::vector<float> silence(16000, 0.0f);
    std::vector<float> energies = log_mel_energies(silence, mel_filterbank());
    ASSERT_EQ(energies.size(), 98u * kBands);
    for (float e : energies) ASSERT_FLOAT_EQ(e, -100.0f);
    AvatarVoice v = lipsync_analyze(silence, 25, 26);
    for (size_t j = 0; j < v.rms.size(); ++j) {
        EXPECT_EQ(v.rms[j], 0.0f);
        EXPECT_EQ(v.bright[j], 0.0f);
    }
    // A constant signal is loud but not bright.
    AvatarVoice flat = lipsync_analyze(std::vector<float>(1600, 0.3f), 10, 1);
    EXPECT_FLOAT_EQ(flat.rms[0], 0.3f);
    EXPECT_EQ(flat.bright[0], 0.0f);
}

TEST(LipsyncAnalyze, ConcurrentFirstUsesShareOneModel) {
    std::vector<std::thread> threads;
    std::vector<const Model*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &lipsync_model(); });
    for (auto& t : threads) t.join();
    for (const Model* m : seen) EXPECT_EQ(m, seen[0]);
}

}  // namespace
}  // namespace lumarro::lipsync
