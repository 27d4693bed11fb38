/*
 * Splits a text into words by Unicode character properties, lower-cases them and lets through
 * those that are neither listed nor too short. The reader's only state is the unread rest of the
 * text, which each pass shortens, so a call goes on where the last one ended. Lower-casing has to
 * come before the filters because both word lists are in lower case.
 */
#include "providers/stock/keywords.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <array>

namespace lumarro::stock {

namespace {

constexpr std::array<std::string_view, 30> kStopWords = {
    "the",   "and",  "for",   "with",  "that",   "this", "from", "into", "its",  "their",
    "about", "over", "under", "while", "during", "your", "you",  "our",  "are",  "was",
    "were",  "have", "has",   "been",  "some",   "when", "then", "than", "they", "them"};

constexpr std::array<std::string_view, 11> kStockWords = {"footage", "stock", "broll", "b-roll",  "clip",    "clips",
                                                          "video",   "shot",  "scene", "archive", "archival"};

// The hyphen counts as part of a word so that "b-roll" stays whole and can match its entry in the
// list.
bool word_char(UChar32 c) {
    if (c == '-') return true;
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string lower(std::string_view word) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    // The root locale keeps the result the same on each machine; under Turkish rules "THIS" would
    // get a dotless i and miss the stop word.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool listed(std::string_view word) {
    return std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end() ||
           std::find(kStockWords.begin(), kStockWords.end(), word) != kStockWords.end();
}

// Counts bytes, not characters. Short words are dropped unless they are all digits: "ox" and "4k"
// go, "4" and "90" stay.
bool too_short(std::string_view word) {
    if (word.size() >= 3) return false;
    return std::any_of(word.begin(), word.end(), [](char c) { return c < '0' || c > '9'; });
}

}  // namespace

std::optional<std::string> QueryKeywords::next() {
    while (!rest_.empty()) {
        // Cut the next word at the first character that is neither alphanumeric nor "-".
        const auto* bytes = reinterpret_cast<const uint8_t*>(rest_.data());
        // ICU's macros index with 32-bit integers, so one pass looks at no more than that many
        // bytes.
        int32_t len = static_cast<int32_t>(std::min<size_t>(rest_.size(), INT32_MAX));
        int32_t i = 0, end = 0;
        bool in_word = true;
        while (i < len) {
            int32_t start = i;
            UChar32 c;
            U8_NEXT(bytes, i, len, c);
            // U8_NEXT gives a negative value for malformed UTF-8, which ends a word like any
            // separator. `i` is already past that character and `start` still at it: for "Red fox"
            // the word ends at 3 and the rest begins at 4.
            if (c < 0 || !word_char(c)) {
                end = start;
                in_word = false;
                break;
            }
        }
        if (in_word) end = i;
        std::string_view raw = rest_.substr(0, static_cast<size_t>(end));
        rest_.remove_prefix(static_cast<size_t>(i));
        // Two separators in a row give an empty word. The loop still ends, as each pass removes at
        // least one byte.
        if (raw.empty()) continue;
        std::string word = lower(raw);
        if (word.empty() || listed(word) || too_short(word)) continue;
        return word;
    }
    return std::nullopt;
}

std::vector<std::string> query_keywords(std::string_view text) {
    std::vector<std::string> out;
    QueryKeywords reader(text);
    while (auto w = reader.next()) out.push_back(std::move(*w));
    return out;
}

std::optional<std::string> json_name_text(const json::Value& value) {
    if (!value.is_object()) return std::nullopt;
    const json::Value* name = value.find("name");
    if (!name || !name->is_string()) return std::nullopt;
    return name->as_string();
}

}  // namespace lumarro::stock
