#include "platform/window_icon.hpp"

#include <gtest/gtest.h>

#include <vips/vips8>

#include <cstring>

#include "platform/vips.hpp"
#include "support/build_paths.hpp"

namespace lumarro::platform {
namespace {

// The compiled-in icon is the logo's 32-pixel rendering, byte for byte, with
// transparent corners around an opaque tile.
TEST(WindowIcon, IsTheLogosSmallRenderingInRgba) {
    std::span<const unsigned char> icon = window_icon_rgba();
    ASSERT_EQ(icon.size(), 4096u);

    ASSERT_TRUE(ensure_vips());
    vips::VImage png = vips::VImage::new_from_file((testing::assets_dir() / "icons/32x32.png").c_str());
    ASSERT_EQ(png.width(), kWindowIconSize);
    ASSERT_EQ(png.bands(), 4);
    size_t size = 0;
    void* pixels = png.write_to_memory(&size);
    ASSERT_EQ(size, icon.size());
    EXPECT_EQ(std::memcmp(pixels, icon.data(), size), 0);
    g_free(pixels);

    auto alpha = [&](int x, int y) { return icon[(y * kWindowIconSize + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(4, 16), 255);
}

}  // namespace
}  // namespace lumarro::platform
