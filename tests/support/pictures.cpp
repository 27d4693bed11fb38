/*
 * Makes picture files for tests: real ones encoded by libvips, and PNG bytes put together by hand
 * where the header must claim more than the data holds. The bad pictures are written into a folder
 * and returned with the reason text that belongs to each.
 */
#include "support/pictures.hpp"

#include <gtest/gtest.h>
#include <vips/vips8>

#include "platform/vips.hpp"
#include "support/call.hpp"

namespace lumarro::testing {

std::string picture_bytes(int w, int h, std::vector<double> pixel, const char* suffix) {
    EXPECT_TRUE(platform::ensure_vips());
    vips::VImage img = vips::VImage::black(w, h, vips::VImage::option()->set("bands", static_cast<int>(pixel.size())));
    // Adding the vector gives each band its own value but turns the pixels into floating point, so
    // they are cast back to 8 bits.
    img = (img + pixel).cast(VIPS_FORMAT_UCHAR);
    if (pixel.size() >= 3) img = img.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    void* buf = nullptr;
    size_t len = 0;
    img.write_to_buffer(suffix, &buf, &len);
    std::string out(static_cast<char*>(buf), len);
    g_free(buf);
    return out;
}

void make_picture(const std::filesystem::path& p, int w, int h, std::vector<double> pixel, const char* suffix) {
    write_file(p, picture_bytes(w, h, std::move(pixel), suffix));
}

std::string png_chunk(std::string_view type, std::string_view data) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : std::string(type) + std::string(data)) {
        // Without the cast, a negative char would be sign-extended and flip the upper bits of the
        // checksum.
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // The length counts the data alone, while the checksum covers type and data.
    return be32(static_cast<uint32_t>(data.size())) + std::string(type) + std::string(data) + be32(~crc);
}

std::string huge_claim_png() {
    // The explicit length keeps the zero bytes, the first of which would otherwise end the string.
    // Width and height are both 0xEA60, 60000 pixels.
    const std::string ihdr("\x00\x00\xEA\x60\x00\x00\xEA\x60\x08\x02\x00\x00\x00", 13);
    // A zlib stream of one zero byte, and padding.
    const std::string idat = std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9) + std::string(8, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + png_chunk("IDAT", idat) +
           png_chunk("IEND", "");
}

std::vector<BadPicture> write_bad_pictures(const std::filesystem::path& dir) {
    write_file(dir / "empty.png", "");
    write_file(dir / "notes.jpg", "These are my notes, not a picture.\n");
    write_file(dir / "claims.png", huge_claim_png());
    // A real picture of a single row: one side over the limit is enough.
    make_picture(dir / "wide.png", 60000, 1, {0});
    return {
        {"empty.png", "it is empty"},
        {"notes.jpg", "it is not a picture the app can read"},
        {"claims.png", "60000 \u00d7 60000 pixels is more than 16000 a side"},
        {"wide.png", "60000 \u00d7 1 pixels is more than 16000 a side"},
    };
}

}  // namespace lumarro::testing
