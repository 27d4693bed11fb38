/*
 * Reads UTF-8 text by code point to find where its white space ends, how long it is and which way
 * it runs. Trimming walks the bytes and decodes one candidate at a time, while the count and the
 * direction test decode the whole text. The trimmed results are views into the caller's bytes, so
 * those bytes must outlive them.
 */
#include "ass/text.hpp"

#include <unicode/uchar.h>

namespace lumarro::text {

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xC3 starts with the bits 110, so 2
        // bytes. A stray continuation byte such as 0x80 matches no case and gets 0.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t >> 6) != 2) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Step past the lead byte alone, so that valid characters after a broken sequence
            // survive: E2 41 42 reads as U+FFFD, A, B.
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

namespace {

// Length in bytes of the white-space code point that starts at i, or 0.
size_t white_at(std::string_view s, size_t i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return (b == ' ' || (b >= 0x09 && b <= 0x0D)) ? 1 : 0;
    size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    auto cps = decode_utf8(s.substr(i, len));
    return cps.size() == 1 && u_isUWhiteSpace(static_cast<UChar32>(cps[0])) ? len : 0;
}

// Start of the code point that ends just before position `end`.
size_t previous_start(std::string_view s, size_t end) {
    // Needs end > 0. Steps back over at most three continuation bytes, the longest tail a code
    // point has.
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) >> 6) == 2 && end - i < 4) --i;
    return i;
}

}  // namespace

std::string_view trim_end(std::string_view s) {
    size_t end = s.size();
    while (end > 0) {
        size_t start = previous_start(s, end);
        // The white space must fill the whole stretch: a space followed by a stray 0x80 measures 1
        // against 2 and ends the trim.
        if (white_at(s, start) != end - start) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        size_t n = white_at(s, i);
        if (n == 0) break;
        i += n;
    }
    return trim_end(s.substr(i));
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

size_t char_count(std::string_view s) { return decode_utf8(s).size(); }

namespace {

bool in_rtl_block(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

bool text_is_rtl(std::string_view s) {
    size_t rtl = 0, ltr = 0;
    for (char32_t c : decode_utf8(s)) {
        // Tested first, because Hebrew and Arabic letters are alphabetic too and would otherwise
        // count as left-to-right.
        if (in_rtl_block(c)) {
            ++rtl;
        } else if ((c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) ||
                   (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))) {
            ++ltr;
        }
    }
    // A tie reads as left-to-right, and so does a text in which neither count rises.
    return rtl > ltr;
}

std::string single_line(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool in_break = false;
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            if (!in_break) out.push_back(' ');
            in_break = true;
            continue;
        }
        in_break = false;
        out.push_back(c);
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace lumarro::text
