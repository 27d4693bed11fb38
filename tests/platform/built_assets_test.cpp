// The pictures that the build renders into the interface bundle (build/ui-dist,
// compiled into the application as it stands) and the desktop icons: sizes and
// formats, and that each colour-look preview differs from "none" the way the
// look says it does.
#include <gtest/gtest.h>

#include <vips/vips8>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/vips.hpp"
#include "support/build_paths.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kDist = testing::ui_dist_dir();
const fs::path kAssets = testing::assets_dir();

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

// Measures of one preview. The drawn scene holds three neutral greys whose
// colour cast shows what a look does to each tone: a light cloud around
// (0.26, 0.19) of the frame, a middle-grey stone at (0.62, 0.8) and the
// figure's dark legs (sizes in units of the frame's shorter side).
struct Measures {
    double chroma;       // mean spread between the colour channels, whole picture
    double shadow_luma;  // brightness of the legs
    double shadow_cast;  // their red minus blue
    double mid_cast;     // red minus blue of the stone
    double light_luma;   // brightness of the cloud
    double light_cast;   // its red minus blue
    double corners;      // brightness of the four corners over the same rows in the middle column
    double grain;        // spread of the brightness between neighbouring pixels in smooth sky
    double cast() const { return (shadow_cast + mid_cast + light_cast) / 3; }
};

Measures measure(const fs::path& file) {
    EXPECT_TRUE(ensure_vips());
    vips::VImage img =
        vips::VImage::new_from_file(file.c_str()).colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_DOUBLE);
    const int w = img.width(), h = img.height();
    const double s = std::min(w, h);
    vips::VImage r = img[0], g = img[1], b = img[2];
    vips::VImage luma = r * 0.299 + g * 0.587 + b * 0.114;
    vips::VImage cast = r - b;
    // The mean of a band over a square of side 2 × half around (x, y), a fraction of the frame.
    auto around = [&](const vips::VImage& band, double x, double y, double half) {
        const int hp = std::max(2, static_cast<int>(half * s));
        return band.extract_area(static_cast<int>(x * w) - hp, static_cast<int>(y * h) - hp, 2 * hp, 2 * hp).avg();
    };
    const int pw = w / 10, ph = h / 10, mid = (w - pw) / 2, bottom = h - ph, right = w - pw;
    auto patch = [&](int x, int y) { return luma.extract_area(x, y, pw, ph).avg(); };
    // Inside the right leg: 0.022 right of the feet at (0.34, 0.84), 0.02 to 0.08 up.
    const double leg_x = 0.34 + 0.022 * s / w, leg_y = 0.84 - 0.05 * s / h;
    auto leg = [&](const vips::VImage& band) {
        return band
            .extract_area(static_cast<int>(leg_x * w) - 2, static_cast<int>(leg_y * h - 0.03 * s), 4,
                          static_cast<int>(0.06 * s))
            .avg();
    };
    Measures m{};
    m.chroma = ((r - g).abs() + (g - b).abs() + (b - r).abs()).avg() / 2;
    m.shadow_luma = leg(luma);
    m.shadow_cast = leg(cast);
    m.mid_cast = around(cast, 0.62, 0.8 - 0.03 * s / h, 0.02);
    m.light_luma = around(luma, 0.26, 0.19, 0.025);
    m.light_cast = around(cast, 0.26, 0.19, 0.025);
    // Neighbouring pixels differ little in a smooth gradient and much in grain.
    m.grain = (luma.extract_area(w / 2 - 20, h / 8, 40, 20) - luma.extract_area(w / 2 - 19, h / 8, 40, 20)).deviate();
    m.corners = (patch(0, 0) + patch(right, 0) + patch(0, bottom) + patch(right, bottom)) /
                (2 * (patch(mid, 0) + patch(mid, bottom)));
    return m;
}

struct Claim {
    const char* look;
    const char* says;
    bool dark_corners;  // the look's vignette
    bool grain;
    bool (*holds)(const Measures& look, const Measures& none);
};

// Casts are red minus blue on 0..255: above zero warm, below zero cold.
const Claim kClaims[] = {
    {"cinematic", "teal shadows, warm highlights", false, false,
     [](const Measures& l, const Measures& n) {
         return l.shadow_cast < n.shadow_cast - 10 && l.light_cast > n.light_cast + 10;
     }},
    {"warm-doc", "golden, gentler colour", true, false,
     [](const Measures& l, const Measures& n) { return l.cast() > n.cast() + 8 && l.chroma < 0.9 * n.chroma; }},
    {"cold", "steel blue, muted", true, false,
     [](const Measures& l, const Measures& n) { return l.cast() < n.cast() - 4 && l.chroma < 0.9 * n.chroma; }},
    {"vintage", "faded colour, warm cast", true, true,
     [](const Measures& l, const Measures& n) { return l.cast() > n.cast() + 8 && l.chroma < 0.7 * n.chroma; }},
    {"bw", "no colour", false, true, [](const Measures& l, const Measures&) { return l.chroma < 2; }},
    {"punchy", "more colour, harder", false, false,
     [](const Measures& l, const Measures& n) {
         return l.chroma > 1.2 * n.chroma && l.light_luma - l.shadow_luma > n.light_luma - n.shadow_luma + 10;
     }},
    {"noir", "no colour, crushed blacks", true, true,
     [](const Measures& l, const Measures& n) { return l.chroma < 2 && l.shadow_luma < n.shadow_luma - 15; }},
    {"matte", "lifted blacks, softer colour", false, false,
     [](const Measures& l, const Measures& n) {
         return l.shadow_luma > n.shadow_luma + 15 && l.chroma < 0.9 * n.chroma;
     }},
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
        // The scene itself is colourful, its greys neutral, the cloud far brighter than the legs.
        EXPECT_GT(none.chroma, 30) << shape.name;
        for (double c : {none.shadow_cast, none.mid_cast, none.light_cast}) EXPECT_NEAR(c, 0, 4) << shape.name;
        EXPECT_GT(none.light_luma - none.shadow_luma, 150) << shape.name;
        for (const Claim& c : kClaims) {
            const Measures m = measure(kDist / "looks" / (std::string(c.look) + "-" + shape.name + ".jpg"));
            SCOPED_TRACE(std::string(c.look) + "-" + shape.name + " (" + c.says + ")");
            EXPECT_TRUE(c.holds(m, none))
                << "chroma " << m.chroma << " vs " << none.chroma << "; shadows " << m.shadow_luma << " cast "
                << m.shadow_cast << " vs " << none.shadow_luma << " cast " << none.shadow_cast << "; mids cast "
                << m.mid_cast << " vs " << none.mid_cast << "; lights " << m.light_luma << " cast " << m.light_cast
                << " vs " << none.light_luma << " cast " << none.light_cast;
            if (c.dark_corners)
                EXPECT_LT(m.corners, 0.85 * none.corners) << "corners " << m.corners << " vs " << none.corners;
            else
                EXPECT_GT(m.corners, 0.93 * none.corners) << "corners " << m.corners << " vs " << none.corners;
            if (c.grain)
                EXPECT_GT(m.grain, 3 * none.grain) << "grain " << m.grain << " vs " << none.grain;
            else
                EXPECT_LT(m.grain, 1.6 * none.grain) << "grain " << m.grain << " vs " << none.grain;
        }
    }
}

}  // namespace
}  // namespace lumarro::platform
