/*
 * Turns a recording chosen by the user into project narration: audio_import copies it into the
 * project and checks that it has sound, and audio_slice cuts it into one mp3 clip per requested
 * span. Both deal with a WAV header whose derived fields contradict the basic ones before ffmpeg
 * reads the audio, import on the project's copy and slicing on a temporary one. The pause search
 * and the length probe get their answers by reading the text ffmpeg prints on its error output.
 * New audio is written under a ".part" name and renamed into place, and earlier takes go only
 * after the new one has passed its checks.
 */
#include "voiceover/audio_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ascii.hpp"
#include "core/little_endian.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "library/visual_files.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/regular_file.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kAudioFilesLog = "lumarro_lib::commands::audio";

// Fixed three decimals keep whole milliseconds exact in ffmpeg's arguments: 1500 becomes "1.500"
// and 7 becomes "0.007".
std::string seconds_text(uint64_t ms) { return fmt::format("{:.3f}", static_cast<double>(ms) / 1000.0); }

// Seconds as ffmpeg writes them, to whole milliseconds (halves away from zero);
// negative or NaN is 0, too large is the largest value.
std::optional<uint64_t> seconds_after(std::string_view line, std::string_view marker) {
    size_t at = line.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + marker.size());
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!rest.empty() && space(rest.front())) rest.remove_prefix(1);
    // The value is the run of characters up to the next blank, so "silence_end: 3.1 |
    // silence_duration: 0.6" gives "3.1" and then 3100.
    size_t len = 0;
    while (len < rest.size() && !space(rest[len])) ++len;
    std::string_view token = rest.substr(0, len);
    // std::from_chars accepts a minus sign but no leading plus, so the plus is dropped first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    double seconds;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), seconds);
    // The number has to fill the whole token. Something like "2.5x" gives nothing rather than 2.5.
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    double ms = std::round(seconds * 1000.0);
    if (std::isnan(ms) || ms < 0) return 0;
    // The bound is 2 to the 64th, the first double that no longer fits. Converting it or infinity
    // to uint64_t would be undefined, so this test has to come before the cast.
    if (ms >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(ms);
}

// Fills the whole buffer or reports false. A single pread may return fewer bytes than asked or be
// interrupted by a signal, hence the loop; reaching the end of the file early counts as failure.
// The descriptor's own position is never used or moved.
bool read_at(int fd, unsigned char* buf, size_t n, uint64_t offset) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The writing counterpart of read_at: it continues after short writes and interruptions until all
// n bytes are out. A write of zero bytes sets no errno, so it is reported as EIO instead of
// looping forever.
Status write_at(int fd, const unsigned char* buf, size_t n, uint64_t offset) {
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::pwrite(fd, buf + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail(std::strerror(put < 0 ? errno : EIO));
        done += static_cast<size_t>(put);
    }
    return {};
}

// A header that can't be checked or corrected is only logged. The callers carry on with the file
// as it is, since ffmpeg may still read it.
void repair_or_warn(const fs::path& path) {
    if (auto r = repair_wav_header(path); !r)
        log::warn(kAudioFilesLog, "could not check the recording's header: {}", r.error());
}

// Closes the descriptor on every return path. Create it only after open has succeeded, and don't
// copy it, or the same descriptor would be closed twice.
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

// Where and what to write when a WAV file's byte rate and block align
// disagree with its channels, sample rate and sample width; nothing when they
// agree or the file is no PCM/float WAV.
struct HeaderFix {
    // Offset in the file of the byte rate. The six bytes are the new byte rate (four) followed by
    // the new block align (two), both little-endian and adjacent in the header, so one write
    // replaces both.
    uint64_t offset = 0;
    unsigned char bytes[6] = {};
};

// Walks the RIFF chunks from byte 12 until it meets "fmt ", then works out the two derived fields
// from the others. It only reads, which lets the check and the repair share it. Any structure it
// does not recognise ends in "nothing to fix", so an unfamiliar file is left untouched.
std::optional<HeaderFix> find_header_fix(int fd) {
    unsigned char head[12];
    if (!read_at(fd, head, 12, 0) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint64_t p = 12;
    for (;;) {
        unsigned char chunk[8];
        // This read also ends the loop: p grows by at least 8 each round, so a file without a "fmt
        // " chunk runs out of bytes here.
        if (!read_at(fd, chunk, 8, p)) return std::nullopt;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) != 0) {
            // RIFF pads chunks of odd size with one byte that the size does not count. A chunk of
            // size 5 therefore takes 8 + 5 + 1 = 14 bytes; without the padding, later chunk names
            // would be read one byte off.
            p += 8 + static_cast<uint64_t>(size) + (size % 2);
            continue;
        }
        if (size < 16) return std::nullopt;
        unsigned char fmt_data[16];
        if (!read_at(fd, fmt_data, 16, p + 8)) return std::nullopt;
        uint16_t tag = le16(fmt_data), channels = le16(fmt_data + 2), bits = le16(fmt_data + 14);
        uint32_t rate = le32(fmt_data + 4), byte_rate = le32(fmt_data + 8);
        uint16_t align = le16(fmt_data + 12);
        // 1 is integer PCM and 3 is floating point. In compressed formats the block align does not
        // follow from the sample width, so the sum below would damage a correct header.
        if (tag != 1 && tag != 3) return std::nullopt;
        // Zero fields or a width that is not whole bytes give no basis for the calculation.
        if (channels == 0 || rate == 0 || bits == 0 || bits % 8 != 0) return std::nullopt;
        // Block align is the bytes of one sample across all channels, and byte rate is that times
        // the sample rate. For 16-bit stereo at 44100 Hz: 16 / 8 * 2 = 4 and 44100 * 4 = 176400.
        auto want_align = static_cast<uint16_t>((bits / 8) * channels);
        auto want_rate = static_cast<uint32_t>(rate * want_align);
        if (byte_rate == want_rate && align == want_align) return std::nullopt;
        // The chunk header takes 8 bytes, and the format tag, channels and sample rate another 8,
        // so the byte rate sits at p + 16. With "fmt " at 12, that is byte 28 of the file.
        return HeaderFix{p + 16,
                         {static_cast<unsigned char>(want_rate), static_cast<unsigned char>(want_rate >> 8),
                          static_cast<unsigned char>(want_rate >> 16), static_cast<unsigned char>(want_rate >> 24),
                          static_cast<unsigned char>(want_align), static_cast<unsigned char>(want_align >> 8)}};
    }
}

// The recording to cut: the user's own file, or, when its WAV header needs
// the repair, a repaired copy in the workspace (removed with this object).
// The user's file is never written to.
struct SliceSource {
    // The path to hand to ffmpeg: the original recording or the repaired copy.
    std::string path;
    // Set only when this object owns a temporary file to delete. Copying the object is ruled out
    // because the first of two owners to go would remove the file the other still uses.
    std::optional<fs::path> copy;
    SliceSource() = default;
    SliceSource(const SliceSource&) = delete;
    SliceSource& operator=(const SliceSource&) = delete;
    ~SliceSource() {
        std::error_code ec;
        if (copy) fs::remove(*copy, ec);
    }
};

void prepare_slice_source(SliceSource& out, const std::string& source) {
    // The original is the default, so each early return below leaves a usable source. Failing to
    // prepare a copy is logged and does not stop the cutting.
    out.path = source;
    auto needed = wav_header_needs_repair(source);
    if (!needed || !*needed) {
        if (!needed) log::warn(kAudioFilesLog, "could not check the recording's header: {}", needed.error());
        return;
    }
    static std::atomic<uint64_t> counter{0};
    // Process id, time and a running counter together keep simultaneous jobs from sharing a
    // temporary name, even within the same millisecond.
    auto copy = workspace_temp_path(fmt::format("recording-{}-{}-{}.wav", ::getpid(), unix_time_ms(), counter++));
    std::error_code ec;
    if (copy) fs::copy_file(source, *copy, fs::copy_options::overwrite_existing, ec);
    if (!copy || ec) {
        log::warn(kAudioFilesLog, "could not copy the recording to repair its header: {}",
                  copy ? ec.message() : copy.error());
        // A copy that broke off midway may have left a partial file, and out.copy is not set yet,
        // so the destructor would not remove it.
        if (copy) fs::remove(*copy, ec);
        return;
    }
    // Ownership is recorded before the repair, so the copy is removed later whether or not the
    // repair works.
    out.copy = *copy;
    repair_or_warn(*copy);
    out.path = path_text(*copy);
}

// Earlier imported voiceovers of the folder: files whose stem starts with
// "voiceover_".
void remove_earlier_voiceovers(const fs::path& keep) {
    std::error_code ec;
    fs::directory_iterator it(keep.parent_path(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p == keep) continue;
        std::error_code sec;
        // Folders are skipped. symlink_status looks at the link itself, so a link whose target is
        // gone still counts as existing and is removed.
        if (it->is_directory(sec) || !fs::exists(fs::symlink_status(p, sec))) continue;
        std::string stem = p.stem().string();
        if (!is_utf8(stem) || stem.size() < 10 || !stem.starts_with("voiceover_")) continue;
        fs::remove(p, sec);
    }
}

// Lower case without the dot, because audio_import compares against a lowered extension. The order
// is the one shown in its error message.
constexpr std::array<std::string_view, 8> kRecordingExtensions = {"mp3", "wav",  "m4a",  "aac",
                                                                  "ogg", "flac", "opus", "wma"};

}  // namespace

std::string local_file(std::string_view path) { return "file:" + std::string(path); }

void emit_voiceover_progress(Host& host, std::string_view phase, double value, std::string_view message) {
    try {
        json::Out payload = json::Out::object();
        payload["phase"] = std::string(phase);
        payload["value"] = value;
        payload["message"] = std::string(message);
        host.emit(kVoiceoverProgressEvent, payload);
    } catch (...) {
        // A lost progress event does not stop the job.
    }
}

// "-ss" stands before "-i", so ffmpeg seeks in the input and the output's time starts at zero;
// "-t" must therefore be a length, not an end time. 1500 to 4250 gives "-ss 1.500" and "-t 2.750".
// An end at or before the start gives 0.000 instead of wrapping round. "-vn" leaves out cover
// pictures, and "-y" overwrites without asking.
std::vector<std::string> slice_clip_args(const std::string& source, const fs::path& output,
                                         const std::vector<std::string>& extra, uint64_t start_ms, uint64_t end_ms) {
    std::vector<std::string> args{"-y",
                                  "-ss",
                                  seconds_text(start_ms),
                                  "-i",
                                  ffmpeg_local_path(source),
                                  "-t",
                                  seconds_text(end_ms > start_ms ? end_ms - start_ms : 0),
                                  "-vn"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(ffmpeg_local_path(path_text(output)));
    return args;
}

Status slice_audio_clip(Host& host, const std::string& source, const fs::path& output,
                        const std::vector<std::string>& extra, uint64_t start_ms, uint64_t end_ms) {
    FfmpegOutput out = LUM_TRY(run_ffmpeg(host, slice_clip_args(source, output, extra, start_ms, end_ms)));
    if (!out.success) return fail(fmt::format("could not cut the narration: {}", stderr_tail(out.stderr_text)));
    return {};
}

Result<bool> repair_wav_header(const fs::path& path) {
    // Opened for writing even if nothing turns out to need changing, so a read-only file is an
    // error here but not in wav_header_needs_repair.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    FdCloser closer{fd};
    auto fix = find_header_fix(fd);
    if (!fix) return false;
    LUM_CHECK(write_at(fd, fix->bytes, sizeof fix->bytes, fix->offset));
    return true;
}

Result<bool> wav_header_needs_repair(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    FdCloser closer{fd};
    return find_header_fix(fd).has_value();
}

std::string silence_filter(uint64_t min_ms) {
    // The threshold is fixed at -35 dB and the length is written to hundredths of a second: 350 ms
    // gives "d=0.35", and anything finer is rounded.
    return fmt::format("silencedetect=noise=-35dB:d={:.2f}", static_cast<double>(min_ms) / 1000.0);
}

// Pairs each start with the next end while going through the report line by line. "silence_start:
// 2.5" followed by "silence_end: 3.1" gives (2500, 3100). A second start before an end replaces
// the first, and an end without a readable start is dropped.
std::vector<std::pair<uint64_t, uint64_t>> parse_silences(std::string_view text) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    uint64_t start = 0;
    bool pending = false;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.find("silence_start:") != std::string_view::npos) {
            auto at = seconds_after(line, "silence_start:");
            pending = at.has_value();
            start = at.value_or(0);
        } else if (line.find("silence_end:") != std::string_view::npos) {
            auto end = seconds_after(line, "silence_end:");
            // Pauses that are empty or reversed after rounding are left out, so each returned pair
            // has its end after its start.
            if (pending && end && *end > start) out.emplace_back(start, *end);
            pending = false;
        }
    }
    return out;
}

Result<std::vector<std::pair<uint64_t, uint64_t>>> detect_silences(Host& host, const std::string& path,
                                                                   uint64_t min_ms) {
    if (platform::path_kind(path) == platform::PathKind::Other) return fail(platform::not_a_regular_file(path));
    // The null output makes ffmpeg decode the whole recording without writing a file. Its exit
    // status is not examined; whatever pauses it reported are parsed.
    FfmpegOutput out =
        LUM_TRY(run_ffmpeg(host, {"-i", ffmpeg_local_path(path), "-af", silence_filter(min_ms), "-f", "null", "-"}));
    return parse_silences(out.stderr_text);
}

Result<uint64_t> probe_sound(const fs::path& path) {
    if (platform::path_kind(path) != platform::PathKind::Regular) return fail("it can't be opened");
    std::error_code ec;
    // On failure file_size returns a huge value and sets ec. Only a size that was really read as
    // zero is called empty here; other cases go on to ffmpeg.
    if (fs::file_size(path, ec) == 0 && !ec) return fail("it is empty");
    // With an input and no output ffmpeg prints the streams and then exits with an error, so the
    // exit status says nothing about the file and only the report is used.
    auto out = run_ffmpeg_at(LUM_TRY(ffmpeg_path()), {"-i", ffmpeg_local_path(path_text(path))}, kProbeTimeLimit);
    if (!out) return fail(out.error());
    // A line "Stream #0:0: Audio: mp3, ..." names an audio stream.
    bool audio = false;
    std::string_view report = out->stderr_text;
    for (size_t at = report.find("Stream #"); !audio && at != std::string_view::npos;
         at = report.find("Stream #", at + 1)) {
        std::string_view line = report.substr(at, report.find('\n', at) - at);
        // "Audio: none" is a stream no decoder reads.
        audio = line.find(": Audio:") != std::string_view::npos && line.find(": Audio: none") == std::string_view::npos;
    }
    auto ms = parse_ffmpeg_duration(out->stderr_text);
    // Both an audio stream and a length above zero are needed: a silent video has the length
    // without the stream.
    if (audio && ms && *ms > 0) return *ms;
    log::warn(kAudioFilesLog, "{} has no sound ffmpeg can read: {}", path_text(path), stderr_tail(out->stderr_text));
    return fail(std::string(kNoSound));
}

Result<AudioCut> read_json(const json::Value& v, json::Tag<AudioCut>) {
    AudioCut out;
    json::Record r(v, "AudioCut");
    // Only the fields are read here. That endMs lies after startMs is checked in audio_slice,
    // which can name the scene by its number.
    r.required("sceneId", out.scene_id).required("startMs", out.start_ms).required("endMs", out.end_ms);
    LUM_CHECK(r.finish());
    return out;
}

Result<AudioSliceRequest> read_json(const json::Value& v, json::Tag<AudioSliceRequest>) {
    AudioSliceRequest out;
    json::Record r(v, "AudioSliceRequest");
    r.required("projectId", out.project_id).required("sourcePath", out.source_path).required("cuts", out.cuts);
    LUM_CHECK(r.finish());
    return out;
}

Result<ImportedAudio> audio_import(const std::string& project_id, const std::string& src_path) {
    std::error_code ec;
    fs::path src(src_path);
    if (!fs::exists(src, ec)) return fail(fmt::format("no such file: {}", src_path));
    if (platform::path_kind(src) != platform::PathKind::Regular) return fail(platform::not_a_regular_file(src));

    std::string name = src.filename().string();
    std::string ext;
    if (size_t dot = name.rfind('.'); dot != std::string::npos) ext = name.substr(dot + 1);
    // An extension that is not valid UTF-8 is treated as none, which keeps its bytes out of the
    // error message below.
    if (!is_utf8(ext)) ext.clear();
    ext = ascii_lower(ext);
    bool accepted = false;
    std::string listed;
    for (std::string_view e : kRecordingExtensions) {
        accepted = accepted || e == ext;
        if (!listed.empty()) listed += ", ";
        listed += e;
    }
    if (!accepted) return fail(fmt::format("we cannot read a .{} as narration \u2014 bring an {} file", ext, listed));

    fs::path dest = LUM_TRY(project_audio_path(project_id, fmt::format("voiceover_{}", unix_time_ms()), ext));
    // The copy lands under a temporary name first, so a failed copy leaves no
    // half file that looks like an imported voiceover.
    fs::path part = dest;
    part += ".part";
    fs::copy_file(src, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, dest, ec);
    if (ec) {
        // The clean-up has its own error code, so ec still holds the reason for the failed copy or
        // rename when the message is built.
        std::error_code ignored;
        fs::remove(part, ignored);
        return fail(fmt::format("failed to import that recording: {}", ec.message()));
    }
    // Done on the project's copy, after the rename and before the probe, so the user's file keeps
    // its header.
    repair_or_warn(dest);

    std::string label = src.filename().string();
    if (label.empty() || !is_utf8(label)) label = "Voiceover";

    // Measured before the earlier voiceovers go: a recording that cannot be
    // used must not cost the project the one it already has. The sentence
    // names the user's file, not the project's copy.
    auto duration = probe_sound(dest);
    if (!duration) {
        fs::remove(dest, ec);
        // kNoSound is replaced by a sentence naming the recording; the other reasons are passed on
        // as they are.
        if (duration.error() != kNoSound) return fail(duration.error());
        return fail(fmt::format(
            "{} has no sound the app can read \u2014 choose a recording such as an mp3 or wav file.", label));
    }
    remove_earlier_voiceovers(dest);
    return ImportedAudio{path_text(dest), label, *duration};
}

// Cuts the spans one after another and stops at the first failure. Clips finished before that stay
// in the project, although the caller gets only the error.
Result<std::vector<AudioSlice>> audio_slice(Host& host, const AudioSliceRequest& req) {
    if (req.cuts.empty()) return fail("there is nothing to cut");
    std::error_code ec;
    if (!fs::exists(req.source_path, ec)) return fail("the recording this project was built from is missing");
    if (platform::path_kind(req.source_path) != platform::PathKind::Regular)
        return fail(platform::not_a_regular_file(req.source_path));
    // Must outlive the loop: its destructor deletes the temporary copy that source.path may point
    // to.
    SliceSource source;
    prepare_slice_source(source, req.source_path);

    static const std::vector<std::string> kMp3 = {"-c:a", "libmp3lame", "-q:a", "4"};
    std::vector<AudioSlice> out;
    const size_t count = req.cuts.size();
    // Counts from 1 because n appears in messages and in the progress value; with 5 cuts the
    // second reports 0.4 and the last 1.0.
    for (size_t n = 1; n <= count; ++n) {
        const AudioCut& cut = req.cuts[n - 1];
        if (cut.end_ms <= cut.start_ms) return fail(fmt::format("scene {} has no length to cut", n));
        fs::path clip = LUM_TRY(project_audio_path(req.project_id, cut.scene_id, "mp3"));
        // Cut beside the clip and moved over it only when it holds sound, so
        // a failed cut keeps the scene's earlier take. Scene names never hold
        // a dot, so this name is no other scene's clip.
        fs::path part = clip.parent_path() / (clip.stem().string() + ".part.mp3");
        auto discard = [&] { fs::remove(part, ec); };
        if (auto cut_ok = slice_audio_clip(host, source.path, part, kMp3, cut.start_ms, cut.end_ms); !cut_ok) {
            discard();
            return fail(cut_ok.error());
        }
        auto size = fs::file_size(part, ec);
        // ffmpeg can succeed and still write next to nothing, for example for a span past the end
        // of the recording. A file of 300 bytes or less is taken as a clip without sound.
        if (ec || size <= 300) {
            discard();
            return fail(fmt::format(
                "scene {} came out with no sound. The recording may be damaged: try saving it again as an mp3 or wav.",
                n));
        }
        fs::rename(part, clip, ec);
        if (ec) {
            discard();
            return fail(fmt::format("could not cut the narration: {}", ec.message()));
        }
        // The length is that of the requested span, 2750 for 1500 to 4250, not a measurement of
        // the finished clip.
        out.push_back({cut.scene_id, path_text(clip), cut.end_ms - cut.start_ms});
        emit_voiceover_progress(host, "slicing", static_cast<double>(n) / static_cast<double>(count),
                                fmt::format("Cutting the narration\u2026 {} of {}", n, count));
    }
    return out;
}

}  // namespace lumarro
