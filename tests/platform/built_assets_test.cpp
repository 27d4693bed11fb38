// The pictures that the build renders into the interface bundle (build/ui-dist,
// compiled into the application as it stands) and the desktop icons: sizes and
// formats, and that each colour-look preview differs from "none" the way the
// look says it does.
#include <gtest/gtest.h>

#include <vips/vips8>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/vips.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kDist = LUMARRO_UI_DIST;
const fs::path kAssets = LUMARRO_ASSETS_DIR;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    std::string loader;
    int width = 0, height = 0, bands = 0;
};

Picture open_picture(const fs::path& p) {
    EXPECT_TRUE(ensure_vips());
    vips::VImage img = vips::VImage::new_from_file(p.c_str());
    return {img.get_string("vips-loader"), img.width(), img.height(), img.bands()};
}

// The sizes an ICO file's directory lists (0 in a size byte means 256).
std::vector<int> ico_sizes(const std::string& ico) {
    std::vector<int> sizes;
    auto u8 = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(ico.at(i))); };
    if (ico.size() < 6 || u8(0) != 0 || u8(1) != 0 || u8(2) != 1 || u8(3) != 0) return sizes;
    unsigned count = u8(4) | u8(5) << 8;
    for (unsigned i = 0; i < count; ++i) {
        unsigned w = u8(6 + 16 * i), h = u8(7 + 16 * i);
        sizes.push_back(w == h ? (w == 0 ? 256 : static_cast<int>(w)) : -1);
    }
    return sizes;
}

TEST(BuiltAssets, FaviconsLogoAndIconsHaveTheirSizesAndFormats) {
    Picture favicon = open_picture(kDist / "favicon.png");
    EXPECT_EQ(favicon.loader, "pngload");
    EXPECT_EQ(favicon.width, 512);
    EXPECT_EQ(favicon.height, 512);
    EXPECT_EQ(favicon.bands, 4);

    EXPECT_EQ(ico_sizes(read_bytes(kDist / "favicon.ico")), (std::vector<int>{16, 24, 32, 48, 64, 256}));

    // The logo carries a content hash in its name.
    std::vector<fs::path> logos;
    for (const auto& e : fs::directory_iterator(kDist / "assets"))
        if (std::regex_match(e.path().filename().string(), std::regex(R"(logo-[A-Za-z0-9_-]{8}\.png)")))
            logos.push_back(e.path());
    ASSERT_EQ(logos.size(), 1u);
    Picture logo = open_picture(logos[0]);
    EXPECT_EQ(logo.loader, "pngload");
    EXPECT_EQ(logo.width, 1254);
    EXPECT_EQ(logo.height, 1254);

    for (int size : {32, 128, 256}) {
        Picture icon = open_picture(kAssets / "icons" / (std::to_string(size) + "x" + std::to_string(size) + ".png"));
        EXPECT_EQ(icon.loader, "pngload");
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        EXPECT_EQ(icon.bands, 4);
    }
}

TEST(BuiltAssets, PageNamesBothFavicons) {
    std::string page = read_bytes(kDist / "index.html");
    EXPECT_NE(page.find(R"(<link rel="icon" type="image/png" href="/favicon.png" />)"), std::string::npos);
    EXPECT_NE(page.find(R"(<link rel="alternate icon" type="image/x-icon" href="/favicon.ico" />)"), std::string::npos);
}

// ---- Colour-look previews -------------------------------------------------------------------------------------

const char* const kLooks[] = {"none", "cinematic", "warm-doc", "cold", "vintage", "bw", "punchy", "noir", "matte"};

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {{"wide", 480, 270}, {"tall", 320, 400}};

// Measures of one preview. The drawn scene has a dark land at the bottom, a
// sun disc at (0.76, 0.33) of the frame and a sky whose colour depends only
// on the height in the top rows.
struct Measures {
    double warmth;            // mean red minus mean blue, whole picture
    double chroma;            // mean spread between the colour channels
    double shadow_blue;       // blue minus red in the dark land at the bottom
    double shadow_luma;       // brightness of that land
    double highlight_warmth;  // red minus blue inside the sun
    double highlight_luma;    // brightness of the sun
    double corners;           // brightness of the four corners over the same rows in the middle column
};

Measures measure(const fs::path& file) {
    EXPECT_TRUE(ensure_vips());
    vips::VImage img = vips::VImage::new_from_file(file.c_str()).colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_DOUBLE);
    const int w = img.width(), h = img.height(), s = std::min(w, h);
    vips::VImage r = img[0], g = img[1], b = img[2];
    vips::VImage luma = r * 0.299 + g * 0.587 + b * 0.114;
    auto area = [](const vips::VImage& band, int x, int y, int aw, int ah) { return band.extract_area(x, y, aw, ah).avg(); };
    const int pw = w / 10, ph = h / 10;
    auto lum = [&](int x, int y) { return area(luma, x, y, pw, ph); };
    const int mid = (w - pw) / 2, bottom = h - ph, right = w - pw;
    const int sun_x = static_cast<int>(0.76 * w), sun_y = static_cast<int>(0.33 * h), sun_r = static_cast<int>(0.04 * s);
    auto sun = [&](const vips::VImage& band) { return area(band, sun_x - sun_r, sun_y - sun_r, 2 * sun_r, 2 * sun_r); };
    Measures m{};
    m.warmth = r.avg() - b.avg();
    m.chroma = ((r - g).abs() + (g - b).abs() + (b - r).abs()).avg() / 2;
    m.shadow_blue = area(b, mid, bottom, pw, ph) - area(r, mid, bottom, pw, ph);
    m.shadow_luma = lum(mid, bottom);
    m.highlight_warmth = sun(r) - sun(b);
    m.highlight_luma = sun(luma);
    m.corners = (lum(0, 0) + lum(right, 0) + lum(0, bottom) + lum(right, bottom)) / (2 * (lum(mid, 0) + lum(mid, bottom)));
    return m;
}

struct Claim {
    const char* look;
    const char* says;
    bool dark_corners;  // the look's vignette
    bool (*holds)(const Measures& look, const Measures& none);
};

const Claim kClaims[] = {
    {"cinematic", "teal shadows, warm highlights", false,
     [](const Measures& l, const Measures& n) {
         return l.shadow_blue > n.shadow_blue + 8 && l.highlight_warmth > n.highlight_warmth + 8;
     }},
    {"warm-doc", "golden, gentler colour", true,
     [](const Measures& l, const Measures& n) { return l.warmth > n.warmth + 4 && l.chroma < n.chroma; }},
    {"cold", "steel blue, muted", true,
     [](const Measures& l, const Measures& n) { return l.warmth < n.warmth - 8 && l.chroma < 0.9 * n.chroma; }},
    {"vintage", "faded blacks, warm highlights", true,
     [](const Measures& l, const Measures& n) {
         return l.shadow_luma > n.shadow_luma + 8 && l.highlight_warmth > n.highlight_warmth + 8;
     }},
    {"bw", "no colour", false, [](const Measures& l, const Measures&) { return l.chroma < 2; }},
    {"punchy", "more colour, harder", false,
     [](const Measures& l, const Measures& n) {
         return l.chroma > 1.2 * n.chroma &&
                l.highlight_luma - l.shadow_luma > n.highlight_luma - n.shadow_luma;
     }},
    {"noir", "no colour, harder", true,
     [](const Measures& l, const Measures& n) {
         return l.chroma < 2 && l.highlight_luma - l.shadow_luma > n.highlight_luma - n.shadow_luma + 10;
     }},
    {"matte", "lifted blacks, softer colour", false,
     [](const Measures& l, const Measures& n) { return l.shadow_luma > n.shadow_luma + 10 && l.chroma < 0.9 * n.chroma; }},
};

TEST(BuiltAssets, EveryLookHasAWideAndATallJpeg) {
    for (const char* look : kLooks) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(look) + "-" + shape.name);
            Picture p = open_picture(kDist / "looks" / (std::string(look) + "-" + shape.name + ".jpg"));
            EXPECT_EQ(p.loader, "jpegload");
            EXPECT_EQ(p.width, shape.width);
            EXPECT_EQ(p.height, shape.height);
            EXPECT_EQ(p.bands, 3);
        }
    }
}

TEST(BuiltAssets, EveryLookPreviewShowsWhatTheLookDoes) {
    EXPECT_EQ(std::size(kClaims) + 1, std::size(kLooks));
    for (const Shape& shape : kShapes) {
        const Measures none = measure(kDist / "looks" / (std::string("none-") + shape.name + ".jpg"));
        // The scene itself is colourful, with a sun far brighter than the land.
        EXPECT_GT(none.chroma, 30) << shape.name;
        EXPECT_GT(none.highlight_luma - none.shadow_luma, 120) << shape.name;
        for (const Claim& c : kClaims) {
            const Measures m = measure(kDist / "looks" / (std::string(c.look) + "-" + shape.name + ".jpg"));
            SCOPED_TRACE(std::string(c.look) + "-" + shape.name + " (" + c.says + ")");
            EXPECT_TRUE(c.holds(m, none)) << "warmth " << m.warmth << " vs " << none.warmth << ", chroma " << m.chroma
                                          << " vs " << none.chroma << ", shadows " << m.shadow_luma << "/"
                                          << m.shadow_blue << " vs " << none.shadow_luma << "/" << none.shadow_blue
                                          << ", highlights " << m.highlight_luma << "/" << m.highlight_warmth << " vs "
                                          << none.highlight_luma << "/" << none.highlight_warmth;
            if (c.dark_corners)
                EXPECT_LT(m.corners, 0.85 * none.corners) << "corners " << m.corners << " vs " << none.corners;
            else
                EXPECT_GT(m.corners, 0.93 * none.corners) << "corners " << m.corners << " vs " << none.corners;
        }
    }
}

}  // namespace
}  // namespace lumarro::platform
