#pragma once
// The level check of a finished mix. The mix's loudness filter adapts its
// gain as it goes and falls short of the target on sound with pauses or
// sharp peaks (a user's own recording often lands 2 to 3 LU low), so the
// mixed sound is measured afterwards and, when it is off by more than
// half a unit, given the missing gain (held under the true-peak ceiling by a
// limiter) and measured again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "render/render_state.hpp"

namespace lumarro::render {

inline constexpr double kTargetLufs = -14.0;
inline constexpr double kLevelTolerance = 0.5;
// At most this many level passes after the first measurement.
inline constexpr int kLevelPasses = 2;
// Below this the sound is silence: there is nothing to bring up.
inline constexpr double kSilentLufs = -60.0;

struct Loudness {
    double integrated = -70.0;  // LUFS
    double true_peak = 0.0;     // linear, the highest of all channels
};

// The arguments (without program and runner flags) that print the running
// measurement of a file's sound on standard output.
std::vector<std::string> loudness_measure_command(const std::string& path);
// The last integrated loudness and the highest true peak of that printout;
// nothing when it holds no integrated loudness.
std::optional<Loudness> read_loudness(std::string_view printed);

// The gain in dB that the sound still needs after `applied` dB, or nothing
// when it is close enough to the target (or silent).
std::optional<double> missing_gain(const Loudness& measured, double applied);
// The arguments that give `input` the gain in dB and write the AAC sound to
// `output`; a limiter keeps the peaks under -1 dBTP when the gain would lift
// them above it.
std::vector<std::string> level_command(const std::string& input, const std::string& output, double gain_db,
                                       const Loudness& input_level);

// Measures a sound file through the render's runner (a cancel stops it).
Result<Loudness> measure_loudness(Host& host, RenderState& state, const std::string& path);

}  // namespace lumarro::render
