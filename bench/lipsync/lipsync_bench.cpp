// The lip-sync analysis of one long voice in one pass: spoken sentences (raw
// 16 kHz floats from tools/lipsync-train/synthesize.py) laid end to end until
// the voice is `minutes` long, then analysed for 30 fps video. Reports the
// wall time, the speed against real time, and the process's peak memory
// before and after the analysis (the samples themselves are the first part).
//
//   lipsync_bench SENTENCES_DIR [minutes]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lipsync/analyze.hpp"

namespace fs = std::filesystem;

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lipsync_bench SENTENCES_DIR [minutes]\n");
        return 2;
    }
    double minutes = argc > 2 ? std::strtod(argv[2], nullptr) : 60.0;
    std::vector<std::vector<float>> sentences;
    for (const auto& e : fs::directory_iterator(argv[1])) {
        if (e.path().extension() != ".f32") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> s(bytes.size() / 4);
        std::copy_n(bytes.data(), s.size() * 4, reinterpret_cast<char*>(s.data()));
        if (!s.empty()) sentences.push_back(std::move(s));
    }
    if (sentences.empty()) {
        std::fprintf(stderr, "no .f32 sentences in %s\n", argv[1]);
        return 1;
    }
    auto total = static_cast<size_t>(minutes * 60.0 * 16000.0);
    std::vector<float> voice;
    voice.reserve(total);
    for (size_t i = 0; voice.size() < total; ++i) {
        const auto& s = sentences[i % sentences.size()];
        voice.insert(voice.end(), s.begin(),
                     s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), total - voice.size())));
    }
    // The model is built once per process; build it outside the timing.
    (void)lumarro::lipsync::lipsync_model();
    double before = peak_mb();

    const uint32_t fps = 30;
    auto frames = static_cast<size_t>(std::ceil(static_cast<double>(voice.size()) / 16000.0 * fps)) + 1;
    double cpu_before = cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    lumarro::lipsync::AvatarVoice v = lumarro::lipsync::lipsync_analyze(voice, fps, frames);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = cpu_seconds() - cpu_before;
    size_t talking = 0;
    for (char c : v.visemes) talking += c != 'X';
    double audio_seconds = static_cast<double>(voice.size()) / 16000.0;
    std::printf("%.1f min of voice (%zu sentences), %zu video frames, %zu talking\n", audio_seconds / 60.0,
                sentences.size(), frames, talking);
    std::printf("analysis %.2f s (%.2f s of processor time), %.0f x real time (target 500 x, under %.1f s)\n", seconds,
                cpu, audio_seconds / seconds, audio_seconds / 500.0);
    std::printf("peak memory %.1f MB with the samples loaded, %.1f MB after the analysis (+%.1f MB)\n", before,
                peak_mb(), peak_mb() - before);
    return 0;
}
