/*
 * Starts libvips on demand, encodes pictures with it, turns its failures into text and reads a
 * BMP's declared size without it. ensure_vips() must have succeeded before pictures are handled.
 */
#include "platform/vips.hpp"

#include <vips/vips8>

#include <cstdlib>
#include <mutex>

#include "core/little_endian.hpp"

namespace lumarro::platform {

// The name libvips is started with, from which it guesses its install prefix.
constexpr const char* kVipsProgram = "lumarro";

Status ensure_vips() {
    // The error is static as well, so a failed start is not retried and later calls report the
    // same text.
    static std::once_flag once;
    static std::string error;
    std::call_once(once, [] {
        if (VIPS_INIT(kVipsProgram) != 0) {
            error = vips_error_buffer();
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
    });
    if (!error.empty()) return fail("could not start the image library: " + error);
    return {};
}

void settle_vips_environment() { vips_guess_prefix(kVipsProgram, "VIPSHOME"); }

Result<std::string> encode_jpeg_444(const vips::VImage& img, int quality) {
    try {
        void* buf = nullptr;
        size_t len = 0;
        img.write_to_buffer(".jpg", &buf, &len,
                            vips::VImage::option()
                                ->set("Q", quality)
                                ->set("interlace", false)
                                ->set("optimize_coding", false)
                                ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)
                                ->set("strip", true));
        // libvips allocates the buffer through GLib, so it is copied and then released with
        // g_free, not free.
        std::string out(static_cast<const char*>(buf), len);
        g_free(buf);
        return out;
    } catch (const vips::VError& e) {
        return fail(vips_failure_text(e));
    }
}

std::string vips_failure_text(const std::exception& e) {
    // Clearing first loses nothing, because the exception holds its own copy of the text.
    vips_error_clear();
    std::string text = e.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "the file is damaged";
    return text;
}

std::optional<DeclaredSize> bmp_declared_size(std::string_view d) {
    if (d.size() < 30) return std::nullopt;
    DeclaredSize s;
    uint64_t bpp;
    // A header length of 12 marks the old BMP form with 16-bit sizes; the other forms store 32-bit
    // ones. The furthest read ends at byte 29, hence the minimum of 30.
    if (le32_at(d, 14) == 12) {
        s.width = le16_at(d, 18);
        s.height = le16_at(d, 20);
        bpp = le16_at(d, 24);
    } else {
        s.width = static_cast<uint64_t>(std::llabs(static_cast<int32_t>(le32_at(d, 18))));
        // A negative height marks rows stored top-down. Widening before taking the absolute value
        // keeps -2147483648 from overflowing.
        s.height = static_cast<uint64_t>(std::llabs(static_cast<int32_t>(le32_at(d, 22))));
        bpp = le16_at(d, 28);
    }
    s.bytes_per_pixel = bpp == 32 ? 4 : 3;
    return s;
}

}  // namespace lumarro::platform
