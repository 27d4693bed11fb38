/*
 * Reads and checks the headers and bytes of uploaded frames, names where they are kept, and builds
 * the ffmpeg argument lists that encode them. The functions hold no state, and graphics_job_dir
 * alone has an effect outside its result, through workspace_dir. An upload passes through
 * request_header and raw_format. The resulting RawFormat later feeds stream_encode_args, while
 * frames stored as files go through frame_file_name and encode_args. Both argument builders share
 * add_codec_args, so a clip gets the same codec settings either way, apart from the frame lag.
 */
#include "motion/frames.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"

namespace lumarro::motion {

namespace {

// Answers -1 for a character that is no hex digit, so callers must test the sign before combining
// two digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Characters are dropped rather than replaced: "a/../b 1" becomes "ab1". The result can be empty,
// which callers have to check.
std::string reduce_job_id(std::string_view job) {
    std::string out;
    for (char c : job) {
        if (ascii_alnum(c) || c == '_' || c == '-') out += c;
    }
    return out;
}

Result<std::filesystem::path> graphics_job_dir(std::string_view job) {
    std::string id = reduce_job_id(job);
    // Without this check an empty id would name the folder shared by all jobs, and finish_graphic
    // removes the folder it gets from here.
    if (id.empty()) return fail("empty graphics job id");
    return workspace_dir("graphics/" + id);
}

Result<std::string> request_header(const std::map<std::string, std::string>& headers, std::string_view name) {
    auto it = headers.find(std::string(name));
    bool readable = it != headers.end();
    if (readable) {
        // A value with a control character or a byte above 0x7E gets the same error as an absent
        // header, so other text has to arrive percent-encoded. An empty value passes.
        for (unsigned char c : it->second) {
            if (c != '\t' && (c < 0x20 || c > 0x7E)) readable = false;
        }
    }
    if (!readable) return fail(fmt::format("missing {} header", name));
    return it->second;
}

std::optional<uint32_t> parse_frame_index(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so value is at most UINT32_MAX before the next multiplication
        // and the 64-bit sum cannot wrap. 4294967295 is accepted, 4294967296 is not.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// The views returned point at string literals, so they stay valid after the picture's bytes are
// gone.
std::optional<std::string_view> frame_extension(std::string_view bytes) {
    if (bytes.size() >= 4 && bytes.starts_with("\x89PNG")) return "png";
    if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF")) return "jpg";
    return std::nullopt;
}

// Five digits with leading zeros must match the "%05d" of sequence_pattern in graphic_job.cpp, or
// ffmpeg would not find the frames. The highest index, 17999, fits.
std::string frame_file_name(uint32_t index, std::string_view ext) { return fmt::format("f_{:05}.{}", index, ext); }

// Works in a single pass, so "%2541" gives "%41" and not "A". UTF-8 is checked only at the end
// because one character may span several escapes: "%C3%A9" is two bytes but one letter.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return utf8_lossy(bytes);
}

bool looks_like_wav(std::string_view bytes) {
    return bytes.size() >= 44 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

uint32_t clamp_fps(uint32_t fps) { return std::clamp<uint32_t>(fps, 1, 120); }

namespace {

// H.264 for an opaque clip, VP9 with alpha for a transparent one.
void add_codec_args(std::vector<std::string>& args, bool alpha) {
    if (alpha) {
        // With "-b:v 0" the "-crf" value alone sets the quality. yuva420p carries the alpha plane,
        // and libvpx cannot encode transparency with alternate reference frames on.
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "0", "-crf", "34", "-deadline",
                                 "realtime", "-cpu-used", "8", "-row-mt", "1", "-auto-alt-ref", "0"});
    } else {
        // "+faststart" moves the MP4 index to the front, so playback can begin before the whole
        // file is read.
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart"});
    }
}

std::optional<uint32_t> side_of(std::string_view text) {
    auto n = parse_frame_index(text);
    // parse_frame_index lets a leading "+" through, which a side of "x-size" may not have:
    // "+640x480" is refused.
    if (!n || *n < 1 || *n > 8192 || text.starts_with('+')) return std::nullopt;
    return n;
}

}  // namespace

std::vector<std::string> encode_args(uint32_t fps, const std::string& input_pattern, bool alpha,
                                     const std::string& output) {
    // "-framerate" must stand before "-i" to apply to the input, and "-y" lets ffmpeg overwrite an
    // existing output without asking.
    std::vector<std::string> args{"-nostdin", "-hide_banner", "-y", "-framerate", std::to_string(clamp_fps(fps)),
                                  "-i",       input_pattern};
    add_codec_args(args, alpha);
    args.push_back(output);
    return args;
}

Result<std::optional<RawFormat>> raw_format(const std::map<std::string, std::string>& headers, std::string_view bytes) {
    bool raw = headers.contains("x-size");
    if (!raw && !headers.contains("x-fps")) return std::optional<RawFormat>();
    RawFormat f;
    if (raw) {
        std::string size = LUM_TRY(request_header(headers, "x-size"));
        size_t x = size.find('x');
        auto w = x == std::string::npos ? std::nullopt : side_of(std::string_view(size).substr(0, x));
        // The split is at the first "x": "1920x1080" gives 1920 and 1080, while "1920x1080x2"
        // leaves "1080x2" for the height, which is no number and fails.
        auto h = x == std::string::npos ? std::nullopt : side_of(std::string_view(size).substr(x + 1));
        if (!w || !h) return fail(fmt::format("bad x-size header \"{}\"", size));
        f.width = *w;
        f.height = *h;
    } else {
        auto ext = frame_extension(bytes);
        if (!ext) return fail("frame is not a PNG or JPEG");
        f.picture = std::string(*ext);
    }
    std::string fps = LUM_TRY(request_header(headers, "x-fps"));
    std::string alpha = LUM_TRY(request_header(headers, "x-alpha"));
    auto rate = parse_frame_index(fps);
    if (!rate) return fail("bad x-fps header");
    if (alpha != "0" && alpha != "1") return fail("bad x-alpha header");
    // Stored already clamped, because finish_live compares it with the clamped rate of the finish
    // request: 500 in both places matches as 120.
    f.fps = clamp_fps(*rate);
    f.alpha = alpha == "1";
    return std::optional<RawFormat>(f);
}

std::vector<std::string> stream_encode_args(const RawFormat& format, const std::string& output) {
    // Only errors reach standard error, so the lines last_error_lines quotes are not progress
    // output.
    std::vector<std::string> args{"-hide_banner", "-v", "error", "-nostats", "-y"};
    if (format.raw()) {
        // Raw pixels have no header of their own, so ffmpeg must be told the layout and size ahead
        // of "-i".
        args.insert(args.end(),
                    {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", fmt::format("{}x{}", format.width, format.height)});
    } else {
        // One picture after another, each found by its own header and length.
        args.insert(args.end(), {"-f", format.picture == "png" ? "png_pipe" : "jpeg_pipe"});
    }
    args.insert(args.end(), {"-framerate", std::to_string(clamp_fps(format.fps)), "-i", "pipe:0"});
    add_codec_args(args, format.alpha);
    // libvpx holds up to 25 frames back by default before it encodes the first. Its real-time mode without
    // alternate reference frames makes nothing of them (the clip decodes to the same pictures), but while
    // they wait the encoder sits idle as the page draws, and all of them are encoded only once the last frame
    // is in. Taken one by one, each frame is encoded while the next ones are drawn.
    if (format.alpha) args.insert(args.end(), {"-lag-in-frames", "0"});
    args.push_back(output);
    return args;
}

std::string last_error_lines(std::string_view stderr_bytes) {
    // This string has to outlive the loop below, since lines holds views into it.
    std::string text = utf8_lossy(stderr_bytes);
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    // Five lines start at index 2 and keep the last three; three or fewer are all kept.
    size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
    std::string out;
    for (size_t i = from; i < lines.size(); ++i) {
        if (i > from) out += " | ";
        out.append(lines[i]);
    }
    return out;
}

}  // namespace lumarro::motion
