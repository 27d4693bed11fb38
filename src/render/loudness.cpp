/*
 * Measures the level of a mixed sound and builds the command that corrects it. measure_loudness
 * runs the measuring command in a child process, keeps the tail of its printout and passes it to
 * read_loudness. missing_gain then turns that measurement into a total gain, which level_command
 * writes into a filter.
 */
#include "render/loudness.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "render/runner.hpp"

namespace lumarro::render {

namespace {

// The true-peak ceiling of the loudness filter (-1 dBTP), a little lower for
// the limiter, which watches samples rather than true peaks.
constexpr double kPeakCeiling = 0.891;
constexpr double kLimiterCeiling = 0.841;

std::optional<double> number_after(std::string_view line, std::string_view key) {
    if (!line.starts_with(key)) return std::nullopt;
    line.remove_prefix(key.size());
    double v = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    // from_chars also accepts "inf" and "nan", so isfinite drops those; text after the number is
    // ignored.
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::vector<std::string> loudness_measure_command(const std::string& path) {
    return {"-i", path, "-af", "ebur128=peak=true:metadata=1,ametadata=mode=print:file=-", "-f", "null", "-"};
}

std::optional<Loudness> read_loudness(std::string_view printed) {
    std::optional<Loudness> out;
    double peak = 0;
    while (!printed.empty()) {
        auto end = printed.find('\n');
        std::string_view line = printed.substr(0, end);
        printed = end == std::string_view::npos ? std::string_view() : printed.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto i = number_after(line, "lavfi.r128.I=")) {
            if (!out) out = Loudness{};
            out->integrated = *i;
        } else if (auto p = number_after(line, "lavfi.r128.true_peak=")) {
            peak = std::max(peak, *p);
        }
    }
    if (out) out->true_peak = peak;
    return out;
}

// The result includes `applied`, so it is a whole gain and not a step on top of it: at -16.5 LUFS
// measured after 3 dB, `off` is 2.5 and 5.5 is returned.
std::optional<double> missing_gain(const Loudness& measured, double applied) {
    if (measured.integrated <= kSilentLufs) return std::nullopt;
    double off = kTargetLufs - measured.integrated;
    if (std::abs(off) <= kLevelTolerance) return std::nullopt;
    return applied + off;
}

std::vector<std::string> level_command(const std::string& input, const std::string& output, double gain_db,
                                       const Loudness& input_level) {
    std::string filter = fmt::format("volume={:.2f}dB", gain_db);
    // The gain becomes a linear factor: 6 dB is about 1.995, so a peak of 0.5 would reach 0.998
    // and gets the limiter, while 0.4 stays at 0.798 and does not. level=0 turns off the limiter's
    // automatic output levelling, which would change the level again.
    if (input_level.true_peak * std::pow(10.0, gain_db / 20.0) > kPeakCeiling)
        filter += fmt::format(",alimiter=limit={:.3f}:level=0:attack=5:release=50", kLimiterCeiling);
    return {"-y",   "-i",  input,   "-af", filter, "-c:a", "aac", "-b:a",
            "192k", "-ar", "44100", "-ac", "2",    "-f",   "mp4", output};
}

Result<Loudness> measure_loudness(Host& host, RenderState& state, const std::string& path) {
    auto child =
        LUM_TRY(RenderChild::start(host, state, gpu::VideoEncoder::Cpu, loudness_measure_command(path), false));
    std::string printed;
    LUM_CHECK(child->wait([&](std::string_view bytes) {
        // Every value is a running one, so only the last lines matter: the
        // printout of a long video is kept short.
        printed.append(bytes);
        if (printed.size() > (1u << 20)) {
            // The search starts 64 KiB before the end and the cut falls after a newline, so the
            // kept text begins with a whole line.
            auto cut = printed.find('\n', printed.size() - (1u << 16));
            if (cut != std::string::npos) printed.erase(0, cut + 1);
        }
    }));
    auto level = read_loudness(printed);
    if (!level) return fail(fmt::format("could not measure the loudness of {}", path));
    return *level;
}

}  // namespace lumarro::render
