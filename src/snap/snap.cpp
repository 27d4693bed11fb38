/*
 * Gives written words the times of heard words. The narration is first split into words with a
 * normalised form and a weight; the main function then walks narration and transcript with two
 * cursors, comparing normalised forms and leaving a slot empty where nothing matches. A second
 * pass fills the empty slots from the times around them, and a last pass removes overlaps. The
 * passes must run in this order, because the last one reads every slot as filled.
 */
#include "snap/snap.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace lumarro::snap {

namespace {

constexpr size_t kMaxJoined = 4;
constexpr size_t kLookAhead = 4;
constexpr uint64_t kShortestMs = 40;
constexpr uint64_t kAssumedWordMs = 350;

using Span = std::pair<uint64_t, uint64_t>;

// Calls f(code point) for every character of UTF-8 text (invalid bytes as U+FFFD).
template <class F>
void for_each_char(std::string_view s, F&& f) {
    // ICU's macro indexes with a signed 32-bit integer, so the text must stay below 2^31 bytes.
    int32_t i = 0;
    const auto len = static_cast<int32_t>(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    while (i < len) {
        UChar32 c;
        U8_NEXT(bytes, i, len, c);
        f(c < 0 ? 0xFFFD : c);
    }
}

// Goes through UTF-16 because ICU lowers strings in that form, where one character may become
// several. A character that fails to convert adds nothing.
void append_lower(std::string& out, UChar32 c) {
    UChar src[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, c);
    UChar dst[16];
    UErrorCode status = U_ZERO_ERROR;
    int32_t got = u_strToLower(dst, 16, src, n, "", &status);
    if (U_FAILURE(status)) return;
    char utf8[64];
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &written, dst, got, &status);
    if (U_SUCCESS(status)) out.append(utf8, static_cast<size_t>(written));
}

bool is_numeric(UChar32 c) {
    auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

uint64_t char_count(std::string_view s) {
    uint64_t n = 0;
    for_each_char(s, [&](UChar32) { ++n; });
    return n;
}

// Times are unsigned, so a plain subtraction of a later time from an earlier one would wrap to a
// huge number.
uint64_t sub_or_zero(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

std::string normalize_word(std::string_view text) {
    std::string out;
    for_each_char(text, [&](UChar32 c) {
        if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || is_numeric(c)) append_lower(out, c);
    });
    return out;
}

std::vector<NarrationWord> narration_words(std::string_view narration) {
    std::vector<NarrationWord> out;
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        NarrationWord w;
        // A word of punctuation alone, such as a dash, gets an empty norm but still weighs 1 and
        // stays in the list, so the result keeps one span per written word. The norm and weight
        // are taken before the text is moved away.
        w.norm = normalize_word(current);
        w.weight = std::max<uint64_t>(char_count(w.norm), 1);
        w.text = std::move(current);
        out.push_back(std::move(w));
        current.clear();
    };
    for_each_char(narration, [&](UChar32 c) {
        if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            flush();
            return;
        }
        char buf[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buf, n, c);
        current.append(buf, static_cast<size_t>(n));
    });
    flush();
    return out;
}

std::vector<Span> snap_words(const std::vector<NarrationWord>& N, const std::vector<render::WordTiming>& T_words) {
    const size_t n = N.size(), m = T_words.size();
    std::vector<std::string> tnorm;
    tnorm.reserve(m);
    for (const auto& t : T_words) tnorm.push_back(normalize_word(t.word));
    auto T = [&](size_t j) -> const render::WordTiming& { return T_words[j]; };
    std::vector<std::optional<Span>> timing(n);

    // Each turn advances at least one cursor, so the walk ends. The cases run from strictest to
    // loosest, and the first that fits wins.
    size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (N[i].norm.empty()) {
            ++i;
            continue;
        }
        if (N[i].norm == tnorm[j]) {
            timing[i] = Span{T(j).start_ms, T(j).end_ms};
            ++i, ++j;
            continue;
        }
        // Several narration words heard as one.
        std::optional<size_t> joined_to;
        {
            std::string joined;
            // Tries up to four words: "every" and "day" add up to a heard "everyday". Once the
            // joined text is longer than the heard word, adding more cannot make it match.
            for (size_t k = i; k < std::min(n, i + kMaxJoined); ++k) {
                joined += N[k].norm;
                if (joined.size() == tnorm[j].size() && joined == tnorm[j]) {
                    joined_to = k + 1;
                    break;
                }
                if (joined.size() > tnorm[j].size()) break;
            }
        }
        if (joined_to) {
            const uint64_t t_start = T(j).start_ms, t_end = T(j).end_ms;
            const uint64_t span = std::max(sub_or_zero(t_end, t_start), kShortestMs);
            uint64_t total = 0;
            for (size_t w = i; w < *joined_to; ++w) total += N[w].weight;
            if (total == 0) total = 1;
            uint64_t start = t_start;
            for (size_t w = i; w < *joined_to; ++w) {
                // The heard time is divided by weight: 1000 to 1400 ms over weights 5 and 3 gives
                // 1000 to 1250 and 1250 to 1400. Where the heard end cuts a word short, it still
                // gets its share, held between 1 and 40 ms.
                uint64_t share = span * N[w].weight / total;
                uint64_t end = std::max(start + std::min(std::max<uint64_t>(share, 1), kShortestMs),
                                        std::min(start + share, t_end));
                timing[w] = Span{start, end};
                start = end;
            }
            i = *joined_to;
            ++j;
            continue;
        }
        // One narration word heard as several.
        std::optional<size_t> split_to;
        {
            std::string joined;
            for (size_t q = j; q < std::min(m, j + kMaxJoined); ++q) {
                joined += tnorm[q];
                if (joined.size() == N[i].norm.size() && joined == N[i].norm) {
                    split_to = q;
                    break;
                }
                if (joined.size() > N[i].norm.size()) break;
            }
        }
        if (split_to) {
            // A written "cannot" heard as "can" and "not" runs from the start of the first to the
            // end of the last.
            timing[i] = Span{T(j).start_ms, T(*split_to).end_ms};
            ++i;
            j = *split_to + 1;
            continue;
        }
        // Words the service added.
        bool found = false;
        for (size_t k = j + 1; k <= j + kLookAhead && k < m; ++k) {
            if (tnorm[k] == N[i].norm) {
                // The heard words passed over, up to three before the last place looked at, are
                // dropped and lend their time to no one here.
                timing[i] = Span{T(k).start_ms, T(k).end_ms};
                ++i;
                j = k + 1;
                found = true;
                break;
            }
        }
        if (found) continue;
        // Words the service missed.
        for (size_t a = i + 1; a <= i + kLookAhead && a < n; ++a) {
            if (N[a].norm == tnorm[j]) {
                // Only the narration cursor moves; the words passed over keep empty slots, and the
                // equal pair is handled on the next turn.
                i = a;
                found = true;
                break;
            }
        }
        if (found) continue;
        // Nothing fits, so the two words are taken as a mishearing of each other and the narration
        // word waits for the gap pass.
        ++i, ++j;
    }

    // Unmatched runs share the time between their neighbours by length.
    uint64_t timeline = m ? T(m - 1).end_ms : 0;
    for (const auto& t : timing)
        if (t) timeline = std::max(timeline, t->second);
    // Leaves room for unmatched words at the end: ten words against a transcript ending at 2000 ms
    // get a timeline of 3500 ms. With no transcript, this alone sets the timing.
    timeline = std::max<uint64_t>(timeline, kAssumedWordMs * n);
    for (size_t l = 0; l < n;) {
        if (timing[l]) {
            ++l;
            continue;
        }
        size_t r = l;
        while (r < n && !timing[r]) ++r;
        // The left neighbour is already filled, since runs are handled from left to right.
        // Neighbours may touch or overlap, so the gap is widened to at least 40 ms, which also
        // keeps the subtraction below from wrapping.
        const uint64_t x = l == 0 ? 0 : timing[l - 1]->second;
        const uint64_t next = r == n ? timeline : timing[r]->first;
        const uint64_t gap_end = std::max(next, x + kShortestMs);
        const uint64_t gap = gap_end - x;
        uint64_t total = 0;
        for (size_t w = l; w < r; ++w) total += N[w].weight;
        if (total == 0) total = 1;
        uint64_t start = x;
        for (size_t w = l; w < r; ++w) {
            // A gap from 1000 to 1600 ms over weights 2 and 4 gives 200 and 400 ms. In a crowded
            // gap the 40 ms minimum wins over the gap's end, and the run may spill past it.
            uint64_t share = std::max(N[w].weight * gap / total, kShortestMs);
            uint64_t end = std::min(start + share, std::max(gap_end, start + kShortestMs));
            timing[w] = Span{start, end};
            start = end;
        }
        l = r;
    }

    // Monotonic, every word at least the shortest length.
    std::vector<Span> out;
    out.reserve(n);
    uint64_t previous = 0;
    for (const auto& t : timing) {
        // Spans 0 to 100 and 80 to 110 become 0 to 100 and 100 to 140. A delay is passed on only
        // until a later word starts after it.
        uint64_t start = std::max(t->first, previous);
        uint64_t end = std::max(t->second, start + kShortestMs);
        out.emplace_back(start, end);
        previous = end;
    }
    return out;
}

}  // namespace lumarro::snap
