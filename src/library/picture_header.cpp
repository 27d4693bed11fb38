#include "library/picture_header.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <vips/vips8>

#include "platform/vips.hpp"

namespace lumarro {

namespace {

constexpr std::string_view kEmpty = "it is empty";
constexpr std::string_view kNotAPicture = "it is not a picture the app can read";
constexpr std::string_view kCannotOpen = "it can't be opened";
// How much of a picture the choice of its reader looks at.
constexpr size_t kSniffBytes = 4096;

// The decoders a picture may go to, by the loader libvips picks from the
// content; BMP goes through a general-purpose decoder that reads the whole
// picture as it opens it, so its size comes from its own header.
enum class Loader { Native, Bmp, Other };

Loader loader_kind(const char* loader, std::string_view head) {
    if (!loader) {
        vips_error_clear();
        return Loader::Other;
    }
    std::string_view name = loader;
    for (std::string_view native : {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadWebp",
                                    "VipsForeignLoadNsgif", "VipsForeignLoadGif"})
        if (name.starts_with(native)) return Loader::Native;
    if (name.starts_with("VipsForeignLoadMagick") && head.starts_with("BM")) return Loader::Bmp;
    return Loader::Other;
}

std::optional<std::string> bmp_problem(std::string_view head) {
    auto declared = platform::bmp_declared_size(head);
    if (!declared) return std::string(kNotAPicture);
    return picture_size_problem(declared->width, declared->height, declared->bytes_per_pixel);
}

std::optional<std::string> image_problem(const vips::VImage& img) {
    if (img.width() <= 0 || img.height() <= 0) return std::string(kNotAPicture);
    return picture_size_problem(static_cast<uint64_t>(img.width()), static_cast<uint64_t>(img.height()),
                                static_cast<uint64_t>(img.bands()) * vips_format_sizeof(img.format()));
}

vips::VOption* header_options() { return vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL); }

// The loader for a picture that begins with these bytes. Both ways in ask with
// the same first bytes, so the file and the bytes it holds get one verdict
// (libvips has no BMP reader for a file opened as a stream).
Loader sniffed_loader(std::string_view head) {
    head = head.substr(0, kSniffBytes);
    return loader_kind(vips_foreign_find_load_buffer(head.data(), head.size()), head);
}

}  // namespace

std::optional<std::string> picture_size_problem(uint64_t w, uint64_t h, uint64_t bytes_per_pixel) {
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return fmt::format("{} \u00d7 {} pixels is more than {} a side", w, h, kMaxPictureSide);
    if (w * h * bytes_per_pixel > kMaxPictureBytes)
        return fmt::format("{} \u00d7 {} pixels would take more than 1 GiB of memory", w, h);
    return std::nullopt;
}

std::optional<std::string> picture_bytes_problem(std::string_view bytes) {
    if (bytes.empty()) return std::string(kEmpty);
    if (!platform::ensure_vips()) return std::string(kNotAPicture);
    Loader kind = sniffed_loader(bytes);
    if (kind == Loader::Other) return std::string(kNotAPicture);
    if (kind == Loader::Bmp) return bmp_problem(bytes.substr(0, 64));
    try {
        return image_problem(vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "", header_options()));
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::string(kNotAPicture);
    }
}

std::optional<std::string> picture_file_problem(const std::filesystem::path& file) {
    // Opened without waiting and read through the open descriptor, so a pipe
    // or a device never holds the check and a name such as "a[1].png" is
    // never taken for a file name with load options.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::string(kCannotOpen);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::string(kCannotOpen);
    if (st.st_size == 0) return std::string(kEmpty);
    std::string head(kSniffBytes, '\0');
    ssize_t n = ::pread(fd, head.data(), head.size(), 0);
    if (n < 0) return std::string(kCannotOpen);
    head.resize(static_cast<size_t>(n));
    if (!platform::ensure_vips()) return std::string(kNotAPicture);
    Loader kind = sniffed_loader(head);
    if (kind == Loader::Other) return std::string(kNotAPicture);
    if (kind == Loader::Bmp) return bmp_problem(head);
    try {
        vips::VSource source = vips::VSource::new_from_descriptor(fd);
        return image_problem(vips::VImage::new_from_source(source, "", header_options()));
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::string(kNotAPicture);
    }
}

std::string picture_refusal(std::string_view name, std::string_view problem) {
    return fmt::format("{} can't be used: {}.", name, problem);
}

}  // namespace lumarro
