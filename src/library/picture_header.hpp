#pragma once
// The check every picture gets when it comes into a project or into a render:
// its header, read without decoding a pixel, must name a PNG, JPEG, WebP, GIF
// or BMP picture that the render's decoder and the previews can take whole.
// A picture service's answer, an imported file, a stock download and the
// render preflight all ask the same question here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumarro {

// The largest picture taken: the sides and decoded size that the render's
// decoder and the previews handle.
inline constexpr uint64_t kMaxPictureSide = 16000;
inline constexpr uint64_t kMaxPictureBytes = 1'073'741'824;

// Why a picture of that size can't be taken ("{w} × {h} pixels is more than
// 16000 a side", "... would take more than 1 GiB of memory"), or nothing.
std::optional<std::string> picture_size_problem(uint64_t width, uint64_t height, uint64_t bytes_per_pixel);

// Why the picture in these bytes can't be used ("it is empty", "it is not a
// picture the app can read", or a size problem), or nothing.
std::optional<std::string> picture_bytes_problem(std::string_view bytes);

// The same for a file; only its header is read. A file that cannot be opened
// or is no regular file is "it can't be opened".
std::optional<std::string> picture_file_problem(const std::filesystem::path& file);

// "{name} can't be used: {problem}." with the file's name as the user knows it.
std::string picture_refusal(std::string_view name, std::string_view problem);

}  // namespace lumarro
