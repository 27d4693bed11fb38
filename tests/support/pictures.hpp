#pragma once
// Pictures made on the fly for tests: one colour per band value, in the
// format named by a suffix (".png", ".jpg", ".webp" ...).

#include <filesystem>
#include <string>
#include <vector>

namespace lumarro::testing {

// The encoded bytes of a w × h picture.
std::string picture_bytes(int w, int h, std::vector<double> pixel, const char* suffix = ".png");
// The same written to a file (folders created).
void make_picture(const std::filesystem::path& p, int w, int h, std::vector<double> pixel, const char* suffix = ".png");

}  // namespace lumarro::testing
