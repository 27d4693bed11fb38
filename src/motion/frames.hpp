#pragma once
// Motion graphics drawn by the interface: the scratch folder of a frame job
// (numbered PNG or JPEG frames uploaded one by one, or raw pixels streamed
// straight into the encoder), the readers of the request headers of the
// raw-body uploads, and the ffmpeg argument lists that turn a job into one
// clip.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace lumarro::motion {

// A job keeps at most this many frames (indices 0 to 17999).
inline constexpr uint32_t kMaxFrames = 18000;

// The job id reduced to ASCII letters, digits, "_" and "-" (everything else
// dropped), so that it is always one plain folder name.
std::string reduce_job_id(std::string_view job);

// "<workspace>/graphics/<reduced id>", created with its parents.
// "empty graphics job id" when nothing of the id is left.
Result<std::filesystem::path> graphics_job_dir(std::string_view job);

// A header of a raw-body request (names in lower case), untrimmed; only
// visible ASCII and tabs are accepted. "missing {} header" otherwise.
Result<std::string> request_header(const std::map<std::string, std::string>& headers, std::string_view name);

// An unsigned 32-bit decimal number: an optional "+" and digits only.
std::optional<uint32_t> parse_frame_index(std::string_view text);

// "png" or "jpg" by the picture's first bytes; nothing for anything else.
std::optional<std::string_view> frame_extension(std::string_view bytes);

// "f_00042.png": the name of frame `index` of the given kind.
std::string frame_file_name(uint32_t index, std::string_view ext);

// Percent-decoding of a header value: "%XX" becomes that byte, any other
// character (a "%" without two hex digits after it included) stays; the bytes
// are then read as UTF-8 with invalid sequences replaced.
std::string percent_decode(std::string_view text);

// True when the bytes begin like a WAV file ("RIFF", size, "WAVE", 44 bytes at least).
bool looks_like_wav(std::string_view bytes);

// The frame rate a clip is encoded at: 1 to 120.
uint32_t clamp_fps(uint32_t fps);

// ffmpeg's arguments for encoding the frames matching `input_pattern` into
// `output`: H.264 MP4 for an opaque clip, VP9 WebM with alpha for a
// transparent one.
std::vector<std::string> encode_args(uint32_t fps, const std::string& input_pattern, bool alpha,
                                     const std::string& output);

// How a job's frames stream straight into the encoder while the next ones
// are drawn: raw pixels, 8-bit RGBA (not premultiplied), rows top to bottom
// without padding, described by the headers "x-size" ("<width>x<height>",
// each 1 to 8192), "x-fps" (decimal) and "x-alpha" ("1" keeps transparency,
// "0" does not); or encoded pictures (PNG or JPEG, by their first bytes)
// with "x-fps" and "x-alpha" but no "x-size". Every frame of a job carries
// the same description.
struct RawFormat {
    uint32_t width = 0;  // 0 (and height 0) for encoded pictures
    uint32_t height = 0;
    uint32_t fps = 0;
    bool alpha = false;
    std::string picture;  // "png" or "jpg" for encoded pictures, empty for raw pixels
    bool operator==(const RawFormat&) const = default;
    bool raw() const { return picture.empty(); }
    size_t frame_bytes() const { return size_t{width} * height * 4; }
};

// The streaming description of an upload; nothing when it has neither
// "x-size" nor "x-fps" (a picture stored for encoding at the end), an error
// when a header is malformed or an encoded picture is neither PNG nor JPEG.
Result<std::optional<RawFormat>> raw_format(const std::map<std::string, std::string>& headers, std::string_view bytes);

// ffmpeg's arguments for encoding the frames read from standard input into
// `output`, with the same codecs as encode_args; a transparent clip's encoder
// encodes each frame as it comes rather than holding some back.
std::vector<std::string> stream_encode_args(const RawFormat& format, const std::string& output);

// The last three lines of ffmpeg's error output (empty lines count, a final
// line break ends the last line), joined with " | ".
std::string last_error_lines(std::string_view stderr_bytes);

}  // namespace lumarro::motion
