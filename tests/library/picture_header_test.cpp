// The picture check every way in shares: usable pictures in each format pass,
// and files the render's decoder could not take are refused from their header.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "library/picture_header.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

// A 2 × 2 24-bit BMP with the given declared size.
std::string bmp(int32_t w, int32_t h) {
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
        return out;
    };
    std::string pixels(16, '\x40');
    std::string head = "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(static_cast<uint32_t>(w), 4) +
                       le(static_cast<uint32_t>(h), 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(16, 4) + le(2835, 4) +
                       le(2835, 4) + le(0, 4) + le(0, 4);
    return head + pixels;
}

TEST(PictureHeader, UsablePicturesPassInEveryFormat) {
    testing::TempDir dir;
    for (const char* suffix : {".png", ".jpg", ".webp", ".gif"}) {
        std::string bytes = testing::picture_bytes(40, 30, {10, 20, 30}, suffix);
        EXPECT_EQ(picture_bytes_problem(bytes), std::nullopt) << suffix;
        // The name holds what an image library could take for load options.
        fs::path file = dir / (std::string("shot[1]") + suffix);
        testing::write_file(file, bytes);
        EXPECT_EQ(picture_file_problem(file), std::nullopt) << suffix;
    }
    testing::make_picture(dir / "edge.png", 16000, 1, {0});
    EXPECT_EQ(picture_file_problem(dir / "edge.png"), std::nullopt);
    EXPECT_EQ(picture_bytes_problem(bmp(2, 2)), std::nullopt);
    testing::write_file(dir / "shot.bmp", bmp(2, 2));
    EXPECT_EQ(picture_file_problem(dir / "shot.bmp"), std::nullopt);
}

// Whatever the bytes, their file gets the same verdict (the fuzz target's
// property, with the inputs that once broke it).
TEST(PictureHeader, TheBytesAndTheirFileAgree) {
    testing::TempDir dir;
    const std::string inputs[] = {
        std::string("BM(\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0\x03\0\x01\0\x01\0 \0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 40),
        bmp(60000, 2),
        testing::huge_claim_png(),
    };
    for (const auto& bytes : inputs) {
        testing::write_file(dir / "picture", bytes);
        EXPECT_EQ(picture_bytes_problem(bytes), picture_file_problem(dir / "picture")) << bytes.size();
    }
}

TEST(PictureHeader, RefusesWhatTheRenderCannotTake) {
    testing::TempDir dir;
    for (const auto& bad : testing::write_bad_pictures(dir.path())) {
        EXPECT_EQ(picture_file_problem(dir / bad.name), bad.problem) << bad.name;
        EXPECT_EQ(picture_bytes_problem(testing::read_file(dir / bad.name)), bad.problem) << bad.name;
    }
    EXPECT_EQ(picture_bytes_problem(bmp(60000, -60000)), "60000 \u00d7 60000 pixels is more than 16000 a side");
    // Within 16000 a side, but 16-bit RGBA: 2 GB once decoded.
    const std::string deep_ihdr("\x00\x00\x3E\x80\x00\x00\x3E\x80\x10\x06\x00\x00\x00", 13);
    EXPECT_EQ(picture_bytes_problem(std::string("\x89PNG\r\n\x1a\n", 8) + testing::png_chunk("IHDR", deep_ihdr) +
                                    testing::png_chunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9)) +
                                    testing::png_chunk("IEND", "")),
              "16000 \u00d7 16000 pixels would take more than 1 GiB of memory");
    // A PNG signature over nothing a decoder reads, and a picture's name on a
    // pipe (which must not hold the check) or a folder.
    EXPECT_EQ(picture_bytes_problem(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'z')),
              "it is not a picture the app can read");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(picture_file_problem(dir / "pipe.png"), "it can't be opened");
    fs::create_directory(dir / "folder.png");
    EXPECT_EQ(picture_file_problem(dir / "folder.png"), "it can't be opened");
    EXPECT_EQ(picture_file_problem(dir / "missing.png"), "it can't be opened");
    EXPECT_EQ(picture_refusal("notes.jpg", "it is not a picture the app can read"),
              "notes.jpg can't be used: it is not a picture the app can read.");
}

}  // namespace
}  // namespace lumarro
