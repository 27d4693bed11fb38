/*
 * Decides whether an editor note such as "map: Paris to Rome" is borne out by the narration, and
 * either rewrites it in a set form or drops it. match_editor_note splits the note at its first
 * colon and passes the rest to the matcher of its kind, if the palette has the footage type that
 * kind needs. The matchers compare words rather than raw text: text_words lowercases and removes
 * punctuation on both sides, and spoken_numbers reads numbers from those words, so "12" and
 * "twelve" compare equal. Nothing is kept between calls.
 */
#include "direction/editor_notes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/utf8.hpp"
#include "direction/template_text.hpp"
#include "direction/text.hpp"
#include "direction/vocabulary.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

namespace {

struct NumberWord {
    std::string_view word;
    double value;
};

// Holds the teens as well as the units, so callers test the value: at most 9 may follow a tens
// word, and 10 or more may open a year said in words.
constexpr std::array<NumberWord, 19> kOnes = {{
    {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},      {"five", 5},
    {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},      {"ten", 10},
    {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15},
    {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
}};
constexpr std::array<NumberWord, 8> kTens = {{
    {"twenty", 20},
    {"thirty", 30},
    {"forty", 40},
    {"fifty", 50},
    {"sixty", 60},
    {"seventy", 70},
    {"eighty", 80},
    {"ninety", 90},
}};
constexpr std::array<NumberWord, 4> kScales = {{
    {"hundred", 100},
    {"thousand", 1000},
    {"million", 1000000},
    {"billion", 1000000000},
}};
constexpr std::array<std::string_view, 12> kMonths = {"january",   "february", "march",    "april",
                                                      "may",       "june",     "july",     "august",
                                                      "september", "october",  "november", "december"};

template <size_t N>
std::optional<double> value_of(const std::array<NumberWord, N>& table, std::string_view word) {
    for (const auto& entry : table)
        if (entry.word == word) return entry.value;
    return std::nullopt;
}

bool is_month(std::string_view word) { return listed(kMonths, word); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// ASCII letters are lowered in place; other characters go through lower() as UTF-8, which may need
// more than one byte.
void append_lower(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        return;
    }
    std::string one;
    append_utf8(one, c);
    out += lower(one);
}

// The value of a numeral from its digits and full stops, trailing stops cut.
std::optional<double> numeral_value(std::string_view word) {
    // Commas, percent signs and letters fall away here: "1,500" is read as 1500 and "45%" as 45.
    std::string digits;
    for (char c : word)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    while (!digits.empty() && digits.back() == '.') digits.pop_back();
    auto v = parse_decimal(digits);
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

// " a b c " for a word list.
std::string padded(const std::vector<std::string>& words) { return " " + join(words, " ") + " "; }

// The spaces around both sides make the search match whole words, so "art" is not found in
// "start". A phrase without words is refused first, since it has nothing to look for.
bool said_in(std::string_view phrase, const std::string& padded_text) {
    auto words = text_words(phrase);
    if (words.empty()) return false;
    return padded_text.find(padded(words)) != std::string::npos;
}

constexpr std::array<char32_t, 5> kClosing = {U'"', U'\'', U')', U'\u201D', U'\u2019'};
constexpr std::array<char32_t, 8> kClauseEnd = {U'.', U',', U';', U':', U'!', U'?', U'\u2014', U'-'};

// The phrase's words are one run of whole pieces of the narration that ends
// it or ends at a clause mark.
bool ends_clause(std::string_view phrase, std::string_view narration) {
    struct Piece {
        std::string text;
        char32_t end;
    };
    std::vector<Piece> pieces;
    for (const auto& raw : providers::split_words(narration)) {
        auto cps = code_points(raw);
        // Closing quotes and brackets are passed over to reach the mark beneath them, so a piece
        // ending in a full stop and a quote counts as ending in the full stop.
        size_t n = cps.size();
        while (n > 0 && std::find(kClosing.begin(), kClosing.end(), cps[n - 1].c) != kClosing.end()) --n;
        char32_t end = n > 0 ? cps[n - 1].c : U' ';
        auto words = text_words(raw);
        if (words.empty()) continue;
        pieces.push_back({join(words, " "), end});
    }
    auto want = text_words(phrase);
    if (want.empty() || want.size() > pieces.size()) return false;
    // Tries every starting place, because the phrase may occur first in the middle of a clause and
    // later at the end of one.
    for (size_t start = 0; start + want.size() <= pieces.size(); ++start) {
        bool same = true;
        for (size_t k = 0; k < want.size() && same; ++k) same = pieces[start + k].text == want[k];
        if (!same) continue;
        size_t last = start + want.size() - 1;
        if (last + 1 == pieces.size()) return true;
        if (std::find(kClauseEnd.begin(), kClauseEnd.end(), pieces[last].end) != kClauseEnd.end()) return true;
    }
    return false;
}

// Splits at every occurrence of the separator.
std::vector<std::string> split_at(std::string_view text, std::string_view separator) {
    // Always gives one more part than there are separators, empty parts included; match_map drops
    // the empty ones. The separator must not be empty, or the search would never move forward.
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t hit = text.find(separator, at);
        if (hit == std::string_view::npos) break;
        out.emplace_back(text.substr(at, hit - at));
        at = hit + separator.size();
    }
    out.emplace_back(text.substr(at));
    return out;
}

// Cuts the text into places and keeps those that are said. In a route the first place may come
// from the text before, since a journey often starts where the last scene was. With "Rome" in the
// narration and "Paris" before it, "Paris to Rome" is kept whole; if Paris was not said before
// either, the result is "map: Rome". At least one place must be in the narration itself.
std::optional<std::string> match_map(std::string_view what, std::string_view narration, std::string_view before) {
    const bool route = what.find(" to ") != std::string_view::npos;
    std::vector<std::string> places;
    std::string pieces(what);
    for (char& c : pieces)
        if (c == '&' || c == ';') c = ',';
    for (const auto& piece : split_at(pieces, ","))
        for (const auto& leg : split_at(piece, " to "))
            for (const auto& part : split_at(leg, " and ")) {
                std::string_view t = trim_unicode(part);
                if (!t.empty()) places.emplace_back(t);
            }
    const std::string said = padded(text_words(narration));
    const std::string said_before = padded(text_words(before));
    std::vector<std::string> kept;
    bool in_narration = false;
    for (size_t i = 0; i < places.size(); ++i) {
        bool here = said_in(places[i], said);
        bool earlier = route && i == 0 && said_in(places[i], said_before);
        if (here) in_narration = true;
        if (here || earlier) kept.push_back(places[i]);
    }
    if (!in_narration) return std::nullopt;
    // Joined with " to " only if two or more places of a route are left; otherwise the result is a
    // plain list.
    return fill("map: {}", {join(kept, route && kept.size() >= 2 ? " to " : ", ")});
}

// A card must quote 2 to 10 words of the narration and stop where a clause or the narration stops,
// so it does not break off in mid-sentence.
std::optional<std::string> match_card(std::string_view what, std::string_view narration,
                                      const std::vector<std::string>& palette) {
    size_t words = providers::split_words(what).size();
    if (words < 2 || words > 10) return std::nullopt;
    if (!said_in(what, padded(text_words(narration))) || !ends_clause(what, narration)) return std::nullopt;
    auto numbers = spoken_numbers(what);
    // A quote with a number becomes a chart of its first number, or nothing if the palette has no
    // chart: "lost 40%" gives "chart: 40%". Years written in digits are not counted by
    // spoken_numbers, so "the winter of 1962" stays a card.
    if (!numbers.empty()) {
        if (palette_has(palette, "chart")) return fill("chart: {}", {numbers.front().text});
        return std::nullopt;
    }
    return fill("card: \"{}\"", {what});
}

// One number of the note has to equal one in the narration, by value and not by spelling: "12
// ships" matches "twelve ships". Values below 3 are passed over and cannot justify a chart.
std::optional<std::string> match_chart(std::string_view what, std::string_view narration) {
    auto said = spoken_numbers(narration);
    for (const auto& n : spoken_numbers(what)) {
        if (n.value < 3) continue;
        for (const auto& s : said)
            if (s.value == n.value) return fill("chart: {}", {what});
    }
    return std::nullopt;
}

// Counts the moments named in the narration and needs two. A moment is a whole four-digit year
// from 1000 to 2099, or a month name. "May" is not counted because it is also a common verb.
std::optional<std::string> match_timeline(std::string_view what, std::string_view narration) {
    auto words = text_words(narration);
    size_t moments = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& w = words[i];
        if (w.size() == 4) {
            auto v = parse_decimal(w);
            if (v && std::isfinite(*v) && *v == std::floor(*v) && *v >= 1000 && *v < 2100) {
                ++moments;
                continue;
            }
        }
        if (is_month(w) && w != "may") {
            ++moments;
            // Takes the day and year along with the month, so that "June 6, 1944" is one moment
            // and not two. "June 6, 1944 to May 1945" gives two: the June date and 1945.
            while (i + 1 < words.size() && !words[i + 1].empty() &&
                   std::all_of(words[i + 1].begin(), words[i + 1].end(), [](char c) { return c >= '0' && c <= '9'; }))
                ++i;
        }
    }
    if (moments < 2) return std::nullopt;
    return fill("timeline: {}", {what});
}

}  // namespace

// Words are runs of letters, digits and percent signs, in lower case. A comma, full stop or colon
// belongs to a word only between two digits, so "1,200", "3.5%" and "10:30" stay whole, while the
// comma in "June 6, 1944" separates. No empty word is returned, which lets spoken_numbers read
// w[0] unchecked.
std::vector<std::string> text_words(std::string_view text) {
    std::vector<std::string> words;
    auto cps = code_points(text);
    std::string current;
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i].c;
        bool belongs = is_alphanumeric(c) || c == '%';
        if (!belongs && (c == ',' || c == '.' || c == ':') && i > 0 && i + 1 < cps.size())
            belongs = is_ascii_digit(cps[i - 1].c) && is_ascii_digit(cps[i + 1].c);
        if (belongs) {
            append_lower(current, c);
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            // The string was just moved from, so its content is unspecified until it is cleared.
            current.clear();
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// A note without a colon is returned whole, trimmed, because the search then gives npos and substr
// takes everything.
std::string note_kind(std::string_view note) { return std::string(trim_unicode(note.substr(0, note.find(':')))); }

// Walks the words once and returns each quantity with its words and its value, leaving out what
// reads as a time, a date or a year. "2.5 million" gives 2500000 and "forty five" gives 45.
std::vector<SpokenNumber> spoken_numbers(std::string_view text) {
    const auto words = text_words(text);
    std::vector<SpokenNumber> out;
    const size_t n = words.size();
    size_t i = 0;
    while (i < n) {
        const std::string& w = words[i];
        const bool after_month = i > 0 && is_month(words[i - 1]);
        // A colon inside a word stands between digits, as in "10:30", so the word is not a
        // quantity.
        if (w.find(':') != std::string::npos) {
            ++i;
            continue;
        }
        if (w[0] >= '0' && w[0] <= '9') {
            auto v = numeral_value(w);
            std::string said = w;
            size_t next = i + 1;
            bool scaled = false;
            if (next < n) {
                // One scale word after the digits multiplies the value and joins the text, so it
                // is not read again on the next round.
                if (auto scale = value_of(kScales, words[next])) {
                    if (v) *v *= *scale;
                    said = w + " " + words[next];
                    scaled = true;
                    ++next;
                }
            }
            bool keep = v.has_value() && std::isfinite(*v);
            // Whole values from 1000 to 2099 are taken as years. The next two tests drop days of
            // the month on either side of its name: the 6 in "June 6" and in "6 June". A scaled
            // number before a month is kept.
            if (keep && *v >= 1000 && *v < 2100 && *v == std::floor(*v)) keep = false;
            if (keep && after_month && *v <= 31) keep = false;
            if (keep && !scaled && next < n && is_month(words[next])) keep = false;
            if (keep) out.push_back({std::move(said), *v});
            i = next;
            continue;
        }
        auto ones = value_of(kOnes, w);
        auto tens = value_of(kTens, w);
        // A year said in words, such as "nineteen forty five", is skipped as a whole. A ten or
        // teen followed by a tens word marks it, and a unit after that is skipped too, so the
        // "five" is not reported by itself.
        if (ones && *ones >= 10 && i + 1 < n && value_of(kTens, words[i + 1])) {
            i += 2;
            if (i < n) {
                auto third = value_of(kOnes, words[i]);
                if (third && *third <= 9) ++i;
            }
            continue;
        }
        if (!ones && !tens) {
            ++i;
            continue;
        }
        double value = ones ? *ones : *tens;
        std::vector<std::string> said{w};
        size_t next = i + 1;
        // Joins a tens word with a unit: "forty" and "five" make 45. "Forty twelve" is not joined,
        // because the second value is above 9.
        if (tens && next < n) {
            auto unit = value_of(kOnes, words[next]);
            if (unit && *unit <= 9) {
                value += *unit;
                said.push_back(words[next]);
                ++next;
            }
        }
        // Scale words multiply one after another: "two hundred thousand" is 2 x 100 x 1000 =
        // 200000.
        while (next < n) {
            auto scale = value_of(kScales, words[next]);
            if (!scale) break;
            value *= *scale;
            said.push_back(words[next]);
            ++next;
        }
        // A lone "one" is mostly a pronoun and is dropped, while "one million" is kept because it
        // has two words.
        bool keep = !(said.size() == 1 && w == "one");
        if (keep && after_month && value <= 31) keep = false;
        if (keep) out.push_back({join(said, " "), value});
        i = next;
    }
    return out;
}

// Gives nothing for a missing note, a note without a colon, an unknown kind or a kind the palette
// cannot show. Later colons stay in the text, since the split is at the first. `before` is used
// for maps alone.
std::optional<std::string> match_editor_note(const std::optional<std::string>& note, std::string_view narration,
                                             std::string_view before, const std::vector<std::string>& palette) {
    if (!note) return std::nullopt;
    size_t colon = note->find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string_view kind = trim_unicode(std::string_view(*note).substr(0, colon));
    std::string_view what = trim_unicode(std::string_view(*note).substr(colon + 1));
    while (what.starts_with('"')) what.remove_prefix(1);
    while (what.ends_with('"')) what.remove_suffix(1);

    if (kind == "map" && palette_has(palette, "map")) return match_map(what, narration, before);
    // The kind and the footage type differ here: a card is shown as a motion graphic. Quotes
    // around the text were removed above because match_card adds its own pair.
    if (kind == "card" && palette_has(palette, "motion-graphic")) return match_card(what, narration, palette);
    if (kind == "chart" && palette_has(palette, "chart")) return match_chart(what, narration);
    if (kind == "timeline" && palette_has(palette, "timeline")) return match_timeline(what, narration);
    return std::nullopt;
}

}  // namespace lumarro::direction
