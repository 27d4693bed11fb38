/*
 * Finds embedded files by path and unpacks them on request. A lookup runs through find, a binary
 * search over the sorted table, and contents then decompresses the entry into a new string.
 * compress_asset makes the Brotli form that contents reads, while mime_for_path works from a
 * path's ending alone and does not consult the table.
 */
#include "platform/embedded_assets.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "core/ascii.hpp"

namespace lumarro::platform {

const EmbeddedFile* AssetTable::find(std::string_view path) const {
    auto it = std::lower_bound(files_.begin(), files_.end(), path,
                               [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
    // lower_bound answers the first entry not less than the path, which for an absent path is its
    // neighbour or the end.
    if (it == files_.end() || it->path != path) return nullptr;
    return &*it;
}

std::optional<std::string> AssetTable::contents(const EmbeddedFile& file) {
    std::string out(file.raw_size, '\0');
    // Goes in as the room available and comes back as the bytes written. A stream longer than
    // raw_size fails to decode, and a shorter one is caught by the comparison.
    size_t decoded = out.size();
    if (BrotliDecoderDecompress(file.size, file.data, &decoded, reinterpret_cast<uint8_t*>(out.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != file.raw_size)
        return std::nullopt;
    return out;
}

std::string_view mime_for_path(std::string_view path) {
    // Rows must stay sorted by ending for the binary search below.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
        {"aac", "audio/aac"},
        {"css", "text/css; charset=utf-8"},
        {"flac", "audio/flac"},
        {"gif", "image/gif"},
        {"htm", "text/html; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
        {"ico", "image/x-icon"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"js", "text/javascript; charset=utf-8"},
        {"json", "application/json"},
        {"m4a", "audio/mp4"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"mov", "video/quicktime"},
        {"mp3", "audio/mpeg"},
        {"mp4", "video/mp4"},
        {"ogg", "audio/ogg"},
        {"otf", "font/otf"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ttf", "font/ttf"},
        {"wav", "audio/wav"},
        {"webm", "video/webm"},
        {"webp", "image/webp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
    }};
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/readme" has no ending.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext = ascii_lower(path.substr(dot + 1));
    auto it = std::lower_bound(kTypes.begin(), kTypes.end(), ext,
                               [](const auto& e, const std::string& x) { return e.first < x; });
    if (it == kTypes.end() || it->first != ext) return "application/octet-stream";
    return it->second;
}

std::string compress_asset(std::string_view raw, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
    size_t size = out.size();
    // size holds the buffer's capacity before the call and the compressed length after it.
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return {};
    out.resize(size);
    return out;
}

}  // namespace lumarro::platform
