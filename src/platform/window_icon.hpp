#pragma once
// The default window icon, rendered from the logo at build time and compiled
// in: kWindowIconSize × kWindowIconSize pixels, 8-bit RGBA rows without
// padding, colours not premultiplied by alpha.

#include <span>

namespace lumarro::platform {

inline constexpr int kWindowIconSize = 32;

std::span<const unsigned char> window_icon_rgba();

}  // namespace lumarro::platform
