// The picture check every way into a project shares: the same verdict from a
// picture's bytes and from the file that holds them, and no picture passed
// whose header names a size beyond the limits the render's decoder takes.
#include <cstdint>
#include <fstream>
#include <string>
#include <vips/vips8>

#include "fuzz_support.hpp"
#include "library/picture_header.hpp"
#include "platform/vips.hpp"

using namespace lumarro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::as_text(data, size);
    const auto from_bytes = picture_bytes_problem(bytes);

    const auto file = fuzz::scratch_dir() / "picture";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto from_file = picture_file_problem(file);
    fuzz::check(from_bytes == from_file, "the bytes and their file get the same verdict");
    if (bytes.empty()) fuzz::check(from_bytes == "it is empty", "an empty picture is told as empty");

    // A picture that passes (other than BMP, whose size is read from its own
    // header) has a header within the limits.
    if (!from_bytes && !bytes.starts_with("BM")) {
        try {
            vips::VImage img = vips::VImage::new_from_buffer(
                bytes.data(), bytes.size(), "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
            fuzz::check(img.width() > 0 && img.height() > 0, "a passed picture has a size");
            fuzz::check(static_cast<uint64_t>(img.width()) <= kMaxPictureSide &&
                            static_cast<uint64_t>(img.height()) <= kMaxPictureSide,
                        "a passed picture is within the side limit");
        } catch (const vips::VError&) {
            fuzz::broken("a passed picture has a header the image library reads");
        }
    }
    return 0;
}
