#pragma once
// Previews of the library's pictures (fitted into 256 × 256, JPEG) and single
// frames of its videos, cached in ".thumbs" below the library root under a
// key made of the source's resolved path, size and modification time: an
// unchanged file is decoded once, a changed one gets a new entry. Files
// outside the library root are refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

inline constexpr int kThumbBox = 256;
inline constexpr uint64_t kThumbMaxSide = 16000;
inline constexpr uint64_t kThumbDecodeAllowance = 1'073'741'824;
inline constexpr int kThumbQuality = 82;

// The library root's ".thumbs"; nothing is created.
std::filesystem::path thumbs_dir();

// "<key>.jpg": the key is the first 16 bytes of the SHA-256 of the canonical
// path's text, the size (64-bit little-endian) and, for a time at or after
// 1970, the whole milliseconds of the modification time (128-bit
// little-endian), as 32 lowercase hexadecimal digits.
std::string thumb_file_name(const std::filesystem::path& canonical, uint64_t size, std::optional<uint64_t> modified_ms);

// The preview size of a picture: fitted into 256 × 256 keeping the aspect
// ratio, each side rounded (halves away from zero) and at least 1.
std::pair<int, int> thumb_size(uint64_t width, uint64_t height);
// The same for any box: the picture scaled to just fit box × box (smaller
// pictures are enlarged).
std::pair<int, int> fit_size(uint64_t width, uint64_t height, int box);

// A picture fitted into box × box as 8-bit RGB baseline JPEG, with its size
// as decoded. Blocking.
struct FittedPicture {
    std::string jpeg;
    uint64_t width = 0;
    uint64_t height = 0;
};
Result<FittedPicture> fitted_jpeg(const std::filesystem::path& file, int box, int quality);

// The real path of a regular file inside the library root (links and dot
// segments resolved), or why it may not be read.
Result<std::filesystem::path> library_picture(const std::string& path);

// Blocking; commands run them on the blocking pool.
Result<std::string> visual_thumb(const std::string& path);
Result<std::string> video_frame(Host& host, const std::string& path, uint64_t at_ms);

// The last line of ffmpeg's error output.
std::string last_stderr_line(std::string_view text);

}  // namespace lumarro
