/*
 * Builds the drawtext and drawbox filters of a text card as one string; nothing is run or stored
 * here. text_card settles the template, colours, escaped text and entrance timing first, then the
 * branch of the template sizes the text and places its accent drawing around the frame centre.
 * Templates without a branch end in the shared centred line and differ only in their entrance.
 * Filters are drawn in the order written, so a box meant to lie behind the text comes before it.
 */
#include "render/scene_card.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "ass/text.hpp"
#include "render/filters.hpp"

namespace lumarro::render {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t rnd(double v) { return static_cast<int64_t>(std::round(v)); }

// Splits at ASCII whitespace only, which cannot cut a multi-byte UTF-8 character. Runs of
// whitespace yield no empty words.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Takes the words from `from` up to but not including `to`; equal bounds give an empty string.
std::string join_words(const std::vector<std::string>& w, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (i > from ? " " : "") + w[i];
    return out;
}

// Templates not named here, such as "boxed" or "list", enter with a plain "fade".
std::string_view entrance_of(std::string_view t) {
    if (t == "statement") return "pop";
    if (t == "stat") return "zoom-in";
    if (t == "quote" || t == "rise" || t == "icon-title") return "fade-up";
    if (t == "two-tone" || t == "drop") return "fade-down";
    if (t == "framed") return "slide-left";
    if (t == "slide") return "slide-right";
    return "fade";
}

}  // namespace

std::string card_template(std::string_view name) {
    static constexpr std::array<std::string_view, 16> names{
        "statement", "stat", "quote",      "underline-title", "two-tone", "boxed", "framed", "rise",
        "slide",     "drop", "icon-title", "number-label",    "list",     "rank",  "flow",   "date"};
    return std::find(names.begin(), names.end(), name) != names.end() ? std::string(name) : "statement";
}

std::string text_card(const GraphicCardSpec& card, const CardStyle& style, double dur, const FrameFormat& f) {
    const std::string tpl = card_template(card.template_name);
    // Each colour feeds the next: the accent helps to choose the background, and the background
    // decides the text colour.
    const std::string accent = safe_colour(card.accent_color.value_or(style.default_accent), "white");
    const std::string background = card_background(card.background_color, accent);
    const std::string colour = text_colour_on(background);
    const std::string body = escape_drawtext(card.text);
    const std::string font = escape_filter_path(style.font_file);
    const double W = f.width, S = style.base_size;
    // The entrance takes a third of the scene but at most half a second: 0.9 s gives 0.3, 6 s
    // gives 0.5.
    const double T = std::min(dur / 3.0, 0.5);
    const std::string fa = ease_expr("t", T);
    const auto [dx, dy] = motion_offsets(entrance_of(tpl), "t", T, fa, f.width, f.height);
    auto fit = [&](double k, double m, std::string_view t) { return fit_font_size(k * S, t, uint32_t(std::round(m))); };
    // tw and th are the text size as drawtext measures it, so the text stays centred whatever size
    // was chosen; dx and dy add the entrance movement.
    auto main_text = [&](double size, std::string_view col) {
        return fmt::format(
            "drawtext=fontfile='{0}':text='{1}':fontsize={2:.1f}:fontcolor='{3}':x='{4}-(tw/2)+{5}':"
            "y='{6}-(th/2)+{7}':alpha='{8}'",
            font, body, size, col, "(w/2)", dx, "(h/2)", dy, fa);
    };
    // Counts characters, not bytes, so accented text does not widen the boxes; empty text counts
    // as one.
    const double n = std::max<double>(double(text::decode_utf8(card.text).size()), 1.0);

    // A short bar above the text, shown from 30% of the entrance on. At a width of 1920 it is 307
    // pixels wide.
    if (tpl == "stat") {
        double F = fit(1.7, W, card.text);
        int64_t bw = rnd(0.16 * W);
        // The bar has its own opacity, in place of any the accent gives.
        return fmt::format(
            "drawbox=x='{0}-{1}':y='{2}-{3}':w={4}:h=6:color='{5}@0.95':t=fill:enable='gte(t,{6:.3f})',{7}", "(in_w/2)",
            real_text(bw / 2.0), "(in_h/2)", rnd(0.85 * F), bw, accent.substr(0, accent.find('@')), 0.3 * T,
            main_text(F, colour));
    }
    // The bar lies below the centre and waits until the text has finished sliding in.
    if (tpl == "slide") {
        double F = fit(1.5, W, card.text);
        int64_t bw = rnd(0.12 * W);
        return fmt::format("{0},drawbox=x='{1}-{2}':y='{3}+{4}':w={5}:h=6:color='{6}':t=fill:enable='gte(t,{7:.3f})'",
                           main_text(F, colour), "(in_w/2)", real_text(bw / 2.0), "(in_h/2)", rnd(0.8 * F), bw, accent,
                           T);
    }
    // The large quotation mark is three caption sizes high and sits above the text. It shares the
    // fade and the vertical offset, so both rise together.
    if (tpl == "quote") {
        double F = fit(1.3, 0.85 * W, card.text);
        return fmt::format(
            "drawtext=fontfile='{0}':text='\"':fontsize={1:.1f}:fontcolor='{2}':x='{3}-(tw/2)':y='{4}-{5}-th+{6}':"
            "alpha='{7}',{8}",
            font, double(rnd(3 * S)), accent, "(w/2)", "(h/2)", rnd(0.7 * F), dy, fa, main_text(F, colour));
    }
    // The box width is estimated from the character count, 0.62 of the font size each plus
    // padding: size 60 with 10 characters gives 84 + 372 = 456, capped at 94% of the frame. The
    // text colour is chosen against the accent, because the box is what lies behind it.
    if (tpl == "boxed") {
        double F = fit(1.4, 0.85 * W, card.text);
        int64_t bw = rnd(std::min(1.4 * F + 0.62 * n * F, 0.94 * W)), bh = rnd(1.8 * F);
        return fmt::format("drawbox=x='{0}-{1}':y='{2}-{3}':w={4}:h={5}:color='{6}':t=fill:enable='gte(t,{7:.3f})',{8}",
                           "(in_w/2)", real_text(bw / 2.0), "(in_h/2)", real_text(bh / 2.0), bw, bh, accent, 0.3 * T,
                           main_text(F, text_colour_on(accent)));
    }
    // Here t=6 draws only an outline, so the text keeps the colour chosen for the background. The
    // frame appears once the entrance is over.
    if (tpl == "framed") {
        double F = fit(1.4, 0.8 * W, card.text);
        int64_t bw = rnd(std::min(2.2 * F + 0.62 * n * F, 0.94 * W)), bh = rnd(2.2 * F);
        return fmt::format("drawbox=x='{0}-{1}':y='{2}-{3}':w={4}:h={5}:color='{6}':t=6:enable='gte(t,{7:.3f})',{8}",
                           "(in_w/2)", real_text(bw / 2.0), "(in_h/2)", real_text(bh / 2.0), bw, bh, accent, T,
                           main_text(F, colour));
    }
    // The text rests with its lower edge on the centre line and only fades, without moving; the
    // rule is drawn 0.3 of the font size below that line.
    if (tpl == "underline-title") {
        double F = fit(1.4, W, card.text);
        int64_t uw = rnd(0.3 * W);
        return fmt::format(
            "drawtext=fontfile='{0}':text='{1}':fontsize={2:.1f}:fontcolor='{3}':x='{4}-(tw/2)':y='{5}-th':"
            "alpha='{6}',drawbox=x='{7}-{8}':y='{9}+{10}':w={11}:h=5:color='{12}':t=fill:enable='gte(t,{13:.3f})'",
            font, body, F, colour, "(w/2)", "(h/2)", fa, "(in_w/2)", real_text(uw / 2.0), "(in_h/2)", rnd(0.3 * F), uw,
            accent, 0.3 * T);
    }
    // A text of one word cannot be split and falls through to the single centred line at the end.
    if (tpl == "two-tone") {
        auto words = words_of(card.text);
        if (words.size() >= 2) {
            // The first line gets the extra word: 5 words split into 3 and 2.
            size_t first = (words.size() + 1) / 2;
            std::string a = join_words(words, 0, first), b = join_words(words, first, words.size());
            // Both lines use the smaller of the two sizes, so they match and neither exceeds its
            // own fit.
            double F = std::min(fit(1.5, W, a), fit(1.5, W, b));
            // Applied above and below the centre line, so size 100 leaves 12 + 12 = 24 pixels
            // between the lines.
            int64_t g = rnd(0.12 * F);
            // The second line starts 0.15 s after the first and moves by "fade-up" while the first
            // uses "fade-down", so the two come from opposite sides.
            const std::string t2 = fmt::format("(t-{:.3f})", 0.15);
            const std::string fa2 = ease_expr(t2, T);
            const std::string dy2 = motion_offsets("fade-up", t2, T, fa2, f.width, f.height).second;
            return fmt::format(
                "drawtext=fontfile='{0}':text='{1}':fontsize={2:.1f}:fontcolor='{3}':x='{4}-(tw/2)':"
                "y='{5}-th-{6}+{7}':alpha='{8}',drawtext=fontfile='{0}':text='{9}':fontsize={2:.1f}:"
                "fontcolor='{10}':x='{4}-(tw/2)':y='{5}+{6}+{11}':alpha='{12}'",
                font, escape_drawtext(a), F, colour, "(w/2)", "(h/2)", g, dy, fa, escape_drawtext(b), accent, dy2, fa2);
        }
    }
    return main_text(fit(1.5, W, card.text), colour);
}

}  // namespace lumarro::render
