#pragma once
// Running ffmpeg for one job and reading its report: the shared runner, the
// audio length probe, and the readers of ffmpeg's error output. The runs
// block until ffmpeg ends: commands call them inside run_blocking.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

struct FfmpegOutput {
    std::string stderr_text;  // the error output, invalid UTF-8 replaced
    bool success = false;     // exited with code 0
};

// The ffmpeg to run: "ffmpeg" next to the executable, else the one on $PATH,
// else the (missing) one next to the executable, so that starting it fails
// with the system's reason.
// "ffmpeg not found: {}" when the executable's folder cannot be found.
Result<std::filesystem::path> ffmpeg_path();

// A path as ffmpeg must be given it: ffmpeg reads "proto:rest" as one of its
// protocols ("concat:a|b", "http://..."), and "file:" keeps the path a local
// file whatever it holds.
std::string ffmpeg_local_path(std::string_view path);

// Runs ffmpeg with "-nostdin -hide_banner" and the arguments, waits for it and
// answers its error output. A failing ffmpeg is no error here (success is
// false); only one that cannot be started is: "failed to run ffmpeg: {}".
Result<FfmpegOutput> run_ffmpeg(Host& host, const std::vector<std::string>& args);
// The same with a given ffmpeg program; a run still going after `time_limit`
// is killed and answers "ffmpeg did not finish within {} s".
Result<FfmpegOutput> run_ffmpeg_at(const std::filesystem::path& ffmpeg, const std::vector<std::string>& args,
                                   std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

// A run whose output is too large to hold (decoded samples): ffmpeg writes to
// its standard output ("pipe:1"), and `on_output` receives each piece as it
// arrives. `on_output` answers false to stop the run: ffmpeg is killed and
// `stopped` is true. The error output is kept up to its last 64 KiB, so a long
// run's report stays small. A run still going after `time_limit` is killed and
// answers "ffmpeg did not finish within {} s"; one that cannot be started
// answers "failed to run ffmpeg: {}".
struct FfmpegStream {
    std::string stderr_text;  // the end of the error output, invalid UTF-8 replaced
    bool success = false;     // exited with code 0
    bool stopped = false;     // on_output asked to stop
};
Result<FfmpegStream> stream_ffmpeg(const std::vector<std::string>& args,
                                   const std::function<bool(std::string_view)>& on_output,
                                   std::optional<std::chrono::milliseconds> time_limit);

// How long a run that only reads a file's header may take: a pipe or a
// stalled disk must not hold the command for ever.
inline constexpr std::chrono::seconds kProbeTimeLimit{30};
// run_ffmpeg for a run that only probes ("-i <file>" and no output), with
// kProbeTimeLimit.
Result<FfmpegOutput> probe_with_ffmpeg(Host& host, const std::vector<std::string>& args);

// The length of an audio or video file in milliseconds, as ffmpeg reports it.
// "could not read the length of that audio: {}" when it reports none or the
// path is something other than a regular file.
Result<uint64_t> audio_length_ms(Host& host, const std::string& path);

// The first "Duration: HH:MM:SS.ss" of ffmpeg's error output in milliseconds.
std::optional<uint64_t> parse_ffmpeg_duration(std::string_view stderr_text);

// The last three non-empty lines of a text, trimmed, joined with " · ".
std::string stderr_tail(std::string_view text);

}  // namespace lumarro
