/*
 * Turns picture files into JPEG data URLs fit to send as reference images. Each path is checked
 * with stat and looked up in a process-wide cache; on a miss the file is read, its format and size
 * are checked, and it is shrunk to a pixel budget, laid over white, encoded as JPEG and written as
 * base64. Size limits are tested before pixels are decoded, so an oversized picture costs little.
 * The cache is the only shared state and is reached under its mutex.
 */
#include "refs/reference_images.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <vips/vips8>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/atomic_file.hpp"
#include "platform/vips.hpp"

namespace lumarro {

namespace {

constexpr const char* kTooLarge = "the picture is too large \u2014 use one under 12000 pixels a side";

// Length and modification time are part of the key, so an edited file misses the cache without any
// explicit invalidation. The entry for its older state stays until the cache is cleared. The
// defaulted comparison gives std::map its order.
struct CacheKey {
    std::string path;
    uint64_t length;
    int64_t modified_ns;
    auto operator<=>(const CacheKey&) const = default;
};

// Guards `cache`. It is held for lookups and inserts but not while a picture is decoded, so slow
// work on one file does not hold up others. Two threads may therefore prepare the same file at
// once, and the later insert replaces the earlier.
std::mutex cache_mutex;
std::map<CacheKey, std::string> cache;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// libvips appends errors to one buffer, so the text is copied and the buffer then cleared;
// otherwise the next failure would repeat this one's message.
std::string vips_error_text() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    return trimmed(std::move(text));
}

// The sides are compared first, so the product is only formed from sides already within the limit.
// 4000 by 3000 pixels at 4 bytes each counts as 48,000,000 bytes.
bool too_large(uint64_t w, uint64_t h, uint64_t bytes_per_pixel) {
    return w > kReferenceMaxSide || h > kReferenceMaxSide || w * h * bytes_per_pixel > kReferenceDecodeAllowance;
}

// BMP goes through a general-purpose decoder that reads the whole picture as
// it opens it, so its size is checked from the file header first.
Status check_bmp_header(const std::string& d) {
    auto size = platform::bmp_declared_size(d);
    if (!size) return fail("not a readable image: the BMP header is truncated");
    if (too_large(size->width, size->height, size->bytes_per_pixel)) return fail(kTooLarge);
    return {};
}

// 8-bit RGB or RGBA pixels, row by row.
struct Pixels {
    std::vector<unsigned char> data;
    int width = 0, height = 0, bands = 0;
};

// Decodes, shrinks to the pixel budget with the Catmull-Rom filter and
// converts to 8-bit RGB, or RGBA when the picture has alpha. The picture is
// not turned by an orientation tag.
Result<Pixels> decode(const std::string& bytes) {
    LUM_CHECK(platform::ensure_vips());
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    if (!loader) return fail(fmt::format("not a readable image: {}", vips_error_text()));
    // The loader's class name: the formats a picture may come in are
    // decided by the signature, not by the file name.
    std::string_view name = loader;
    // The ImageMagick loader opens many formats, so it is accepted only together with the "BM"
    // signature. The prefix match covers the differing class names of that loader.
    bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    if (name.starts_with("VipsForeignLoadMagick") && bmp) {
        LUM_CHECK(check_bmp_header(bytes));
    } else if (name != "VipsForeignLoadJpegBuffer" && name != "VipsForeignLoadPngBuffer" &&
               name != "VipsForeignLoadWebpBuffer" && name != "VipsForeignLoadNsgifBuffer" &&
               name != "VipsForeignLoadGifBuffer") {
        return fail("not a readable image: the format is not PNG, JPEG, WebP, GIF or BMP");
    }
    // The C++ binding reports errors by throwing, and the catch below turns them into a failed
    // Result. The image refers to `bytes` without copying them, so they must stay alive until the
    // pixels have been written out.
    try {
        // Only the header is read here; pixels are decoded as they are pulled
        // through the pipeline below.
        vips::VImage img = vips::VImage::new_from_buffer(
            bytes.data(), bytes.size(), "",
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR));
        uint64_t w = static_cast<uint64_t>(img.width()), h = static_cast<uint64_t>(img.height());
        // Bytes per pixel as stored in the source, before any conversion: 16-bit RGBA has 4 bands
        // of 2 bytes, so 8.
        uint64_t px = static_cast<uint64_t>(img.bands()) * vips_format_sizeof(img.format());
        if (too_large(w, h, px)) return fail(kTooLarge);

        auto [nw, nh] = reference_size(img.width(), img.height());
        // reduce takes shrink factors, source over target: 4000 to 2000 is 2.0. Each axis has its
        // own factor because both target sides were rounded down separately.
        if (nw != img.width() || nh != img.height()) {
            img = img.reduce(static_cast<double>(img.width()) / nw, static_cast<double>(img.height()) / nh,
                             vips::VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
            // Rounding in the resampler could leave a side one pixel off.
            if (img.width() != nw || img.height() != nh)
                img = img.resize(static_cast<double>(nw) / img.width(),
                                 vips::VImage::option()
                                     ->set("vscale", static_cast<double>(nh) / img.height())
                                     ->set("kernel", VIPS_KERNEL_CUBIC));
        }
        // Alpha is noted before the conversion, since it decides the final band count. The
        // colourspace step expands grey to three bands and brings 16-bit values down to 8 bits; a
        // bare cast would clip them instead.
        bool alpha = img.has_alpha();
        if (img.interpretation() != VIPS_INTERPRETATION_sRGB || img.format() != VIPS_FORMAT_UCHAR)
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
        int bands = alpha ? 4 : 3;
        // Surplus bands are cut off the end. Too few bands cannot be mended here and make the
        // picture unreadable.
        if (img.bands() > bands) img = img.extract_band(0, vips::VImage::option()->set("n", bands));
        if (img.bands() != bands) return fail("not a readable image: unsupported colour layout");

        size_t size = 0;
        // This call runs the whole pipeline, so damaged pixel data shows up here as an exception.
        // The returned block belongs to the caller and is released with g_free once copied.
        void* mem = img.write_to_memory(&size);
        Pixels out;
        out.data.assign(static_cast<unsigned char*>(mem), static_cast<unsigned char*>(mem) + size);
        g_free(mem);
        out.width = img.width();
        out.height = img.height();
        out.bands = bands;
        return out;
    } catch (const vips::VError& e) {
        vips_error_clear();
        return fail(fmt::format("not a readable image: {}", trimmed(e.what())));
    }
}

// Lays every pixel over white: c' = floor((c·a + 255·(255 − a)) / 255).
std::vector<unsigned char> flatten_on_white(const Pixels& p) {
    if (p.bands == 3) return p.data;
    std::vector<unsigned char> rgb(static_cast<size_t>(p.width) * p.height * 3);
    // Alpha 0 gives 255 and alpha 255 leaves the colour unchanged. For c = 100 and a = 128: (12800
    // + 32385) / 255 = 177 after rounding down.
    for (size_t i = 0, o = 0; i + 3 < p.data.size(); i += 4, o += 3) {
        unsigned a = p.data[i + 3];
        for (size_t k = 0; k < 3; ++k)
            rgb[o + k] = static_cast<unsigned char>((p.data[i + k] * a + 255 * (255 - a)) / 255);
    }
    return rgb;
}

// The image borrows the memory of `rgb` instead of copying it, so the vector must outlive the
// encoding, which is finished before this returns. `rgb` must hold w × h × 3 bytes.
Result<std::string> encode_jpeg(const std::vector<unsigned char>& rgb, int w, int h) {
    vips::VImage img =
        vips::VImage::new_from_memory(const_cast<unsigned char*>(rgb.data()), rgb.size(), w, h, 3, VIPS_FORMAT_UCHAR);
    auto jpeg = platform::encode_jpeg_444(img, kReferenceJpegQuality);
    if (!jpeg) return fail(fmt::format("could not encode: {}", jpeg.error()));
    return jpeg;
}

std::string base64(const std::string& bytes) {
    // Four characters for every three bytes begun: 5 bytes give 4 × 2 = 8. EVP_EncodeBlock also
    // writes a closing zero, which lands on the string's own terminator, and its return value does
    // not count it.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// JPEG has no alpha channel, so the pixels are flattened before they are encoded.
Result<std::string> prepare(const std::string& bytes) {
    Pixels px = LUM_TRY(decode(bytes));
    std::string jpeg = LUM_TRY(encode_jpeg(flatten_on_white(px), px.width, px.height));
    return jpeg_data_url(jpeg);
}

}  // namespace

std::string jpeg_data_url(const std::string& jpeg) { return "data:image/jpeg;base64," + base64(jpeg); }

// Both sides are scaled by the square root of the area ratio, which keeps the proportions. At four
// times the budget s is 0.5, so 4000 by 2000 becomes 2000 by 1000. Pictures within the budget are
// never enlarged, and a very thin one keeps at least one pixel a side.
std::pair<int, int> reference_size(int width, int height) {
    double area = static_cast<double>(width) * static_cast<double>(height);
    if (area <= static_cast<double>(kReferencePixelBudget)) return {width, height};
    double s = std::sqrt(static_cast<double>(kReferencePixelBudget) / area);
    return {std::max(1, static_cast<int>(std::floor(width * s))),
            std::max(1, static_cast<int>(std::floor(height * s)))};
}

Result<std::string> reference_data_url(const std::string& path) {
    auto unreadable = [&](const std::string& why) {
        return fail(fmt::format("reference image {} could not be read: {}", path, why));
    };
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return unreadable(std::strerror(errno));
    // Directories, pipes and devices are turned away before reading, since reading a pipe could
    // block.
    if (!S_ISREG(st.st_mode)) return unreadable("it is not a regular file");
    // The stamp is taken before the file is read. If the file is rewritten in between, the result
    // is stored under the old stamp, and the next call looks for the new one.
    CacheKey key{path, static_cast<uint64_t>(st.st_size),
                 static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    {
        std::lock_guard lock(cache_mutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return unreadable(bytes.error().message());
    auto url = prepare(*bytes);
    // Failures are returned without being cached, so a bad file is tried afresh on each call.
    if (!url) return fail(fmt::format("reference image {}: {}", path, url.error()));
    {
        std::lock_guard lock(cache_mutex);
        // A full cache is emptied outright instead of dropping single entries, which keeps its
        // size within the capacity without tracking use.
        if (cache.size() >= kReferenceCacheCapacity) cache.clear();
        cache[key] = *url;
    }
    return url;
}

// Results keep the order of `paths`. The first picture that fails ends the call with its error,
// and the URLs gathered so far are dropped, though they stay in the cache.
Result<std::vector<std::string>> prepare_reference_images(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(LUM_TRY(reference_data_url(p)));
    return out;
}

// Takes the lock because another thread may be inserting while the size is read.
size_t reference_cache_size() {
    std::lock_guard lock(cache_mutex);
    return cache.size();
}

}  // namespace lumarro
