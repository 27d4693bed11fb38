/*
 * Turns the timed words of a list of scenes into SubRip text. The words are laid on one common
 * clock, cut into cues by length, time and punctuation, and then regrouped so that fewer cues hold
 * a single word; only after that are line breaks and display times worked out. Cues are index
 * ranges into the word list, so that list must stay unchanged once cutting has begun. Counting
 * works separately, on finished text.
 */
#include "subtitles/srt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "ass/captions.hpp"
#include "ass/text.hpp"

namespace lumarro::subtitles {

namespace {

struct Word {
    std::string text;
    size_t chars = 0;
    uint64_t start = 0;
    uint64_t end = 0;
};

// Both ends are inclusive, so a cue holds at least one word. Neighbouring cues cover the word list
// without gaps or overlaps, and regrouping must keep it so.
struct Cue {
    size_t first = 0;
    size_t last = 0;  // inclusive
    size_t size() const { return last - first + 1; }
};

uint64_t sat_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

char32_t last_char(const std::u32string& s) { return s.empty() ? 0 : s.back(); }

bool ends_sentence(const std::string& word) {
    std::u32string s = text::decode_utf8(word);
    // Closing quotes and brackets are peeled off first, so that a full stop inside a quotation
    // still ends the sentence.
    while (!s.empty()) {
        char32_t c = s.back();
        if (c == U'"' || c == U'\u201D' || c == U'\u2019' || c == U'\'' || c == U')')
            s.pop_back();
        else
            break;
    }
    char32_t c = last_char(s);
    return c == U'.' || c == U'!' || c == U'?' || c == U'\u06D4' || c == U'\u061F' || c == U'\u2026';
}

bool ends_clause(const std::string& word) {
    char32_t c = last_char(text::decode_utf8(word));
    return c == U',' || c == U';' || c == U':' || c == U'\u060C' || c == U'\u061B' || c == U'\u2014';
}

std::vector<Word> timeline_words(const std::vector<render::RenderScene>& scenes) {
    std::vector<Word> out;
    uint64_t offset = 0;
    for (const auto& scene : scenes) {
        for (const auto& w : ass::fit_words_to_scene(scene.words, scene.duration_ms)) {
            auto t = text::trim(w.word);
            if (t.empty()) continue;
            Word word;
            // A line break inside a word would end the cue's text early.
            word.text = text::single_line(t);
            word.chars = text::char_count(word.text);
            word.start = render::saturating_add(w.start_ms, offset);
            word.end = render::saturating_add(w.end_ms, offset);
            out.push_back(std::move(word));
        }
        // Advances by the scene's full duration, not by its last word, so silence at the end
        // counts: after a 5000 ms scene, a word at 200 ms starts at 5200.
        offset = render::saturating_add(offset, scene.duration_ms);
    }
    return out;
}

std::vector<Cue> cut_cues(const std::vector<Word>& words) {
    std::vector<Cue> cues;
    size_t first = 0, len = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t m = words[i].chars;
        // Checked before the word is added, with 1 for the space: 75 characters plus a word of 5
        // makes 81 and starts a new cue. A single word over the limits still gets a cue of its
        // own, because an empty cue is never closed.
        if (first < i && (len + m + 1 > 80 || sat_sub(words[i].end, words[first].start) > 6000)) {
            cues.push_back({first, i - 1});
            first = i;
            len = 0;
        }
        len += m + (i > first ? 1 : 0);
        bool pause = i + 1 < words.size() && sat_sub(words[i + 1].start, words[i].end) >= 700;
        // A comma closes a cue only from 30 characters on, so an opening "Well," does not stand
        // alone; a sentence end or a pause of 700 ms closes it at any length.
        if (pause || ends_sentence(words[i].text) || (ends_clause(words[i].text) && len >= 30)) {
            cues.push_back({first, i});
            first = i + 1;
            len = 0;
        }
    }
    if (first < words.size()) cues.push_back({first, words.size() - 1});
    return cues;
}

void join_lone_words(const std::vector<Word>& words, std::vector<Cue>& cues) {
    size_t b = 1;
    while (b < cues.size()) {
        Cue& prev = cues[b - 1];
        Cue& cue = cues[b];
        if (cue.size() != 1 || ends_sentence(words[prev.last].text)) {
            ++b;
            continue;
        }
        size_t sum = 0;
        // Counts one space per word, one more than the joined text has. The limits here are a
        // little wider than those for cutting, or a word just cut off for length could hardly ever
        // rejoin.
        for (size_t i = prev.first; i <= cue.last; ++i) sum += words[i].chars + 1;
        uint64_t span = sat_sub(words[cue.last].end, words[prev.first].start);
        if (sum <= 85 && span <= 7500) {
            prev.last = cue.last;
            cues.erase(cues.begin() + static_cast<std::ptrdiff_t>(b));
            // The index stays put, since the next cue has moved into this place and may be a lone
            // word too. The references are not used after the erase.
            continue;
        }
        // When joining would be too long, a word is borrowed instead: 3 and 1 become 2 and 2. The
        // earlier cue must keep two words, or it would become the lone one.
        if (prev.size() > 2) {
            prev.last -= 1;
            cue.first -= 1;
        }
        ++b;
    }
}

std::string joined(const std::vector<Word>& words, size_t first, size_t last) {
    std::string out;
    for (size_t i = first; i <= last; ++i) {
        if (i > first) out += ' ';
        out += words[i].text;
    }
    return out;
}

size_t run_length(const std::vector<Word>& words, size_t first, size_t last) {
    size_t n = 0;
    for (size_t i = first; i <= last; ++i) n += words[i].chars + (i > first ? 1 : 0);
    return n;
}

std::vector<std::string> cue_lines(const std::vector<Word>& words, const Cue& cue) {
    std::string all = joined(words, cue.first, cue.last);
    if (text::char_count(all) < 43 || cue.size() == 1) return {all};
    size_t best_k = 1;
    std::pair<size_t, size_t> best{SIZE_MAX, SIZE_MAX};
    for (size_t k = 1; k < cue.size(); ++k) {
        size_t split = cue.first + k - 1;  // last word of the first line
        size_t len1 = run_length(words, cue.first, split);
        size_t len2 = run_length(words, split + 1, cue.last);
        size_t overflow = (len1 > 42 ? len1 - 42 : 0) + (len2 > 42 ? len2 - 42 : 0);
        size_t balance = len1 > len2 ? len1 - len2 : len2 - len1;
        if (ends_clause(words[split].text)) balance = balance > 12 ? balance - 12 : 0;
        // Pairs compare by overflow first, so balance only decides between equally fitting splits.
        // A clause end takes 12 off the difference: 18 and 32 characters split after a comma score
        // 2 and beat a plain 20 and 30, which score 10. On a tie the earlier split stays.
        std::pair<size_t, size_t> score{overflow, balance};
        if (score < best) {
            best = score;
            best_k = k;
        }
    }
    size_t split = cue.first + best_k - 1;
    return {joined(words, cue.first, split), joined(words, split + 1, cue.last)};
}

}  // namespace

std::string srt_timestamp(uint64_t ms) {
    // 3723004 ms gives 01:02:03,004. Hours are not wrapped and may grow past two digits.
    return fmt::format("{:02}:{:02}:{:02},{:03}", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
}

std::string build_srt(const std::vector<render::RenderScene>& scenes) {
    std::vector<Word> words = timeline_words(scenes);
    std::vector<Cue> cues = cut_cues(words);
    join_lone_words(words, cues);

    std::string out;
    for (size_t c = 0; c < cues.size(); ++c) {
        const Cue& cue = cues[c];
        uint64_t start = words[cue.first].start;
        // The order of these limits matters. A cue from 1000 to 1300 ms is first stretched to
        // 2000, then cut to 1760 if the next starts at 1800. The 1 ms minimum comes last, because
        // the cut can fall at or before the start when cues are close together.
        uint64_t end = std::max(render::saturating_add(start, 1000), words[cue.last].end);
        if (c + 1 < cues.size()) end = std::min(end, sat_sub(words[cues[c + 1].first].start, 40));
        end = std::max(render::saturating_add(start, 1), end);

        // Direction is judged on the whole cue, so both lines get the same mark even if one holds
        // only digits or foreign words.
        bool rtl = text::text_is_rtl(joined(words, cue.first, cue.last));
        std::string body;
        for (const auto& line : cue_lines(words, cue)) {
            if (!body.empty()) body += "\r\n";
            if (rtl) body += "\u200F";
            body += line;
        }
        out += fmt::format("{}\r\n{} --> {}\r\n{}\r\n\r\n", c + 1, srt_timestamp(start), srt_timestamp(end), body);
    }
    return out;
}

size_t count_cues(const std::string& srt) {
    size_t n = 0, pos = 0;
    while (pos <= srt.size()) {
        size_t next = srt.find("\r\n\r\n", pos);
        size_t piece_end = next == std::string::npos ? srt.size() : next;
        // The blank line after the last cue leaves an empty piece at the end, which is not
        // counted; empty text gives 0.
        if (piece_end > pos) ++n;
        if (next == std::string::npos) break;
        pos = next + 4;
    }
    return n;
}

}  // namespace lumarro::subtitles
