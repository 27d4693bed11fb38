#pragma once
// Start-up of the libvips image library, done once per process on first use.

#include <cstdint>
#include <optional>
#include <string_view>

#include <string>

#include "core/result.hpp"

namespace vips {
class VImage;
}

namespace lumarro::platform {

// Starts libvips once. Its operation cache is turned off: pictures are read
// from memory buffers that are freed after use, and user files change on disk.
Status ensure_vips();

// Writes what libvips' start writes into the environment (its install prefix,
// VIPSHOME, unless already set). Called first thing in each program, before any
// thread starts: the library starts on first use, on a worker, and a write to
// the environment there races every other thread's read of it (the path search
// that starts ffmpeg, the HTTP client's proxy settings), which can crash the
// reader.
void settle_vips_environment();

// Encodes 8-bit RGB as a baseline JPEG without chroma subsampling (4:4:4),
// standard Huffman tables and no metadata. The error is libvips' text.
Result<std::string> encode_jpeg_444(const vips::VImage& img, int quality);

// The text of a libvips failure without its final line break, clearing the
// library's error buffer; "the file is damaged" when libvips gave none.
std::string vips_failure_text(const std::exception& e);

// The size a BMP file declares in its header (its first 30 bytes or more):
// BMP goes through a general-purpose decoder that reads the whole picture as
// it opens it, so callers check the size before handing the file over.
// Nothing when the header is truncated.
struct DeclaredSize {
    uint64_t width = 0, height = 0, bytes_per_pixel = 0;
};
std::optional<DeclaredSize> bmp_declared_size(std::string_view header);

}  // namespace lumarro::platform
