/*
 * Writes the events of captions whose look changes while they are spoken. Karaoke needs a single
 * event with fill timings inside it; every other style repeats the whole caption once per word,
 * with tags that single out the current one. Tags are put around words first, and
 * layout_caption_text then arranges the tokens, comparing them with the plain words to find the
 * tagged ones.
 */
#include "ass/highlight.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumarro::ass {

void append_dialogue(std::string& out, double start, double end, std::string_view text) {
    out += fmt::format("Dialogue: 0,{},{},Default,,0,0,0,,{}\n", ass_timestamp(start), ass_timestamp(end), text);
}

int64_t pop_peak_ms(int64_t d) {
    double dd = static_cast<double>(d);
    // The peak comes at 40% of the duration, kept between 15 and 80 ms but never after the end:
    // 100 ms gives 40, 300 gives 80 and 10 gives 10.
    double peak = std::max(1.0, std::min(dd, std::min(80.0, std::max(15.0, 0.4 * dd))));
    return static_cast<int64_t>(peak);
}

std::string slide_tag(const StyleValues& style, int64_t d) {
    double px = static_cast<double>(style.res.x), py = static_cast<double>(style.res.y);
    // \move replaces the style's margins, so the resting height is worked out again from the
    // alignment. At the bottom of a 1080 high script with margin 90, the text rises from 1022 to
    // 990.
    double rest = style.alignment == 5   ? py * 0.5
                  : style.alignment == 8 ? static_cast<double>(style.margin_v)
                                         : py - static_cast<double>(style.margin_v);
    double from = std::round(py * 0.03) + rest;
    double x = px * 0.5;
    return fmt::format("{{\\an{0}\\move({1:.0f},{2:.0f},{1:.0f},{3:.0f},0,{4})}}", style.alignment, x, from, rest,
                       std::clamp<int64_t>(d, 30, 150));
}

namespace {

std::string highlight_token(const StyleValues& s, const std::string& word) {
    if (s.highlight_style == "background") {
        // The tags after the word restore the style's values; without them the following words
        // would keep the highlight.
        return fmt::format("{{\\1c{}}}{{\\3c{}}}{{\\bord{}}}{}{{\\bord{}}}{{\\3c{}}}{{\\1c{}}}", s.highlight_colour,
                           s.highlight_bg_colour, s.box_border, word, s.outline_size, s.outline_colour, s.text_colour);
    }
    return fmt::format("{{\\1c{}}}{}{{\\1c{}}}", s.highlight_colour, word, s.text_colour);
}

// One event whose words fill in turn. libass adds up the \kf durations in
// text order; a right-to-left caption is written with its words reversed, so
// each of its words carries its own start (\kt) to keep the fill in spoken
// order.
void append_karaoke(std::string& out, const CaptionGroup& g, const StyleValues& s) {
    std::vector<std::string> tokens;
    int64_t at_cs = 0;
    for (size_t i = 0; i < g.words.size(); ++i) {
        const auto& w = g.words[i];
        uint64_t d = w.end_ms >= w.start_ms ? w.end_ms - w.start_ms : 0;
        // Very short words, and those ending before they start, count as 10 ms, so each fill lasts
        // at least one centisecond.
        if (d < 11) d = 10;
        int64_t cs = static_cast<int64_t>(std::min<uint64_t>(d / 10, INT64_MAX / 4));
        if (g.rtl)
            tokens.push_back(fmt::format("{{\\kt{}\\kf{}}}{}", at_cs, cs, g.plain[i]));
        else
            tokens.push_back(fmt::format("{{\\kf{}}}{}", cs, g.plain[i]));
        at_cs += cs;
    }
    append_dialogue(out, g.start, g.end, layout_caption_text(tokens, g.plain, g.rtl, s.widths, s.max_width));
}

}  // namespace

void append_styled_events(std::string& out, const CaptionGroup& g, const StyleValues& s) {
    if (s.animation == "karaoke") {
        append_karaoke(out, g, s);
        return;
    }
    const size_t n = g.words.size();
    for (size_t k = 0; k < n; ++k) {
        double a = std::clamp(static_cast<double>(g.words[k].start_ms) / 1000.0, g.start, g.end);
        // A word's event lasts until the next word starts, so pauses leave no gap. Starts at 1.0
        // and 1.4 in a caption ending at 2.0 give 1.0-1.4 and 1.4-2.0.
        double b = k + 1 < n ? std::clamp(static_cast<double>(g.words[k + 1].start_ms) / 1000.0, a, g.end) : g.end;
        if (b <= a) b = a + 0.01;
        int64_t d = std::max<int64_t>(static_cast<int64_t>(std::round((b - a) * 1000.0)), 1);

        std::vector<std::string> tokens;
        tokens.reserve(n);
        for (size_t j = 0; j < n; ++j) {
            if (j > k && s.animation == "ghost") {
                // Words still to come are drawn half transparent, and opacity is restored after
                // each one.
                tokens.push_back(fmt::format("{{\\alpha&H80&}}{}{{\\alpha&H00&}}", g.plain[j]));
            } else if (j != k) {
                tokens.push_back(g.plain[j]);
            } else {
                std::string t = s.highlight_word ? highlight_token(s, g.plain[j]) : g.plain[j];
                if (s.animation == "pop") {
                    // Grows to 125% and shrinks back by the end of the event; the closing scale
                    // tags keep the animation off the words that follow.
                    t = fmt::format(
                        "{{\\t(0,{0},\\fscx125\\fscy125)\\t({0},{1},\\fscx100\\fscy100)}}{2}"
                        "{{\\fscx100\\fscy100}}",
                        pop_peak_ms(d), d, t);
                }
                tokens.push_back(std::move(t));
            }
        }
        std::string text = layout_caption_text(tokens, g.plain, g.rtl, s.widths, s.max_width);
        // Added after the layout, as it applies to the whole event and must not be reordered with
        // the runs.
        if (s.animation == "slide_up") text = slide_tag(s, d) + text;
        append_dialogue(out, a, b, text);
    }
}

}  // namespace lumarro::ass
