#pragma once
// Which video encoder a render uses: the user's preference ("gpuPreference"),
// the video adapters, short test encodes that show which hardware encoders
// open, and in automatic mode a timed race of the first working one against
// x264. The decision is kept for the session (the encoder status cache) and
// across sessions in "gpuChoice", reused while the preference and the adapter
// list (the fingerprint) stay the same. Never fails: without a usable
// hardware encoder the answer is x264 with a note saying why.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "encoders/catalogue.hpp"
#include "encoders/status.hpp"
#include "platform/host.hpp"

namespace lumarro::gpu {

// The seven preference ids, in the order they are checked.
inline constexpr std::array<std::string_view, 7> kPreferences{"auto", "cpu",          "nvenc", "qsv",
                                                              "amf",  "videotoolbox", "vaapi"};

// What the choice needs of the machine. Tests replace every part.
struct EncoderMachine {
    std::function<std::vector<GpuInfo>()> list_adapters;
    // The ffmpeg program that runs an encoder, or why there is none.
    std::function<Result<std::filesystem::path>(VideoEncoder)> ffmpeg_for;
    bool has_older_ffmpeg = false;
    // A VA-API render node exists, so the VA-API encoders are worth a probe.
    bool has_vaapi_device = false;
    // How long a probe and the hardware benchmark run may take.
    std::chrono::milliseconds probe_limit{20000};
};

// This machine: adapters from the kernel, ffmpeg as the catalogue finds it.
EncoderMachine system_encoder_machine(Host& host);

// The preference in force: the stored one when it is one of the seven, else "auto".
std::string read_gpu_preference();

// "{preference}|{adapter names in byte order, joined with ','}".
std::string encoder_fingerprint(std::string_view preference, const std::vector<GpuInfo>& gpus);

// The remembered decision of an earlier session ("gpuChoice").
struct SavedChoice {
    std::string fingerprint;
    std::string encoder;
    std::optional<std::string> hardware_label;
    std::optional<uint64_t> hardware_ms;
    std::optional<uint64_t> cpu_ms;
};
std::string saved_choice_text(const SavedChoice& c);
// Nothing when the text is not a SavedChoice (missing or repeated
// "fingerprint" or "encoder", a value of the wrong kind).
std::optional<SavedChoice> parse_saved_choice(std::string_view text);

// The x264 run's limit in the race: twice the hardware time, at least 3 s.
std::chrono::nanoseconds x264_race_limit(std::chrono::nanoseconds hardware);

// The race's outcome: whether the hardware encoder stays the choice, and the
// note when it does not. A hardware encoder must beat x264 by more than ten
// per cent; an x264 run that did not finish leaves the hardware encoder in.
struct RaceVerdict {
    bool keep_hardware = true;
    std::optional<std::string> note;
};
RaceVerdict judge_race(std::string_view hardware_label, std::chrono::nanoseconds hardware,
                       std::optional<std::chrono::nanoseconds> x264);

struct EncoderChoice {
    VideoEncoder encoder = VideoEncoder::Cpu;
    GpuStatus status;
};

// The decision: the session's when refresh is false and one is cached, else
// the remembered one when it still fits, else a fresh detection.
EncoderChoice choose_encoder(const EncoderMachine& machine, bool refresh);

// Stores a new preference and decides afresh. "unknown GPU preference '{}'"
// for anything but the seven ids; a settings error passes through.
Result<EncoderChoice> set_gpu_preference(const EncoderMachine& machine, std::string_view preference);

}  // namespace lumarro::gpu
