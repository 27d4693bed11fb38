/*
 * Checks and repairs UTF-8 with one shared scanner, sequence_at, whose sign tells good from bad
 * and whose size tells how far to step. The lossy decoder copies or replaces that many bytes,
 * while is_utf8 stops at the first negative answer.
 */
#include "app/utf8_text.hpp"

namespace lumarro {

namespace {

// Length of the well-formed sequence at s[i], or the length of its maximal
// ill-formed subpart as a negative number (at least one byte).
long sequence_at(std::string_view s, size_t i) {
    auto b = [&](size_t k) -> unsigned { return static_cast<unsigned char>(s[k]); };
    unsigned b0 = b(i);
    if (b0 < 0x80) return 1;
    size_t need;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // The narrowed second-byte bounds reject overlong forms (after E0 and F0), surrogates
        // (after ED) and values above U+10FFFF (after F4).
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return -static_cast<long>(k);
        unsigned c = b(i + k);
        bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        // The offending byte is not counted, so it is read afresh: for E2 82 41 the answer is -2,
        // which gives one U+FFFD and then "A".
        if (!ok) return -static_cast<long>(k);
    }
    return static_cast<long>(need + 1);
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        long n = sequence_at(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            i += static_cast<size_t>(-n);
        }
    }
    return out;
}

bool is_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        long n = sequence_at(bytes, i);
        if (n < 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

std::string path_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

}  // namespace lumarro
