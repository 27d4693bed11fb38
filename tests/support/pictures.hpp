#pragma once
// Pictures made on the fly for tests: one colour per band value, in the
// format named by a suffix (".png", ".jpg", ".webp" ...).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro::testing {

// The encoded bytes of a w × h picture.
std::string picture_bytes(int w, int h, std::vector<double> pixel, const char* suffix = ".png");
// The same written to a file (folders created).
void make_picture(const std::filesystem::path& p, int w, int h, std::vector<double> pixel, const char* suffix = ".png");

// A PNG chunk: length, type, data and the CRC-32 of type and data.
std::string png_chunk(std::string_view type, std::string_view data);
// 74 bytes whose header claims a 60000 × 60000 RGB picture: the header reads
// well, the pixels are not there.
std::string huge_claim_png();

// Files that are no usable picture, each under a picture's name, with the
// reason the picture check gives: an empty file, text named ".jpg", a header
// claiming 60000 × 60000 and a real PNG 60000 pixels wide. Written into `dir`.
struct BadPicture {
    std::string name;
    std::string problem;
};
std::vector<BadPicture> write_bad_pictures(const std::filesystem::path& dir);

}  // namespace lumarro::testing
