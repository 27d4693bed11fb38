/*
 * Validates, repairs, measures and cuts UTF-8 text. One strict decoder drives validation, lossy
 * conversion, trimming and splitting: each steps through the bytes by the length of a decoded
 * character or, on bad input, of the invalid prefix, so the scan moves forward by at least one
 * byte each time. Counting and prefix cutting only look at continuation bytes and do not validate.
 */
#include "core/utf8.hpp"

#include <cstdint>
#include <optional>

namespace lumarro {

namespace {

// Decodes one scalar value at the front of s; answers it with its length, or
// nothing when the sequence is invalid (overlong, surrogate, out of range or
// cut short). `bad` then receives the length of the maximal invalid prefix, so
// that one replacement character stands for it.
std::optional<std::pair<char32_t, size_t>> decode(std::string_view s, size_t& bad) {
    // Reads the first byte without a check, so s must not be empty; the loops below call this only
    // while bytes remain.
    auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t c = b(0);
    bad = 1;
    if (c < 0x80) return std::pair<char32_t, size_t>{c, 1};
    size_t len;
    char32_t cp;
    // Bounds for the second byte only. They are narrowed after some lead bytes: E0 80 would be
    // overlong, ED A0 would start a surrogate, and F4 90 would pass U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5 and above, and stray continuation bytes cannot start a character, so one byte
        // is reported as bad.
        return std::nullopt;
    }
    for (size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return std::nullopt;
        uint8_t x = b(i);
        uint8_t l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        if (x < l || x > h) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (x & 0x3F);
        // Counts the bytes accepted so far, so E2 82 at the end of the text is one bad prefix of
        // length 2.
        bad = i + 1;
    }
    return std::pair<char32_t, size_t>{cp, len};
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// Picks the shortest form by range, so U+20AC becomes E2 82 AC. The value is not checked; the
// caller must pass a valid scalar value.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_utf8(std::string_view bytes) {
    size_t bad;
    for (size_t i = 0; i < bytes.size();) {
        auto d = decode(bytes.substr(i), bad);
        if (!d) return false;
        i += d->second;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t bad;
    for (size_t i = 0; i < bytes.size();) {
        auto d = decode(bytes.substr(i), bad);
        if (d) {
            out.append(bytes.substr(i, d->second));
            i += d->second;
        } else {
            // These three bytes are U+FFFD, which stands for the whole invalid prefix.
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}

std::string path_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

// Counts the bytes that are not continuation bytes, which equals the number of characters only in
// well-formed text.
size_t utf8_char_count(std::string_view text) {
    size_t chars = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++chars;
    return chars;
}

// The pieces are views into the text, which must outlive them. Here npos in start means that no
// piece is open.
std::vector<std::string_view> split_unicode_white(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = std::string_view::npos, bad;
    for (size_t i = 0; i < text.size();) {
        auto d = decode(text.substr(i), bad);
        // Invalid bytes count as non-space, so they stay part of a piece.
        size_t len = d ? d->second : bad;
        bool space = d && is_space(d->first);
        if (space && start != std::string_view::npos) {
            pieces.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = i;
        }
        i += len;
    }
    if (start != std::string_view::npos) pieces.push_back(text.substr(start));
    return pieces;
}

std::string_view trim_unicode(std::string_view text) {
    // Scan scalar values from the front, remembering where the last
    // non-space one ended.
    size_t first = text.size(), end = 0, bad;
    for (size_t i = 0; i < text.size();) {
        auto d = decode(text.substr(i), bad);
        size_t len = d ? d->second : bad;
        if (!d || !is_space(d->first)) {
            if (first == text.size()) first = i;
            end = i + len;
        }
        i += len;
    }
    if (first == text.size()) return {};
    return text.substr(first, end - first);
}

std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // The byte at this index is the first one left out. For "a" followed by the three bytes of
    // U+20AC and a limit of 3, it steps back from 3 to 1 and keeps only "a".
    size_t end = max_bytes;
    // Step back over continuation bytes to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace lumarro
