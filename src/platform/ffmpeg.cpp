/*
 * Runs ffmpeg and reads what it reports on its error output. run_ffmpeg and probe_with_ffmpeg
 * locate the program and go through run_ffmpeg_at, which collects the whole output, while
 * stream_ffmpeg drives the process itself and hands standard output on piece by piece.
 * audio_length_ms joins the parts: it probes, parses the duration from the report and quotes the
 * report's tail when there is none. A run that ends with a failing status is still a value with
 * success false; a failed start or an overrun time limit is an error.
 */
#include "platform/ffmpeg.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/utf8.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"
#include "platform/regular_file.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// The lines are views into text, which must outlive them. Empty lines are kept, but a final
// newline adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string_view trim_ascii(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number, so "12x" and "" give nothing. from_chars ignores the
// locale, but it does accept "-1", "inf" and "nan", which callers have to handle.
std::optional<double> read_number(std::string_view s) {
    s = trim_ascii(s);
    double v;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::vector<std::string> ffmpeg_args(const std::vector<std::string>& args) {
    // -nostdin stops ffmpeg from reading our standard input for interactive commands, and
    // -hide_banner keeps its build details out of the report.
    std::vector<std::string> all{"-nostdin", "-hide_banner"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The cast cuts off fractions: a limit of 1500 ms reads as "1 s".
std::string overran(std::chrono::milliseconds time_limit) {
    return fmt::format("ffmpeg did not finish within {} s",
                       std::chrono::duration_cast<std::chrono::seconds>(time_limit).count());
}

// What a streaming run keeps of ffmpeg's error output.
constexpr size_t kStreamReportBytes = 64 * 1024;
// The pipe asked for a streaming run's output: fewer switches between the two
// processes while ffmpeg decodes many times faster than real time.
constexpr int kStreamPipeBytes = 1 << 20;

}  // namespace

Result<fs::path> ffmpeg_path() {
    auto dir = platform::executable_dir();
    if (!dir) return fail(fmt::format("ffmpeg not found: {}", dir.error()));
    fs::path beside = *dir / "ffmpeg";
    std::error_code ec;
    // A file that is missing, unreadable to the check or not executable falls through to the
    // search for an installed ffmpeg.
    if (fs::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) return beside;
    if (auto found = platform::find_program("ffmpeg")) return *found;
    // Not the bare name: starting "ffmpeg" would run whatever file of that
    // name lies in the working folder. The missing file beside the
    // executable fails to start with the system's reason instead.
    return beside;
}

std::string ffmpeg_local_path(std::string_view path) { return "file:" + std::string(path); }

Result<FfmpegOutput> run_ffmpeg_at(const fs::path& ffmpeg, const std::vector<std::string>& args,
                                   std::optional<std::chrono::milliseconds> time_limit) {
    platform::SpawnOptions options;
    options.time_limit = time_limit;
    auto out = platform::run_process(ffmpeg, ffmpeg_args(args), {}, options);
    if (!out) return fail(fmt::format("failed to run ffmpeg: {}", out.error()));
    if (out->status.timed_out && time_limit) return fail(overran(*time_limit));
    return FfmpegOutput{utf8_lossy(out->err), out->status.success()};
}

Result<FfmpegStream> stream_ffmpeg(const std::vector<std::string>& args,
                                   const std::function<bool(std::string_view)>& on_output,
                                   std::optional<std::chrono::milliseconds> time_limit) {
    platform::SpawnOptions options;
    options.time_limit = time_limit;
    options.pipe_bytes = kStreamPipeBytes;
    auto started = platform::Process::start(LUM_TRY(ffmpeg_path()), ffmpeg_args(args), options);
    if (!started) return fail(fmt::format("failed to run ffmpeg: {}", started.error()));
    platform::Process& p = **started;
    FfmpegStream out;
    std::string report;
    auto status = p.wait({.out =
                              [&](std::string_view bytes) {
                                  // Output already in the pipe can still arrive after the kill,
                                  // and on_output must not be called again once it has answered
                                  // false.
                                  if (out.stopped) return;
                                  if (!on_output(bytes)) {
                                      out.stopped = true;
                                      p.terminate();
                                  }
                              },
                          .err =
                              [&](std::string_view bytes) {
                                  report.append(bytes);
                                  // Cutting only past twice the limit keeps erase from moving the
                                  // buffer for every piece: it grows beyond 128 KiB, then drops to
                                  // the last 64 KiB.
                                  if (report.size() > 2 * kStreamReportBytes)
                                      report.erase(0, report.size() - kStreamReportBytes);
                              }});
    if (status.timed_out && time_limit) return fail(overran(*time_limit));
    // The report can end anywhere up to 128 KiB, so it gets a last cut. That cut may split a UTF-8
    // character, which utf8_lossy then repairs.
    if (report.size() > kStreamReportBytes) report.erase(0, report.size() - kStreamReportBytes);
    out.stderr_text = utf8_lossy(report);
    // A stopped run never counts as a success, even if ffmpeg managed to exit with code 0 before
    // the kill.
    out.success = status.success() && !out.stopped;
    return out;
}

Result<FfmpegOutput> run_ffmpeg(Host&, const std::vector<std::string>& args) {
    return run_ffmpeg_at(LUM_TRY(ffmpeg_path()), args);
}

Result<FfmpegOutput> probe_with_ffmpeg(Host&, const std::vector<std::string>& args) {
    return run_ffmpeg_at(LUM_TRY(ffmpeg_path()), args, kProbeTimeLimit);
}

Result<uint64_t> audio_length_ms(Host& host, const std::string& path) {
    // A pipe would hold ffmpeg until a writer comes; folders and devices are
    // no recordings either.
    if (platform::path_kind(path) == platform::PathKind::Other)
        return fail(fmt::format("could not read the length of that audio: {}", platform::not_a_regular_file(path)));
    // A path such as "concat:a|b" or a web address from a project must not
    // pick another of ffmpeg's protocols.
    FfmpegOutput out = LUM_TRY(probe_with_ffmpeg(host, {"-i", ffmpeg_local_path(path)}));
    // success is not consulted: with an input but no output file ffmpeg exits with an error even
    // after printing the duration.
    if (auto ms = parse_ffmpeg_duration(out.stderr_text)) return *ms;
    return fail(fmt::format("could not read the length of that audio: {}", stderr_tail(out.stderr_text)));
}

// The first "Duration:" line decides. If it is unreadable, as with "N/A", the answer is nothing
// and later lines are not tried.
std::optional<uint64_t> parse_ffmpeg_duration(std::string_view text) {
    for (std::string_view line : split_lines(text)) {
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.starts_with("Duration:")) continue;
        std::string_view rest = trim_ascii(l.substr(9));
        // Keeps the part before the comma: "Duration: 00:01:02.50, start: 0.0" leaves
        // "00:01:02.50".
        rest = trim_ascii(rest.substr(0, rest.find(',')));
        double parts[3];
        for (int i = 0; i < 3; ++i) {
            size_t colon = rest.find(':');
            // The hours and minutes must each be followed by a colon; the seconds take what is
            // left.
            if (i < 2 && colon == std::string_view::npos) return std::nullopt;
            auto v = read_number(rest.substr(0, colon));
            if (!v) return std::nullopt;
            parts[i] = *v;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        // 00:01:02.50 gives (0 + 60 + 2.5) * 1000 = 62500.
        double ms = std::round(((parts[0] * 3600.0 + parts[1] * 60.0) + parts[2]) * 1000.0);
        if (std::isnan(ms) || ms < 0) return 0;
        // The bound is 2^64, the first double too large for uint64_t. Casting it or anything
        // above, infinity included, would be undefined, so such values are clamped.
        if (ms >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
        return static_cast<uint64_t>(ms);
    }
    return std::nullopt;
}

// Blank lines are dropped before counting, so three lines with content are kept if there are that
// many: "a", "", "b", "c", "d" gives "b · c · d". A text with no content gives an empty string.
std::string stderr_tail(std::string_view text) {
    std::vector<std::string_view> kept;
    for (std::string_view line : split_lines(text)) {
        line = trim_unicode(line);
        if (!line.empty()) kept.push_back(line);
    }
    size_t from = kept.size() > 3 ? kept.size() - 3 : 0;
    std::string out;
    for (size_t i = from; i < kept.size(); ++i) {
        if (!out.empty()) out += " \xC2\xB7 ";
        out.append(kept[i]);
    }
    return out;
}

}  // namespace lumarro
