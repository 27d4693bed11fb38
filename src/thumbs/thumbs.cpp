#include "thumbs/thumbs.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips8>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/library_root.hpp"
#include "library/paths.hpp"
#include "platform/atomic_file.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/real_folders.hpp"
#include "platform/vips.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

struct Messages {
    const char* missing;  // "no such ...: {}"
    const char* outside;
};
constexpr Messages kVisual{"no such visual: {}", "only visuals in the library can be thumbnailed"};
constexpr Messages kVideo{"no such video: {}", "only videos in the library can be read"};

struct SourceFile {
    fs::path canonical;
    std::string key;  // 32 hexadecimal digits
};

// The thumbnail folder (or one below it), made a real folder inside the
// library: a link there must not receive the written pictures.
Result<fs::path> thumbs_folder(const fs::path& below, std::string_view sentence) {
    auto dir = platform::real_folder_below(projects_root(), below);
    if (dir) return *dir;
    if (!dir.error().link.empty()) return fail(link_refusal(dir.error().link, "the library"));
    return fail(fmt::format(fmt::runtime(sentence), dir.error().code.message()));
}

bool inside(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

// Resolves the source (links and dot segments), keeps it inside the library
// root and computes its cache key.
Result<SourceFile> resolve_source(const std::string& path, const Messages& m) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    if (ec) return fail(fmt::format(fmt::runtime(m.missing), ec.message()));
    fs::path root = fs::canonical(projects_root(), ec);
    if (ec) return fail(fmt::format("the library could not be found: {}", ec.message()));
    if (!inside(canonical, root)) return fail(m.outside);
    struct stat st{};
    if (::stat(canonical.c_str(), &st) != 0) return fail(fmt::format(fmt::runtime(m.missing), std::strerror(errno)));
    std::optional<uint64_t> ms;
    if (st.st_mtim.tv_sec >= 0)
        ms = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
    std::string name = thumb_file_name(canonical, static_cast<uint64_t>(st.st_size), ms);
    return SourceFile{canonical, name.substr(0, name.size() - 4)};
}

bool is_regular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The decoders a preview may use: the platform's PNG, JPEG, WebP, GIF and BMP
// readers, chosen by the file's content.
enum class Format { Jpeg, Png, Webp, Gif, Bmp };

Result<Format> detect_format(const fs::path& file, std::string_view head) {
    const char* loader = vips_foreign_find_load(file.c_str());
    if (!loader) {
        vips_error_clear();
        return fail("could not decode the picture: the file is not a picture in a known format");
    }
    std::string_view name = loader;
    if (name.starts_with("VipsForeignLoadJpeg")) return Format::Jpeg;
    if (name.starts_with("VipsForeignLoadPng")) return Format::Png;
    if (name.starts_with("VipsForeignLoadWebp")) return Format::Webp;
    if (name.starts_with("VipsForeignLoadNsgif") || name.starts_with("VipsForeignLoadGif")) return Format::Gif;
    if (name.starts_with("VipsForeignLoadMagick") && head.starts_with("BM")) return Format::Bmp;
    return fail("could not decode the picture: the format is not PNG, JPEG, WebP, GIF or BMP");
}

Status check_size(uint64_t w, uint64_t h, uint64_t bytes_per_pixel) {
    if (w > kThumbMaxSide || h > kThumbMaxSide)
        return fail(
            fmt::format("could not decode the picture: {} × {} pixels is more than {} a side", w, h, kThumbMaxSide));
    if (w * h * bytes_per_pixel > kThumbDecodeAllowance)
        return fail("could not decode the picture: it would take more than 1 GiB of memory");
    return {};
}

vips::VOption* load_options() {
    return vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR);
}

}  // namespace

// Decodes the picture at its fitted size. Only the header is read before the
// size checks; JPEG and WebP are then decoded already reduced.
Result<FittedPicture> fitted_jpeg(const fs::path& file, int box, int quality) {
    LUM_CHECK(platform::ensure_vips());
    std::string head;
    {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(fmt::format("could not open the picture: {}", std::strerror(errno)));
        head.resize(64);
        ssize_t n = ::read(fd, head.data(), head.size());
        int read_errno = errno;
        ::close(fd);
        if (n < 0) return fail(fmt::format("could not read the picture: {}", std::strerror(read_errno)));
        head.resize(static_cast<size_t>(n));
    }
    Format format = LUM_TRY(detect_format(file, head));
    if (format == Format::Bmp) {
        auto declared = platform::bmp_declared_size(head);
        if (!declared) return fail("could not decode the picture: the BMP header is truncated");
        LUM_CHECK(check_size(declared->width, declared->height, declared->bytes_per_pixel));
    }
    vips::VImage img;
    uint64_t source_w = 0, source_h = 0;
    try {
        img = vips::VImage::new_from_file(file.c_str(), load_options());
        auto w = static_cast<uint64_t>(img.width()), h = static_cast<uint64_t>(img.height());
        LUM_CHECK(check_size(w, h, static_cast<uint64_t>(img.bands()) * vips_format_sizeof(img.format())));
        source_w = w;
        source_h = h;
        auto [tw, th] = fit_size(w, h, box);

        // Shrink-on-load: the decoder skips what the preview cannot show,
        // staying at or above the target size.
        double factor = std::min(static_cast<double>(w) / tw, static_cast<double>(h) / th);
        if (format == Format::Jpeg && factor >= 2) {
            int shrink = factor >= 8 ? 8 : factor >= 4 ? 4 : 2;
            img = vips::VImage::new_from_file(file.c_str(), load_options()->set("shrink", shrink));
        } else if (format == Format::Webp && factor >= 2) {
            img = vips::VImage::new_from_file(file.c_str(), load_options()->set("scale", 1.0 / std::floor(factor)));
        }
        // Transparency is dropped as stored: transparent pixels show their
        // own colour values, not a background.
        if (img.has_alpha()) img = img.extract_band(0, vips::VImage::option()->set("n", img.bands() - 1));
        if (img.interpretation() != VIPS_INTERPRETATION_sRGB || img.format() != VIPS_FORMAT_UCHAR)
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
        if (img.bands() == 1) img = img.bandjoin({img, img});
        if (img.bands() > 3) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
        // The exact size of the rule above; the orientation tag is not applied.
        img = img.thumbnail_image(
            tw, vips::VImage::option()->set("height", th)->set("size", VIPS_SIZE_FORCE)->set("no_rotate", true));
        if (img.width() != tw || img.height() != th)
            return fail(
                fmt::format("could not encode the thumbnail: the preview came out {} × {}", img.width(), img.height()));
        // Pixels are decoded as they are pulled: a damaged file shows up
        // here, before anything is encoded.
        img = img.copy_memory();
    } catch (const vips::VError& e) {
        return fail(fmt::format("could not decode the picture: {}", platform::vips_failure_text(e)));
    }
    auto jpeg = platform::encode_jpeg_444(img, quality);
    if (!jpeg) return fail(fmt::format("could not encode the thumbnail: {}", jpeg.error()));
    return FittedPicture{std::move(*jpeg), source_w, source_h};
}

Result<fs::path> library_picture(const std::string& path) {
    SourceFile src = LUM_TRY(resolve_source(path, kVisual));
    if (!is_regular(src.canonical)) return fail("no such visual: not a regular file");
    return src.canonical;
}

namespace {

void hex16(std::string& out, const unsigned char* digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
}

}  // namespace

fs::path thumbs_dir() { return projects_root() / ".thumbs"; }

std::string thumb_file_name(const fs::path& canonical, uint64_t size, std::optional<uint64_t> modified_ms) {
    std::string data = path_text(canonical);
    for (int i = 0; i < 8; ++i) data += static_cast<char>((size >> (8 * i)) & 0xFF);
    if (modified_ms) {
        for (int i = 0; i < 8; ++i) data += static_cast<char>((*modified_ms >> (8 * i)) & 0xFF);
        data.append(8, '\0');  // the upper half of the 128-bit number
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    std::string name;
    hex16(name, digest);
    return name + ".jpg";
}

std::pair<int, int> thumb_size(uint64_t width, uint64_t height) { return fit_size(width, height, kThumbBox); }

std::pair<int, int> fit_size(uint64_t width, uint64_t height, int box) {
    double ratio = std::min(static_cast<double>(box) / static_cast<double>(width),
                            static_cast<double>(box) / static_cast<double>(height));
    auto side = [&](uint64_t v) { return std::max(1, static_cast<int>(std::round(static_cast<double>(v) * ratio))); };
    return {side(width), side(height)};
}

Result<std::string> visual_thumb(const std::string& path) {
    SourceFile src = LUM_TRY(resolve_source(path, kVisual));
    fs::path dir = LUM_TRY(thumbs_folder(thumbs_dir().filename(), "could not make the thumbnail folder: {}"));
    fs::path target = dir / (src.key + ".jpg");
    if (is_regular(target)) return path_text(target);
    auto fitted = fitted_jpeg(src.canonical, kThumbBox, kThumbQuality);
    // The decoder's strips are freed by now, but each worker thread's heap keeps their pages for reuse: a long
    // project asks for many thumbnails at once, so hand them back rather than keep the peak for the session.
    malloc_trim(0);
    std::string jpeg = LUM_TRY(std::move(fitted)).jpeg;
    // Each write has a temporary file of its own, so two requests for one
    // picture at once cannot mix their bytes.
    if (auto w = platform::replace_file(target, jpeg); !w)
        return fail(fmt::format("could not write the thumbnail: {}", w.error().code.message()));
    return path_text(target);
}

std::string last_stderr_line(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    size_t nl = text.rfind('\n');
    if (nl != std::string_view::npos) text.remove_prefix(nl + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return std::string(text);
}

Result<std::string> video_frame(Host& host, const std::string& path, uint64_t at_ms) {
    SourceFile src = LUM_TRY(resolve_source(path, kVideo));
    fs::path dir = LUM_TRY(thumbs_folder(thumbs_dir().filename() / "frames", "could not make the frame folder: {}"));
    std::error_code ec;
    fs::path target = dir / fmt::format("{}-{}.jpg", src.key, at_ms);
    if (is_regular(target)) return path_text(target);
    // A name of its own for each request; the ".jpg" ending tells ffmpeg to
    // write a JPEG.
    static std::atomic<uint64_t> counter{0};
    fs::path part = dir / fmt::format("{}-{}.{}-{}.part.jpg", src.key, at_ms, ::getpid(), counter++);
    // "-update 1" makes ffmpeg write to exactly this name: without it a "%d"
    // in the library's folder names is read as a frame-number pattern, and the
    // frame goes to another folder.
    auto out = LUM_TRY(
        run_ffmpeg(host, {"-y", "-ss", fmt::format("{}.{:03}", at_ms / 1000, at_ms % 1000), "-i",
                          path_text(src.canonical), "-frames:v", "1", "-q:v", "2", "-update", "1", path_text(part)}));
    if (out.success && is_regular(part)) {
        fs::rename(part, target, ec);
        if (ec) {
            // The temporary name is this request's own: no later request
            // would overwrite it, so it goes now.
            std::error_code rec;
            fs::remove(part, rec);
            return fail(fmt::format("could not write the frame: {}", ec.message()));
        }
        return path_text(target);
    }
    fs::remove(part, ec);
    return fail(fmt::format("could not read a frame of that video: {}", last_stderr_line(out.stderr_text)));
}

}  // namespace lumarro
