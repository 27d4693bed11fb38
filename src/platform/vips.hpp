#pragma once
// Start-up of the libvips image library, done once per process on first use.

#include "app/result.hpp"

namespace lumarro::platform {

// Starts libvips once. Its operation cache is turned off: pictures are read
// from memory buffers that are freed after use, and user files change on disk.
Status ensure_vips();

}  // namespace lumarro::platform
