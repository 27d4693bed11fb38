#pragma once
// Start-up of the libvips image library, done once per process on first use.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/result.hpp"

namespace lumarro::platform {

// Starts libvips once. Its operation cache is turned off: pictures are read
// from memory buffers that are freed after use, and user files change on disk.
Status ensure_vips();

// The size a BMP file declares in its header (its first 30 bytes or more):
// BMP goes through a general-purpose decoder that reads the whole picture as
// it opens it, so callers check the size before handing the file over.
// Nothing when the header is truncated.
struct DeclaredSize {
    uint64_t width = 0, height = 0, bytes_per_pixel = 0;
};
std::optional<DeclaredSize> bmp_declared_size(std::string_view header);

}  // namespace lumarro::platform
