#include "support/pictures.hpp"

#include <gtest/gtest.h>
#include <vips/vips8>

#include "platform/vips.hpp"
#include "support/call.hpp"

namespace lumarro::testing {

std::string picture_bytes(int w, int h, std::vector<double> pixel, const char* suffix) {
    EXPECT_TRUE(platform::ensure_vips());
    vips::VImage img = vips::VImage::black(w, h, vips::VImage::option()->set("bands", static_cast<int>(pixel.size())));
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

}  // namespace lumarro::testing
