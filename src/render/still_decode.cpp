#include "render/still_decode.hpp"

#include <fmt/format.h>
#include <malloc.h>
#include <vips/vips8>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/vips.hpp"

namespace lumarro::render {

namespace {

// BT.601 limited-range coefficients in 1/2^15 steps, as swscale holds them.
constexpr int kShift = 15;
constexpr int32_t coefficient(double v) { return static_cast<int32_t>(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5)); }
constexpr double kLuma = 219.0 / 255.0, kChroma = 224.0 / 255.0;
constexpr int32_t kRY = coefficient(0.299 * kLuma), kGY = coefficient(0.587 * kLuma), kBY = coefficient(0.114 * kLuma);
constexpr int32_t kRU = coefficient(-0.168736 * kChroma), kGU = coefficient(-0.331264 * kChroma),
                  kBU = coefficient(0.5 * kChroma);
constexpr int32_t kRV = coefficient(0.5 * kChroma), kGV = coefficient(-0.418688 * kChroma),
                  kBV = coefficient(-0.081312 * kChroma);

// Rows converted per region request: even, so a chroma row's two luma rows
// are in the same strip.
constexpr int kStrip = 16;

// The decoders used here: those that hold little more than the picture's
// own pixels (JPEG, PNG and TIFF a few strips of them). BMP goes through a
// general-purpose decoder that holds the picture at 16 bits a channel, and
// this library's WebP decoder several full copies of it: either takes more
// memory than an ffmpeg decode of a large picture, so they are left to the
// caller's ffmpeg child, as is any other format.
enum class Decoder { Jpeg, Png, Gif, Tiff };

struct Named {
    std::string_view prefix;
    Decoder decoder;
};
constexpr std::array kDecoders{
    Named{"VipsForeignLoadJpeg", Decoder::Jpeg},
    Named{"VipsForeignLoadPng", Decoder::Png},
    Named{"VipsForeignLoadNsgif", Decoder::Gif},
    Named{"VipsForeignLoadTiff", Decoder::Tiff},
};

Result<Decoder> decoder_for(const std::string& path) {
    const char* loader = vips_foreign_find_load(path.c_str());
    if (!loader) {
        vips_error_clear();
        return fail("not a picture in a known format");
    }
    for (const Named& n : kDecoders)
        if (std::string_view(loader).starts_with(n.prefix)) return n.decoder;
    return fail(fmt::format("left to ffmpeg: {}", loader));
}

struct Size {
    int64_t width, height;
};

// The size ffmpeg's scale filter gives with force_original_aspect_ratio=
// increase: each side the frame's side or the picture's side at the other
// side's scale, rounded to nearest, whichever is larger.
Size cover_size(int64_t in_w, int64_t in_h, int64_t width, int64_t height) {
    const int64_t w = (height * in_w + in_h / 2) / in_h;
    const int64_t h = (width * in_h + in_w / 2) / in_w;
    return {std::max(w, width), std::max(h, height)};
}

// The JPEG decoder's own reduction (1/2, 1/4 or 1/8, in the frequency
// domain) for a picture `factor` times the size it is scaled to: only while
// at least a factor of two is left to the cubic kernel, whose result it
// would otherwise soften.
int jpeg_shrink(double factor) { return factor >= 16 ? 8 : factor >= 8 ? 4 : factor >= 4 ? 2 : 1; }

vips::VOption* load_options(VipsAccess access) {
    return vips::VImage::option()->set("access", access)->set("fail_on", VIPS_FAIL_ON_ERROR);
}

// 8-bit sRGB in three bands, whatever the file held. Transparency is dropped
// as stored (transparent pixels show their own colour values), as swscale
// does when converting to a format without alpha; ffmpeg's GIF decoder gives
// transparent pixels white, so a GIF is laid on white.
vips::VImage srgb8(vips::VImage img, Decoder decoder) {
    if (img.has_alpha() && decoder == Decoder::Gif)
        img = img.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    else if (img.has_alpha())
        img = img.extract_band(0, vips::VImage::option()->set("n", img.bands() - 1));
    if (img.interpretation() != VIPS_INTERPRETATION_sRGB || img.format() != VIPS_FORMAT_UCHAR)
        img = img.colourspace(VIPS_INTERPRETATION_sRGB);
    if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
    if (img.bands() == 1) img = img.bandjoin({img, img});
    if (img.bands() > 3) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
    return img;
}

// The picture scaled to `size` with a cubic kernel, pixel centres lined up
// as swscale lines them up (output x samples input (x + 0.5) / scale - 0.5):
// reduced where it shrinks, interpolated where it grows.
vips::VImage cover_scaled(vips::VImage img, Size size) {
    const double hs = double(size.width) / img.width(), vs = double(size.height) / img.height();
    if (hs < 1 || vs < 1)
        img = img.reduce(1 / std::min(hs, 1.0), 1 / std::min(vs, 1.0),
                         vips::VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    if (hs > 1 || vs > 1)
        img = img.affine({std::max(hs, 1.0), 0, 0, std::max(vs, 1.0)},
                         vips::VImage::option()
                             ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                             ->set("oarea", std::vector<int>{0, 0, int(size.width), int(size.height)})
                             ->set("idx", 0.5)
                             ->set("idy", 0.5)
                             ->set("odx", -0.5)
                             ->set("ody", -0.5)
                             ->set("extend", VIPS_EXTEND_COPY));
    return img;
}

// The offset of ffmpeg's crop of `frame` in the middle of `size` on a 4:2:0
// frame: rounded to nearest (halves to even), then down to even.
int crop_offset(int64_t size, int64_t frame) { return int(std::lrint(double(size - frame) / 2)) & ~1; }

// Y of `count` pixels of 8-bit RGB.
void luma_row(const uint8_t* p, size_t count, uint8_t* y) {
    for (size_t x = 0; x < count; ++x, p += 3)
        y[x] = uint8_t((kRY * p[0] + kGY * p[1] + kBY * p[2] + (16 << kShift) + (1 << (kShift - 1))) >> kShift);
}

// U and V of the 2x2 blocks of two rows of `width` pixels of 8-bit RGB: of
// the mean of each block's pixels. The last row of an odd height is given
// twice, and the last pixel of an odd width taken twice, which averages the
// pixels that are there.
void block_chroma_row(const uint8_t* a, const uint8_t* b, size_t width, uint8_t* u, uint8_t* v) {
    constexpr int32_t offset = (128 << (kShift + 2)) + (1 << (kShift + 1));
    for (size_t c = 0; c < (width + 1) / 2; ++c) {
        const size_t x0 = 3 * (2 * c), x1 = 3 * std::min(2 * c + 1, width - 1);
        const int32_t red = a[x0] + a[x1] + b[x0] + b[x1];
        const int32_t green = a[x0 + 1] + a[x1 + 1] + b[x0 + 1] + b[x1 + 1];
        const int32_t blue = a[x0 + 2] + a[x1 + 2] + b[x0 + 2] + b[x1 + 2];
        u[c] = uint8_t((kRU * red + kGU * green + kBU * blue + offset) >> (kShift + 2));
        v[c] = uint8_t((kRV * red + kGV * green + kBV * blue + offset) >> (kShift + 2));
    }
}

// The pixels of row y of a region's last prepared area.
const uint8_t* row_of(const vips::VRegion& region, int y) {
    return reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region.get_region(), 0, y));
}

Status decode_into(const std::string& path, YuvPicture& out, const std::atomic<bool>* cancel) {
    const Decoder decoder = LUM_TRY(decoder_for(path));
    const uint32_t width = out.width, height = out.height;
    try {
        vips::VImage img = vips::VImage::new_from_file(path.c_str(), load_options(VIPS_ACCESS_SEQUENTIAL));
        // ffmpeg turns a JPEG by its orientation tag, and no other format.
        int orientation = decoder == Decoder::Jpeg && img.get_typeof(VIPS_META_ORIENTATION) != 0
                              ? img.get_int(VIPS_META_ORIENTATION)
                              : 1;
        if (orientation < 1 || orientation > 8) orientation = 1;
        const bool sideways = orientation >= 5 && orientation <= 8;
        const int64_t in_w = sideways ? img.height() : img.width(), in_h = sideways ? img.width() : img.height();
        const Size cover = cover_size(in_w, in_h, width, height);
        const int shrink =
            decoder == Decoder::Jpeg
                ? jpeg_shrink(std::min(double(in_w) / double(cover.width), double(in_h) / double(cover.height)))
                : 1;
        // Turning needs the whole picture, so a turned JPEG is read in any
        // order (decoded whole into memory) rather than as a stream.
        if (orientation != 1 || shrink > 1) {
            img = vips::VImage::new_from_file(
                path.c_str(),
                load_options(orientation != 1 ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL)->set("shrink", shrink));
            if (orientation != 1) img = img.autorot();
        }
        vips::VImage filled = cover_scaled(srgb8(img, decoder), cover);
        if (filled.width() != cover.width || filled.height() != cover.height)
            return fail(fmt::format("the picture came out {} x {}", filled.width(), filled.height()));
        filled = filled.extract_area(crop_offset(cover.width, width), crop_offset(cover.height, height), int(width),
                                     int(height));
        const size_t cw = (size_t(width) + 1) / 2, ch = (size_t(height) + 1) / 2;
        out.bytes.resize(size_t(width) * height + 2 * cw * ch);
        auto* y_plane = reinterpret_cast<uint8_t*>(out.bytes.data());
        uint8_t* u_plane = y_plane + size_t(width) * height;
        uint8_t* v_plane = u_plane + cw * ch;
        // The rows are pulled a strip at a time on this thread: the picture
        // is decoded as it is read, only a few strips of it held at once,
        // and a strip that fails to decode fails here. Each chroma sample is
        // the mean of its 2x2 block of the filled picture, sited in the
        // middle of the block as swscale sites it.
        vips::VRegion strip = vips::VRegion::new_from_image(filled);
        for (int row = 0; row < int(height); row += kStrip) {
            if (cancel && cancel->load()) return fail("cancelled");
            const int rows = std::min(kStrip, int(height) - row), end = row + rows;
            strip.prepare(0, row, int(width), rows);
            for (int y = row; y < end; ++y) luma_row(row_of(strip, y), width, y_plane + size_t(y) * width);
            for (int y = row; y < end; y += 2)
                block_chroma_row(row_of(strip, y), row_of(strip, std::min(y + 1, end - 1)), width,
                                 u_plane + size_t(y / 2) * cw, v_plane + size_t(y / 2) * cw);
        }
    } catch (const vips::VError& e) {
        return fail(platform::vips_failure_text(e));
    }
    return {};
}

}  // namespace

Result<YuvPicture> decode_still(const std::string& path, uint32_t width, uint32_t height,
                                const std::atomic<bool>* cancel) {
    LUM_CHECK(platform::ensure_vips());
    if (width == 0 || height == 0) return fail("the frame has no size");
    YuvPicture out{width, height, {}};
    auto status = decode_into(path, out, cancel);
    // The decoder's buffers and strips are freed by now, but the heap keeps
    // their pages for reuse: hand them back to the system rather than keep
    // them beside the encoder for the rest of the render.
    malloc_trim(0);
    if (!status) return fail(status.error());
    return out;
}

}  // namespace lumarro::render
