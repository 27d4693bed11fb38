/*
 * Turns an image service's answer into a picture file of a project. save_generated_image runs the
 * steps in order: answer_bytes gets the bytes out of a data URL or a download, check_picture names
 * their format and decodes them whole, and only then is the item's lock taken and its file
 * replaced. A step that fails returns its error at once, so the later ones do not run. The Base64
 * functions keep no state and work on whole strings in memory.
 */
#include "providers/images/store.hpp"

#include <fmt/format.h>
#include <array>
#include <vips/vips8>

#include "core/utf8.hpp"
#include "library/picture_header.hpp"
#include "platform/atomic_file.hpp"
#include "platform/vips.hpp"
#include "providers/http.hpp"

namespace lumarro::images {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position in the alphabet is the six-bit value: 'A' gives 0 and '/' gives 63. "=" is not in
// the alphabet, so it gives -1 like any stray symbol, and decode_base64 thereby refuses padding in
// the middle of a text.
int sextet(char c) {
    size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Decodes every row of the picture on this thread, a strip at a time, keeping
// none: a threaded sink could miss a strip that failed to decode. Throws the
// decoder's failure.
void pull_every_row(const vips::VImage& img) {
    constexpr int kStrip = 16;
    VipsRegion* region = vips_region_new(img.get_image());
    if (!region) throw vips::VError();
    bool ok = true;
    for (int top = 0; ok && top < img.height(); top += kStrip) {
        // The last strip is cut to the rows that are left: a height of 40 is read as 16, 16 and 8
        // rows.
        VipsRect rows{0, top, img.width(), std::min(kStrip, img.height() - top)};
        ok = vips_region_prepare(region, &rows) == 0;
    }
    // Released before the throw below: a raw region pointer has no destructor that would free it
    // during unwinding.
    g_object_unref(region);
    if (!ok) throw vips::VError();
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
    std::string out;
    // Four symbols for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // rest of the group. Missing bytes count as zero, so a short group still fills the top
        // bits.
        for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes need n + 1 symbols and "=" fills the rest. The single byte "M" (0x4D) makes the
        // group 0x4D0000, whose first two symbols are 19 and 16: "TQ==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return out;
}

Result<std::string> decode_base64(std::string_view text) {
    // An empty text passes this test, skips the loop and decodes to an empty string.
    if (text.size() % 4 != 0) return fail(fmt::format("invalid length {}", text.size()));
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        size_t pad = 0;
        if (last) pad = text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Padded places count as zero without a lookup; an "=" anywhere else goes through
            // sextet and is refused.
            int v = k >= 4 - pad ? 0 : sextet(text[i + k]);
            if (v < 0)
                return fail(fmt::format("invalid symbol {}, offset {}.",
                                        static_cast<int>(static_cast<unsigned char>(text[i + k])), i + k));
            group = group << 6 | static_cast<uint32_t>(v);
        }
        // Padding leaves bits of the last symbol unused; a canonical encoder writes them as zero.
        if ((pad == 1 && (group & 0xFF) != 0) || (pad == 2 && (group & 0xFFFF) != 0))
            return fail(fmt::format("invalid last symbol {}, offset {}.",
                                    static_cast<int>(static_cast<unsigned char>(text[i + 3 - pad])), i + 3 - pad));
        // "TQ==" has the group 0x4D0000 and gives back the one byte "M"; "TR==" makes 0x4D1000 and
        // has been refused above for its stray bit.
        out.push_back(static_cast<char>(group >> 16));
        if (pad < 2) out.push_back(static_cast<char>(group >> 8 & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(group & 0xFF));
    }
    return out;
}

std::optional<std::string_view> picture_type(std::string_view b) {
    if (b.size() >= 4 && b.starts_with("\x89PNG")) return "png";
    if (b.size() >= 3 && b.starts_with("\xFF\xD8\xFF")) return "jpg";
    if (b.size() >= 4 && b.starts_with("GIF8")) return "gif";
    // Bytes 4 to 7 of a RIFF file hold its size and are skipped. The length is tested first
    // because substr throws when its start lies past the end.
    if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "webp";
    return std::nullopt;
}

Result<std::string_view> check_picture(std::string_view bytes) {
    auto type = picture_type(bytes);
    if (!type) return fail("the image service sent something that is not a picture");
    // Comes before the first use of libvips, and after the signature test, so bytes of another
    // format never reach the library.
    LUM_CHECK(platform::ensure_vips());
    auto damaged = [](std::string_view why) {
        return fail(fmt::format("the image service sent a damaged picture: {}", why));
    };
    try {
        // The header first: a size beyond the limits is refused before any
        // pixel is decoded.
        vips::VImage img = vips::VImage::new_from_buffer(
            bytes.data(), bytes.size(), "",
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (img.width() <= 0 || img.height() <= 0) return fail("the image service sent an empty picture");
        // The third value is the bytes of one pixel: three bands of 8 bits give 3 * 1 = 3.
        if (auto too_big = picture_size_problem(static_cast<uint64_t>(img.width()), static_cast<uint64_t>(img.height()),
                                                static_cast<uint64_t>(img.bands()) * vips_format_sizeof(img.format())))
            return damaged(*too_big);
        // Then every pixel: a truncated or corrupt picture fails here, before
        // anything is stored.
        pull_every_row(img);
    } catch (const vips::VError& e) {
        return damaged(platform::vips_failure_text(e));
    }
    // The view points at a string literal of picture_type, so it stays valid after the picture's
    // bytes are gone.
    return *type;
}

Result<std::string> answer_bytes(const std::string& answer, std::function<bool()> cancelled) {
    if (answer.size() >= 5 && answer.starts_with("data:")) {
        std::string_view rest = std::string_view(answer).substr(5);
        size_t comma = rest.find(',');
        if (comma == std::string_view::npos) return fail("malformed data URL");
        std::string_view payload = rest.substr(comma + 1);
        // The payload ends at a second comma, or at the end of the text when there is none, since
        // substr takes npos as "the rest".
        payload = payload.substr(0, payload.find(','));
        // Tested before decoding, so an oversized payload costs no second buffer. The longest
        // whole-group payload that passes, 89,478,484 symbols, decodes to at most 67,108,863
        // bytes, one short of 64 MiB.
        if (payload.size() > kMaxDataUrlPayload) return fail("the generated image is too large to use");
        auto bytes = decode_base64(payload);
        if (!bytes) return fail(fmt::format("failed to decode image data: {}", bytes.error()));
        return std::move(*bytes);
    }
    // Any other answer is the address of the picture; only web addresses are
    // fetched, within the HTTP layer's 64 MiB.
    if (!http::is_web_address(answer))
        return fail("download failed: the image service named a picture address that is not a web address");
    return http::download_bytes(answer, std::move(cancelled));
}

Result<VisualAsset> save_generated_image(std::string_view project_id, std::string_view media_id,
                                         std::string_view provider, const std::string& answer,
                                         const StoreCancel& cancel) {
    std::string bytes = LUM_TRY(answer_bytes(answer, cancel.cancelled));
    std::string_view type = LUM_TRY(check_picture(bytes));
    VisualFilePath target = LUM_TRY(visual_file_path(project_id, media_id, type));
    {
        // Taken only now, so that a slow download or decode does not hold up other work on the
        // item.
        auto guard = lock_scene_visuals(project_id, target.prefix);
        // Asked under the lock and right before the write: a cancelled call leaves the item's
        // files as they were.
        if (!cancel.committed()) return fail("cancelled");
        auto written = platform::replace_file(target.file, bytes);
        if (!written) return fail(fmt::format("failed to save visual: {}", written.error().code.message()));
        // Has to follow a successful write: after a failed one the return above leaves the older
        // files in place.
        prune_scene_visuals(target.folder, target.prefix, target.file, {});
    }
    VisualAsset asset;
    asset.kind = "image";
    asset.source = std::string(provider);
    asset.path = path_text(target.file);
    return asset;
}

}  // namespace lumarro::images
