#pragma once
// Reference pictures for image services: each file becomes a compact JPEG
// (about one megapixel, transparency laid over white, quality 88) inside a
// "data:image/jpeg;base64,..." URL. Pictures too large to decode safely are
// refused from their header, before any pixel is decoded. Prepared pictures
// are remembered for the rest of the process by path, length and
// modification time, so a reference sent with many requests is prepared once.

#include <cstddef>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace lumarro {

inline constexpr int kReferenceMaxSide = 12000;
inline constexpr uint64_t kReferenceDecodeAllowance = 536'870'912;
inline constexpr uint64_t kReferencePixelBudget = 1'048'576;
inline constexpr int kReferenceJpegQuality = 88;
inline constexpr size_t kReferenceCacheCapacity = 64;

// One picture as a data URL, from the cache when the file is unchanged.
Result<std::string> reference_data_url(const std::string& path);

// Every picture in order; the first failure ends the run and is the answer.
Result<std::vector<std::string>> prepare_reference_images(const std::vector<std::string>& paths);

// The size a picture is shrunk to: unchanged within the pixel budget,
// otherwise scaled by sqrt(budget / (w × h)) with each side rounded down.
std::pair<int, int> reference_size(int width, int height);

// "data:image/jpeg;base64,..." of JPEG bytes (standard Base64 with padding).
std::string jpeg_data_url(const std::string& jpeg);

// How many prepared pictures are remembered now.
size_t reference_cache_size();

}  // namespace lumarro
