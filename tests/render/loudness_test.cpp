// The level check of a finished mix: reading the running measurement, the
// gain still missing, and the measurement of real sound files, whose
// printout is kept short while it streams in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "render/loudness.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

// Runs ffmpeg; answers its standard output and error.
std::pair<std::string, std::string> run_ffmpeg(std::vector<std::string> args) {
    auto program = platform::find_program("ffmpeg");
    EXPECT_TRUE(program);
    if (!program) return {};
    args.insert(args.begin(), "-nostdin");
    auto out = platform::run_process(*program, args);
    EXPECT_TRUE(out && out->status.success()) << (out ? out->err : out.error());
    if (!out) return {};
    return {out->out, out->err};
}

TEST(RenderLoudness, ReadsTheLastIntegratedValueAndTheHighestPeak) {
    struct Case {
        const char* name;
        std::string printed;
        std::optional<Loudness> expected;
    };
    const std::vector<Case> cases{
        {"running values: the last integrated, the highest peak",
         "frame:0\nlavfi.r128.I=-70.0\nlavfi.r128.true_peak=0.5\nframe:1\nlavfi.r128.I=-20.5\n"
         "lavfi.r128.true_peak=0.8\nframe:2\nlavfi.r128.I=-18.25\nlavfi.r128.true_peak=0.7\n",
         Loudness{-18.25, 0.8}},
        {"line ends of another system", "lavfi.r128.I=-16.5\r\nlavfi.r128.true_peak=0.25\r\n", Loudness{-16.5, 0.25}},
        {"no closing line end", "lavfi.r128.true_peak=0.3\nlavfi.r128.I=-12", Loudness{-12, 0.3}},
        {"the per-channel peaks are not the peak", "lavfi.r128.I=-15\nlavfi.r128.true_peaks_ch0=0.99\n",
         Loudness{-15, 0}},
        {"a value that is no number is passed over",
         "lavfi.r128.I=-19\nlavfi.r128.I=nan\nlavfi.r128.I=oops\nlavfi.r128.true_peak=inf\n", Loudness{-19, 0}},
        {"peaks without any integrated value", "lavfi.r128.true_peak=0.9\nlavfi.r128.M=-10\n", std::nullopt},
        {"nothing printed", "", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = read_loudness(c.printed);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->integrated, c.expected->integrated) << c.name;
        EXPECT_DOUBLE_EQ(got->true_peak, c.expected->true_peak) << c.name;
    }
}

TEST(RenderLoudness, GainStillMissing) {
    struct Case {
        const char* name;
        double integrated, applied;
        std::optional<double> gain;
    };
    const Case cases[] = {
        {"on target", -14.0, 0, std::nullopt},
        {"within half a unit below", -14.5, 0, std::nullopt},
        {"within half a unit above", -13.5, 2, std::nullopt},
        {"short of it", -17.0, 0, 3.0},
        {"short of it after a gain", -15.0, 3.0, 4.0},
        {"too loud", -11.0, 0, -3.0},
        {"silence is not brought up", -70.0, 0, std::nullopt},
        {"at the silence limit", kSilentLufs, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = missing_gain(Loudness{c.integrated, 0.5}, c.applied);
        ASSERT_EQ(got.has_value(), c.gain.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.gain, 1e-9) << c.name;
        }
    }
}

// ffmpeg's own summary of a whole file, as its measurement prints it when
// done: integrated loudness (LUFS) and true peak (dBFS).
std::pair<double, double> summary(const std::string& err) {
    const auto i = err.rfind("I:"), peak = err.rfind("Peak:");
    EXPECT_NE(i, std::string::npos);
    EXPECT_NE(peak, std::string::npos);
    if (i == std::string::npos || peak == std::string::npos) return {0, 0};
    return {std::strtod(err.c_str() + i + 2, nullptr), std::strtod(err.c_str() + peak + 5, nullptr)};
}

// Only the end of the running printout is kept while it streams in: every
// value in it is a running one, so the measurement is that of the whole
// file, even when the loudest moment passed long before the end (here a
// loud burst at the start of eight minutes of quiet tone, whose printout
// runs past the part kept).
TEST(RenderLoudness, MeasuringWhileStreamingGivesTheWholeFilesFigures) {
    testing::TestApp app;
    struct Case {
        const char* name;
        std::string source;
        bool long_printout;
    };
    const Case cases[] = {
        {"short steady tone", "sine=frequency=300:duration=4:sample_rate=48000,volume=0.2", false},
        {"loud burst, then a long quiet tone",
         "sine=frequency=440:duration=3:sample_rate=48000,volume=0.95[a];"
         "sine=frequency=440:duration=480:sample_rate=48000,volume=0.02[b];[a][b]concat=n=2:v=0:a=1",
         true},
    };
    for (const auto& c : cases) {
        const fs::path file = app.dir / (std::string(c.name) + ".wav");
        run_ffmpeg({"-v", "error", "-y", "-filter_complex", c.source, "-ac", "1", "-c:a", "pcm_s16le", file.string()});
        RenderState state;
        auto measured = measure_loudness(app.host, state, file.string());
        ASSERT_TRUE(measured) << c.name << ": " << measured.error();

        // The whole printout at once reads the same.
        auto command = loudness_measure_command(file.string());
        command.insert(command.begin(), "-nostats");
        const auto [whole, err] = run_ffmpeg(command);
        if (c.long_printout) {
            EXPECT_GT(whole.size(), size_t(1) << 20) << c.name;
        }
        auto at_once = read_loudness(whole);
        ASSERT_TRUE(at_once) << c.name;
        EXPECT_DOUBLE_EQ(measured->integrated, at_once->integrated) << c.name;
        EXPECT_DOUBLE_EQ(measured->true_peak, at_once->true_peak) << c.name;

        // And so does ffmpeg's summary of the file (printed to a tenth).
        const auto [integrated, peak_db] = summary(err);
        EXPECT_NEAR(measured->integrated, integrated, 0.051) << c.name;
        EXPECT_NEAR(20 * std::log10(measured->true_peak), peak_db, 0.051) << c.name;
    }
}

}  // namespace
}  // namespace lumarro::render
