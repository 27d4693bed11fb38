// A still picture decoded in this process gives the frame the ffmpeg child
// gives (real ffmpeg, same arguments as the render's fallback) within a
// tolerance, whatever the picture's shape, depth, bands and orientation tag;
// what its decoders do not take is refused, for the caller's ffmpeg child.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "render/still_decode.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

std::string ffmpeg_output(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    auto program = platform::find_program("ffmpeg");
    if (!program) {
        ADD_FAILURE() << "ffmpeg not found";
        return {};
    }
    auto out = platform::run_process(*program, args);
    if (!out || !out->status.success()) ADD_FAILURE() << "ffmpeg failed: " << (out ? out->err : out.error());
    return out ? out->out : std::string();
}

// One frame of a lavfi source written as `file` in the pixel format given.
void make_picture(const fs::path& file, const std::string& source, const std::string& pix_fmt) {
    ffmpeg_output({"-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", pix_fmt, file.string()});
}

// The JPEG with an Exif orientation tag put in after its start marker.
void tag_orientation(const fs::path& jpeg, uint8_t orientation) {
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + char(orientation) +
                             std::string(6, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const size_t length = payload.size() + 2;
    const std::string app1 = std::string("\xff\xe1") + char(length >> 8) + char(length & 0xff) + payload;
    std::string bytes = testing::read_file(jpeg);
    ASSERT_TRUE(bytes.starts_with("\xff\xd8"));
    testing::write_file(jpeg, bytes.insert(2, app1));
}

// The PSNR of each plane of two 4:2:0 frames (99 when equal).
std::array<double, 3> plane_psnr(const std::string& a, const std::string& b, size_t width, size_t height) {
    const size_t luma = width * height, chroma = ((width + 1) / 2) * ((height + 1) / 2);
    const size_t starts[] = {0, luma, luma + chroma, luma + 2 * chroma};
    std::array<double, 3> psnr{};
    for (size_t p = 0; p < 3; ++p) {
        double squares = 0;
        for (size_t i = starts[p]; i < starts[p + 1]; ++i) {
            const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
            squares += d * d;
        }
        const double n = double(starts[p + 1] - starts[p]);
        psnr[p] = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * n / squares);
    }
    return psnr;
}

TEST(StillDecode, GivesTheFrameOfTheFfmpegDecode) {
    testing::TempDir dir;
    struct Case {
        const char* name;
        const char* file;
        std::string source, pix_fmt;
        uint32_t width = 320, height = 180;
        uint8_t orientation = 0;  // an Exif orientation tag put into a JPEG
    };
    const Case cases[] = {
        {"landscape, shrunk and cropped at the sides", "wide.png", "testsrc2=s=700x330", "rgb24"},
        {"portrait, grown and cropped at the top and bottom", "tall.png", "testsrc2=s=180x324", "rgb24"},
        {"small, grown four times", "small.png", "mandelbrot=s=80x45", "rgb24"},
        {"odd chroma sizes", "odd.png", "testsrc2=s=644x400", "rgb24", 322, 182},
        {"grey", "grey.png", "mandelbrot=s=400x300", "gray"},
        {"16 bits a channel", "deep.png", "mandelbrot=s=400x300", "rgb48be"},
        {"transparency dropped as stored", "alpha.png",
         "testsrc2=s=400x240,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,200),0,X/2)'", "rgba"},
        {"a GIF's transparent colour shown white", "alpha.gif",
         "testsrc2=s=400x240:d=0.04,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*gt(X,200)',split[a][b];"
         "[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128",
         "pal8"},
        // Softened: ffmpeg scales a JPEG's own chroma planes, which the RGB
        // of its decoder only comes close to at hard coloured edges.
        {"JPEG turned by its orientation tag", "turned.jpg", "testsrc2=s=400x246,gblur=sigma=2", "yuvj420p", 320, 180,
         6},
        {"JPEG mirrored by its orientation tag", "mirrored.jpg", "testsrc2=s=400x246,gblur=sigma=2", "yuvj420p", 320,
         180, 2},
        {"JPEG", "picture.jpg", "mandelbrot=s=640x400", "yuvj420p"},
        {"palette PNG", "palette.png", "mandelbrot=s=640x400", "pal8"},
        {"TIFF", "picture.tif", "mandelbrot=s=400x300", "rgb24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.file;
        make_picture(file, c.source, c.pix_fmt);
        if (c.orientation) tag_orientation(file, c.orientation);
        auto args = still_decode_args(file.string(), c.width, c.height);
        args.insert(args.begin(), {"-v", "error"});
        const std::string want = ffmpeg_output(args);
        auto got = decode_still(file.string(), c.width, c.height);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->width, c.width);
        EXPECT_EQ(got->height, c.height);
        ASSERT_EQ(got->bytes.size(), want.size());
        // Each of these faults brings luma below 37 dB on some row: a
        // picture turned the wrong way, a crop two pixels off, a half-pixel
        // shift in the scaling, a BT.709 or full-range matrix, transparency
        // blended instead of dropped. What differs by design (two cubic
        // kernels of slightly different sharpness, chroma averaged over the
        // 2x2 block where swscale scales it with the kernel, a JPEG's chroma
        // taken from its decoder's RGB) keeps every row above 44.5 dB for
        // luma and 37 dB for chroma. The pictures fill the frame at an even
        // size: at an odd one swscale's chroma planes, rounded up, sit a
        // fraction of a sample off its luma, which costs some more chroma
        // PSNR at hard coloured edges.
        const auto psnr = plane_psnr(got->bytes, want, c.width, c.height);
        EXPECT_GE(psnr[0], 44) << "Y";
        EXPECT_GE(psnr[1], 36) << "U";
        EXPECT_GE(psnr[2], 36) << "V";
    }
}

TEST(StillDecode, RefusesWhatItCannotReadForTheFfmpegDecode) {
    testing::TempDir dir;
    make_picture(dir / "picture.png", "mandelbrot=s=400x300", "rgb24");
    make_picture(dir / "picture.bmp", "testsrc2=s=400x300", "bgr24");
    make_picture(dir / "picture.webp", "testsrc2=s=400x300", "yuv420p");
    const std::string png = testing::read_file(dir / "picture.png");
    testing::write_file(dir / "cut.png", png.substr(0, png.size() / 3));
    testing::write_file(dir / "text.png", "not a picture");
    std::atomic<bool> cancelled{true};
    struct Case {
        const char* name;
        fs::path file;
        const std::atomic<bool>* cancel;
        const char* error;  // the start of the error
    };
    const Case cases[] = {
        {"a PNG cut short", dir / "cut.png", nullptr, ""},
        {"not a picture", dir / "text.png", nullptr, "not a picture in a known format"},
        {"no such file", dir / "missing.png", nullptr, "not a picture in a known format"},
        {"BMP", dir / "picture.bmp", nullptr, "left to ffmpeg: "},
        {"WebP", dir / "picture.webp", nullptr, "left to ffmpeg: "},
        {"cancelled", dir / "picture.png", &cancelled, "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = decode_still(c.file.string(), 320, 180, c.cancel);
        ASSERT_FALSE(got);
        EXPECT_TRUE(got.error().starts_with(c.error)) << got.error();
    }
}

}  // namespace
}  // namespace lumarro::render
