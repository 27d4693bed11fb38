/*
 * Works on UTF-8 bytes, with a short route for plain ASCII and ICU for the rest. The functions
 * share no state. Malformed bytes raise no error: they are decoded to a replacement character or
 * stepped over by the length their first byte suggests.
 */
#include "direction/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumarro::direction {

std::string lower(std::string_view text) {
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // Below 0x80 only A to Z have a lower case, so pure ASCII skips the trip to UTF-16 and back.
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result the same on every machine; under a Turkish one "I" would
    // become a dotless i.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::vector<CodePoint> code_points(std::string_view text) {
    std::vector<CodePoint> out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t len = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < len) {
        int32_t start = i;
        UChar32 c;
        // Moves i past the whole sequence and gives a negative c for a malformed one, so i - start
        // is the byte size either way: 2 for "é".
        U8_NEXT(bytes, i, len, c);
        if (c < 0) c = 0xFFFD;
        out.push_back({static_cast<char32_t>(c), static_cast<size_t>(start), static_cast<size_t>(i - start)});
    }
    return out;
}

std::string first_chars(std::string_view text, size_t n) {
    size_t count = 0, i = 0;
    while (i < text.size() && count < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // A stray continuation byte (0x80 to 0xBF) counts as one character; the min below keeps a
        // sequence cut off at the end from passing the text's end.
        size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        i = std::min(text.size(), i + len);
        ++count;
    }
    return std::string(text.substr(0, i));
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool is_alphanumeric(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    auto u = static_cast<UChar32>(c);
    // The numeric type adds what is no letter, such as "½" or the digits of other scripts.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<double> parse_decimal(std::string_view text) {
    std::string_view t = text;
    // from_chars takes a leading minus but no plus, so one plus is dropped by hand; a second sign
    // is refused, or "+-3" would read as -3.
    if (t.starts_with('+')) {
        t.remove_prefix(1);
        if (t.starts_with('-') || t.starts_with('+')) return std::nullopt;
    }
    if (t.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // The whole text must be used up: "12 kg" stops at the space and is refused.
    if (end != t.data() + t.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the reading rounds to infinity or zero.
        bool negative = t.starts_with('-');
        // The exponent's sign tells the two cases apart: "1e999" gives infinity, "-1e-999" gives
        // -0.0.
        size_t e = t.find_first_of("eE");
        bool tiny = e != std::string_view::npos && t.substr(e + 1).starts_with('-');
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace lumarro::direction
