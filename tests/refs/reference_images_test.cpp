/*
 * Exercises the code that turns a picture file into a base64 JPEG data URL: the size it shrinks
 * to, the formats it reads, the wording of its refusals, its treatment of transparency and its
 * memory of earlier results. Each test writes files into a TempDir of its own, calls
 * reference_data_url or prepare_reference_images, and then either decodes the URL with libvips or
 * compares the error text. The cache is reached through free functions and shared by tests that
 * run in one process, so a test must not assume that it starts empty.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>
#include <vips/vips8>

#include <filesystem>

#include "platform/vips.hpp"
#include "refs/reference_images.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::make_picture;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const std::string kPrefix = "data:image/jpeg;base64,";
const std::string kTooLarge = "the picture is too large \u2014 use one under 12000 pixels a side";

// The JPEG bytes inside a data URL.
std::string jpeg_of(const std::string& url) {
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(url.rfind(kPrefix, 0), 0u);
    std::string b64 = url.substr(kPrefix.size());
    // Base64 turns four characters into three bytes, so a buffer as long as the text is more than
    // large enough; it is trimmed below.
    std::string out(b64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    EXPECT_GE(n, 0);
    // EVP_DecodeBlock also counts the zero bytes that padding stands for, so its result is a
    // multiple of three. Eight characters ending in "==" give n = 6 and pad = 2, which leaves the
    // 4 real bytes.
    size_t pad = b64.ends_with("==") ? 2 : b64.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

vips::VImage decoded(const std::string& url) {
    std::string jpeg = jpeg_of(url);
    // libvips reads the buffer in place and decodes lazily. copy_memory forces the pixels into
    // their own memory while jpeg is still alive; without it the returned image would depend on a
    // destroyed string.
    return vips::VImage::new_from_buffer(jpeg.data(), jpeg.size(), "").copy_memory();
}

// A PNG whose header claims a size and whose pixel data is garbage: only a
// decoder that checks the header before decoding refuses it as too large.
std::string png_header_only(uint32_t w, uint32_t h, uint8_t colour_type) {
    // PNG stores integers with the highest byte first: 12001 is 0x2EE1 and becomes 00 00 2E E1.
    auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    // A chunk is length, type, data and CRC. The length counts the data alone, while the CRC
    // covers type and data. Both must be right, or a reader could reject the header for that
    // reason and never come to judge its size.
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string body = type + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be(static_cast<uint32_t>(data.size())) + body + be(static_cast<uint32_t>(crc));
    };
    // After the two sides come bit depth 8, the colour type, and zeros for the compression, filter
    // and interlace methods. The braces build the string from single characters, which keeps the
    // zero bytes.
    std::string ihdr = be(w) + be(h) + std::string{8, char(colour_type), 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "garbage!") + chunk("IEND", "");
}

// The result keeps the picture's shape, aims at 1024 × 1024 = 1,048,576 pixels and rounds each
// side down. For 4000 × 3000 the factor is sqrt(1048576 / 12000000) = 0.2956, giving 1182.4 and
// 886.8, hence 1182 × 886. A picture already within the budget keeps its size however long one
// side is, as 100000 × 1 shows.
TEST(ReferenceImages, ShrinksToAboutOneMegapixel) {
    struct Case {
        int w, h, nw, nh;
    };
    for (const auto& c : std::initializer_list<Case>{{1024, 1024, 1024, 1024},
                                                     {1025, 1024, 1024, 1023},
                                                     {4000, 3000, 1182, 886},
                                                     {3000, 4000, 886, 1182},
                                                     {12000, 12000, 1024, 1024},
                                                     {100000, 1, 100000, 1},
                                                     {1048577, 1, 1048576, 1},
                                                     {1, 2000000, 1, 1448154},  // a side never drops below one pixel
                                                     {3, 1000000, 1, 591206}}) {
        auto [w, h] = reference_size(c.w, c.h);
        EXPECT_EQ(w, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.nh) << c.w << "x" << c.h;
    }
    TempDir dir;
    // The second round sends real files through the whole path. It leaves out the extreme shapes,
    // whose long sides exceed the 12000 pixels that a file may have.
    for (const auto& c : std::initializer_list<Case>{{1024, 1024, 1024, 1024},
                                                     {1025, 1024, 1024, 1023},
                                                     {4000, 3000, 1182, 886},
                                                     {3000, 4000, 886, 1182},
                                                     {12000, 12000, 1024, 1024}}) {
        fs::path p = dir / (std::to_string(c.w) + "x" + std::to_string(c.h) + ".jpg");
        make_picture(p, c.w, c.h, {40, 90, 200}, ".jpg");
        auto url = reference_data_url(p.string());
        ASSERT_TRUE(url) << url.error();
        auto img = decoded(*url);
        EXPECT_EQ(img.width(), c.nw);
        EXPECT_EQ(img.height(), c.nh);
        EXPECT_EQ(img.bands(), 3);
        // A baseline JPEG: a SOF0 frame, no progressive SOF2.
        std::string jpeg = jpeg_of(*url);
        // In JPEG scan data a 0xFF is followed by a stuffed zero or a restart marker, so
        // compressed pixels cannot produce either of these pairs by chance.
        EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
        EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
    }
}

TEST(ReferenceImages, ReadsEveryPictureFormatBySignature) {
    TempDir dir;
    // 40 × 30 is far below the megapixel budget, so both sides must come back unchanged.
    for (const char* suffix : {".png", ".jpg", ".webp", ".gif", ".bmp"}) {
        fs::path p = dir / (std::string("pic") + suffix);
        make_picture(p, 40, 30, {10, 200, 30}, suffix);
        auto url = reference_data_url(p.string());
        ASSERT_TRUE(url) << suffix << ": " << url.error();
        auto img = decoded(*url);
        EXPECT_EQ(img.width(), 40) << suffix;
        EXPECT_EQ(img.height(), 30) << suffix;
    }
    // The name plays no part: a JPEG called .png is read as the JPEG it is,
    // a text file called .png is refused.
    make_picture(dir / "photo.png", 16, 16, {1, 2, 3}, ".jpg");
    EXPECT_TRUE(reference_data_url((dir / "photo.png").string()));
    write_file(dir / "notes.png", "just some text, no picture");
    auto text = reference_data_url((dir / "notes.png").string());
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().rfind("reference image " + (dir / "notes.png").string() + ": not a readable image: ", 0), 0u)
        << text.error();
    // Pictures of other formats are not read.
    make_picture(dir / "scan.tif", 16, 16, {1, 2, 3}, ".tif");
    auto tif = reference_data_url((dir / "scan.tif").string());
    ASSERT_FALSE(tif);
    EXPECT_EQ(tif.error(), "reference image " + (dir / "scan.tif").string() +
                               ": not a readable image: the format is not PNG, JPEG, WebP, GIF or BMP");
    // A picture cut short is damaged, not silently half grey.
    make_picture(dir / "whole.jpg", 256, 256, {9, 99, 199}, ".jpg");
    // The first 600 bytes keep the JPEG signature, so the file is still taken for a JPEG and has
    // to fail later, while it is being read.
    write_file(dir / "cut.jpg", read_file(dir / "whole.jpg").substr(0, 600));
    auto cut = reference_data_url((dir / "cut.jpg").string());
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.error().find(": not a readable image: "), std::string::npos) << cut.error();
}

TEST(ReferenceImages, RefusesOversizePicturesFromTheirHeader) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool too_large;
    };
    std::string bmp(54, '\0');
    // A bare BMP header: 14 bytes of file header and a 40-byte info header, with no pixels after
    // it. Its fields are little-endian, so 12001 = 0x2EE1 is stored as E1 at offset 18 and 2E at
    // 19. The height of 1 is at 22 and the depth of 24 bits at 28.
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40;
    bmp[18] = char(12001 & 0xFF), bmp[19] = char(12001 >> 8), bmp[22] = 1, bmp[28] = 24;
    // Two limits are probed. A side of 12001 is refused, be it width or height. At 12000 × 12000
    // the sides pass and the decoded size decides: four bytes a pixel exceed the allowance, three
    // do not, so rgb.png gets as far as its garbage data and fails with the other message.
    for (const auto& c : std::initializer_list<Case>{
             {"wide.png", png_header_only(12001, 1, 2), true},
             {"tall.png", png_header_only(1, 12001, 0), true},
             {"rgba.png", png_header_only(12000, 12000, 6), true},  // 576,000,000 bytes decoded
             {"rgb.png", png_header_only(12000, 12000, 2), false},  // 432,000,000 bytes: within the allowance
             {"wide.bmp", bmp, true}}) {
        write_file(dir / c.name, c.bytes);
        auto r = reference_data_url((dir / c.name).string());
        ASSERT_FALSE(r) << c.name;
        std::string lead = "reference image " + (dir / c.name).string() + ": ";
        if (c.too_large)
            EXPECT_EQ(r.error(), lead + kTooLarge);
        else
            EXPECT_EQ(r.error().rfind(lead + "not a readable image: ", 0), 0u) << r.error();
    }
}

TEST(ReferenceImages, TransparencyIsLaidOverWhite) {
    TempDir dir;
    // Left: half-transparent black; right: fully transparent red. Uniform
    // 8 × 8 blocks come through JPEG exactly.
    vips::VImage left =
        vips::VImage::black(8, 8, vips::VImage::option()->set("bands", 4)) + std::vector<double>{0, 0, 0, 128};
    vips::VImage right =
        vips::VImage::black(8, 8, vips::VImage::option()->set("bands", 4)) + std::vector<double>{255, 0, 0, 0};
    // Adding the constants made the bands floating point, so the joined picture is cast back to
    // bytes. The copy alters no pixel; it marks the bands as sRGB, which makes the fourth one
    // alpha.
    vips::VImage img = left.join(right, VIPS_DIRECTION_HORIZONTAL)
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    img.write_to_file((dir / "alpha.png").c_str());
    auto url = reference_data_url((dir / "alpha.png").string());
    ASSERT_TRUE(url) << url.error();
    auto out = decoded(*url);
    // Black at alpha 128 over white leaves 255 × (1 − 128 / 255) = 127. At alpha 0 nothing of the
    // red remains, so x = 12, inside the right block, is pure white.
    EXPECT_EQ(out.getpoint(3, 3), (std::vector<double>{127, 127, 127}));
    EXPECT_EQ(out.getpoint(12, 3), (std::vector<double>{255, 255, 255}));

    // Grey with alpha too.
    make_picture(dir / "grey.png", 8, 8, {0, 128});
    auto grey = reference_data_url((dir / "grey.png").string());
    ASSERT_TRUE(grey) << grey.error();
    EXPECT_EQ(decoded(*grey).getpoint(4, 4), (std::vector<double>{127, 127, 127}));
}

void set_mtime(const fs::path& p, fs::file_time_type t) { fs::last_write_time(p, t); }

TEST(ReferenceImages, RemembersUnchangedFilesOnly) {
    TempDir dir;
    fs::path a = dir / "a.png";
    make_picture(a, 20, 20, {200, 10, 10});
    auto first = reference_data_url(a.string());
    ASSERT_TRUE(first) << first.error();
    auto stamp = fs::last_write_time(a);

    // Same length and modification time: answered from memory, not read.
    std::string garbage(fs::file_size(a), 'g');
    // The filler has exactly the old file's length, and set_mtime puts back the time that this
    // write changes. Were the file read, the run of g characters would be refused, so an equal URL
    // proves that the remembered one was returned.
    write_file(a, garbage);
    set_mtime(a, stamp);
    auto again = reference_data_url(a.string());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *first);

    // Saved again: read and prepared anew.
    set_mtime(a, stamp + std::chrono::seconds(5));
    // The length has not changed, so the new time alone causes the file to be read again.
    EXPECT_FALSE(reference_data_url(a.string()));

    // A missing file is refused even when its picture is remembered.
    fs::path b = dir / "b.png";
    make_picture(b, 20, 20, {1, 10, 100});
    ASSERT_TRUE(reference_data_url(b.string()));
    fs::remove(b);
    EXPECT_EQ(reference_data_url(b.string()).error(),
              "reference image " + b.string() + " could not be read: No such file or directory");
}

TEST(ReferenceImages, ListStopsAtTheFirstFailure) {
    TempDir dir;
    fs::path one = dir / "one.png", two = dir / "two.png", three = dir / "three.png";
    make_picture(one, 10, 10, {5, 5, 5});
    make_picture(three, 10, 10, {6, 6, 6});
    auto both = prepare_reference_images({one.string(), three.string()});
    ASSERT_TRUE(both) << both.error();
    ASSERT_EQ(both->size(), 2u);
    EXPECT_NE((*both)[0], (*both)[1]);

    write_file(three, "not a picture");  // would fail if it were read
    auto r = prepare_reference_images({one.string(), two.string(), three.string()});
    ASSERT_FALSE(r);
    // The message is the one a single call gives for this path. Although three is broken too, the
    // list is worked through in order and ends at two.
    EXPECT_EQ(r.error(), "reference image " + two.string() + " could not be read: No such file or directory");
    EXPECT_TRUE(prepare_reference_images({}).value().empty());
}

TEST(ReferenceImages, CacheEmptiesWhenFull) {
    TempDir dir;
    size_t resets = 0;
    // Starting from an empty cache, 65 distinct paths force a reset only while the capacity is at
    // most 64; a larger kReferenceCacheCapacity needs a longer loop.
    for (int i = 0; i < 65; ++i) {
        fs::path p = dir / ("p" + std::to_string(i) + ".png");
        make_picture(p, 4, 4, {double(i), 0, 0});
        size_t before = reference_cache_size();
        ASSERT_TRUE(reference_data_url(p.string()));
        size_t after = reference_cache_size();
        // Earlier tests may have left entries, so the check is relative to the size just before. A
        // full cache is emptied as a whole and then takes the new picture, hence 1.
        EXPECT_EQ(after, before >= kReferenceCacheCapacity ? 1 : before + 1);
        // The first picture put into an empty cache also gives a size of 1, and that must not
        // count as a reset.
        resets += after == 1 && before != 0;
        EXPECT_LE(after, kReferenceCacheCapacity);
    }
    EXPECT_GE(resets, 1u);
}

}  // namespace
}  // namespace lumarro
