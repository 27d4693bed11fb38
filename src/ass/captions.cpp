/*
 * Turns a render request into a complete subtitle script. Each scene's words are fitted to the
 * scene, shifted by the durations of the scenes before it and grouped into captions, which are
 * then timed so that none runs into a later one. Word texts are escaped and, where too wide, cut
 * with hard breaks before they reach the event writers. Captions without animation or highlighting
 * become one plain event here; the others go to append_styled_events, which calls back into
 * layout_caption_text. Widths come from the font's advance table when it could be loaded and from
 * estimates otherwise.
 */
#include "ass/captions.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ass/highlight.hpp"
#include "ass/text.hpp"
#include "ass/write.hpp"
#include "core/ascii.hpp"

namespace fs = std::filesystem;

namespace lumarro::ass {

using render::WordTiming;

// ---- font metrics ------------------------------------------------------------

std::optional<CaptionMetrics> load_caption_metrics(const fs::path& font_file, double size) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
    FT_Face face = nullptr;
    std::optional<CaptionMetrics> out;
    // The face is released before the library that owns it, and both are released even when the
    // font turns out unusable.
    if (FT_New_Face(lib, font_file.c_str(), 0, &face) == 0) {
        if (face->units_per_EM != 0) {
            CaptionMetrics m;
            m.units_per_em = face->units_per_EM;
            m.size = size;
            for (FT_ULong c = 0x20; c <= 0xFFFE; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                FT_UInt glyph = FT_Get_Char_Index(face, c);
                // Glyph 0 means the font has no glyph for the character; leaving it out of the
                // table makes width lookups fall back to default_advance.
                if (glyph == 0) continue;
                FT_Fixed advance = 0;
                // FT_LOAD_NO_SCALE yields advances in font units, which is why the width functions
                // multiply by the size and divide by units_per_em.
                if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
                m.advances.emplace(static_cast<char32_t>(c), static_cast<double>(advance));
            }
            auto zero = m.advances.find(U'0');
            // The digit zero stands for a typical character width; a font without it gets half an
            // em.
            m.default_advance = zero != m.advances.end() ? zero->second : m.units_per_em / 2.0;
            out = std::move(m);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// ---- small texts ---------------------------------------------------------------

std::string ass_colour(std::string_view colour) {
    if (!colour.empty() && colour[0] == '#') {
        std::string rest = ascii_upper(colour.substr(1));
        // Only letters and digits can stand in a colour field; anything else
        // (a comma, a line break, other scripts) would break the style line.
        bool plain = std::all_of(rest.begin(), rest.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
        // ASS colours put blue first, so the pairs are written in reverse: "#FF8000" becomes
        // "&H000080FF", with a leading 00 for full opacity.
        if (plain && rest.size() == 6)
            return fmt::format("&H00{}{}{}", rest.substr(4, 2), rest.substr(2, 2), rest.substr(0, 2));
        if (plain && rest.size() == 8)
            return fmt::format("&H{}{}{}{}", rest.substr(6, 2), rest.substr(4, 2), rest.substr(2, 2),
                               rest.substr(0, 2));
    }
    std::string name = ascii_lower(text::trim(colour));
    if (name == "red") return "&H000000FF";
    if (name == "blue") return "&H00FF0000";
    if (name == "green") return "&H0000FF00";
    if (name == "yellow") return "&H0000FFFF";
    if (name == "violet" || name == "purple") return "&H00FF5C7C";
    if (name == "black") return "&H00000000";
    // Unknown names and malformed hex values end up white.
    return "&H00FFFFFF";
}

std::string ass_timestamp(double seconds) {
    int64_t c = 0;
    // NaN stays at zero, negative times are raised to zero and huge ones saturate, because
    // converting an out-of-range double to an integer is undefined. For example, 3661.239 rounds
    // to 366124 centiseconds and prints as "1:01:01.24".
    if (!std::isnan(seconds)) {
        double cs = std::round(std::max(seconds, 0.0) * 100.0);
        c = cs >= 9.2233720368547758e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(cs);
    }
    return fmt::format("{}:{:02}:{:02}.{:02}", c / 360000, (c % 360000) / 6000, (c % 6000) / 100, c % 100);
}

std::string escape_ass_text(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        // libass has no escape for a backslash: a doubled one is shown twice,
        // and one before "N", "n" or "h" still breaks the line or the space.
        // An invisible word joiner after it keeps it from pairing with the
        // next character.
        if (c == '\\')
            out += "\\\u2060";
        else if (c == '{')
            out += "\\{";
        else if (c == '}')
            out += "\\}";
        else
            out.push_back(c);
    }
    return out;
}

namespace {

uint64_t saturate_u64(double v) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

}  // namespace

std::vector<WordTiming> fit_words_to_scene(const std::vector<WordTiming>& words, uint64_t duration_ms) {
    std::vector<WordTiming> out = words;
    uint64_t m = 0;
    for (const auto& w : words) m = std::max(m, w.end_ms);
    // Times are only ever shrunk, and a scene of duration 0 leaves them untouched. With a last end
    // of 5000 ms in a 4000 ms scene the scale is 0.8, so a word at 2500-5000 moves to 2000-4000.
    if (duration_ms == 0 || m <= duration_ms) return out;
    const double scale = static_cast<double>(duration_ms) / static_cast<double>(m);
    auto fit = [&](uint64_t t) {
        return std::min(saturate_u64(std::round(static_cast<double>(t) * scale)), duration_ms);
    };
    for (auto& w : out) {
        w.start_ms = fit(w.start_ms);
        w.end_ms = fit(w.end_ms);
    }
    return out;
}

bool caption_is_rtl(std::string_view direction, std::string_view caption) {
    std::string d = ascii_lower(text::trim(direction));
    if (d == "rtl") return true;
    if (d == "ltr") return false;
    // Any other direction value, including an empty one, leaves the decision to the caption's own
    // text.
    return text::text_is_rtl(caption);
}

// ---- layout ----------------------------------------------------------------------

namespace {

double word_width(const std::string& word, const WidthSource& w) {
    // Without a table each character counts as 0.55 em.
    if (!w.metrics) return static_cast<double>(text::char_count(word)) * w.size * 0.55;
    const auto& m = *w.metrics;
    double units = 0;
    for (char32_t c : text::decode_utf8(word)) {
        auto it = m.advances.find(c);
        units += it != m.advances.end() ? it->second : m.default_advance;
    }
    return units * w.size / m.units_per_em;
}

double gap_width(const WidthSource& w) {
    if (!w.metrics) return std::max(0.55 * w.size, 1.0);
    const auto& m = *w.metrics;
    auto it = m.advances.find(U' ');
    double units = it != m.advances.end() ? it->second : m.default_advance;
    return std::max(units * w.size / m.units_per_em, 1.0);
}

}  // namespace

std::string layout_caption_text(const std::vector<std::string>& tokens, const std::vector<std::string>& plain, bool rtl,
                                const WidthSource& widths, double max_width) {
    // Left-to-right captions keep libass's own wrapping, so no widths are needed for them.
    if (!rtl) return text::join(tokens, " ");

    // Greedy lines over the plain words.
    std::vector<std::vector<size_t>> lines;
    const double gap = gap_width(widths);
    double line_width = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        double w = word_width(plain[i], widths);
        // A word that doesn't fit opens a new line, and the first word opens one whatever its
        // width, so no line is ever empty. The gap is counted only between words.
        if (!lines.empty() && line_width + gap + w <= max_width) {
            lines.back().push_back(i);
            line_width += gap + w;
        } else {
            lines.push_back({i});
            line_width = w;
        }
    }

    // libass lays the runs of a line out left to right (a tag starts a new
    // run) and reverses the letters inside each run; reversing the runs puts
    // the first word on the right.
    std::vector<std::string> out_lines;
    for (const auto& line : lines) {
        std::vector<std::vector<size_t>> runs;
        for (size_t i : line) {
            // A token equal to its plain text carries no tags. Neighbouring untagged words share a
            // run, while a tagged word stands alone: for A B [C] D the runs are "A B", "[C]" and
            // "D", written as "D [C] A B". The words inside a run keep their order because libass
            // reverses those itself.
            bool untagged = tokens[i] == plain[i];
            if (untagged && !runs.empty() && !runs.back().empty() &&
                tokens[runs.back().front()] == plain[runs.back().front()]) {
                runs.back().push_back(i);
            } else {
                runs.push_back({i});
            }
        }
        std::reverse(runs.begin(), runs.end());
        std::vector<std::string> run_texts;
        for (const auto& run : runs) {
            std::vector<std::string> t;
            for (size_t i : run) t.push_back(tokens[i]);
            run_texts.push_back(text::join(t, " "));
        }
        out_lines.push_back(text::join(run_texts, " "));
    }
    // \q2 turns automatic wrapping off, so the lines break only at the \N marks chosen here.
    return "{\\q2}" + text::join(out_lines, "\\N");
}

// ---- the script ------------------------------------------------------------------

PlayRes play_res(uint32_t width, uint32_t height) {
    PlayRes r;
    // The width follows the frame's aspect ratio: 1280x720 gives 1280 * 1080 / 720 = 1920, so the
    // script is 1920x1080. A height of 0 skips the division, and the width never drops below 1.
    r.y = width < height ? 1920 : 1080;
    if (height == 0) {
        r.x = width;
    } else {
        double x = std::round(static_cast<double>(width) * static_cast<double>(r.y) / static_cast<double>(height));
        r.x = static_cast<uint64_t>(std::clamp(x, 0.0, 4294967295.0));
    }
    if (r.x == 0) r.x = 1;
    return r;
}

namespace {

// The font name goes into a comma-separated style line: commas and line
// breaks in it would shift the fields or end the line.
std::string style_font_name(const std::string& font) {
    // A blank name would leave the style's font field empty, so a common font takes its place.
    if (text::is_blank(font)) return "Arial";
    std::string out = font;
    for (auto& c : out)
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    return out;
}

struct Group {
    std::vector<WordTiming> words;
    double start = 0;
};

// One code point's width for breaking a word: East Asian wide and full-width
// characters take a whole em (the caption font often lacks them, and the
// fallback font draws them square); others their advance, or 0.7 em without
// a width table.
double char_width(char32_t c, const WidthSource& w) {
    auto ea = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    double em = w.size;
    double width = 0.7 * em;
    if (w.metrics && w.metrics->units_per_em > 0) {
        auto it = w.metrics->advances.find(c);
        double units = it != w.metrics->advances.end() ? it->second : w.metrics->default_advance;
        width = units * w.size / w.metrics->units_per_em;
    }
    // The em is a lower bound for wide characters; a larger advance from the table still counts.
    if (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) width = std::max(width, em);
    return width;
}

// A word escaped for a caption. libass wraps a caption only at spaces (and a
// right-to-left one not at all), so a word wider than the line (Chinese or Japanese written
// without spaces, a very long word) is cut into pieces that fit, joined with
// hard line breaks. Spaces inside a word are breaks libass finds itself.
std::string escaped_fitting_word(const std::string& raw, const WidthSource& w, double max_width) {
    // The first pass finds the widest stretch without a space. If that fits, the word needs no
    // cutting, since libass can wrap at the spaces.
    double widest = 0, run = 0;
    for (char32_t c : text::decode_utf8(raw)) {
        run = c == U' ' ? 0 : run + char_width(c, w);
        widest = std::max(widest, run);
    }
    if (widest <= max_width) return escape_ass_text(raw);
    std::string out, piece;
    double width = 0;
    for (size_t at = 0; at < raw.size();) {
        // One code point as the decoder reads it (an invalid byte alone).
        unsigned char b = static_cast<unsigned char>(raw[at]);
        // The lead byte gives the expected length; a sequence that runs past the end or has a
        // wrong continuation byte is taken as one byte. Stepping through the raw bytes this way
        // keeps the original text in the pieces and always moves forward.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || at + len > raw.size()) len = 1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(raw[at + k]) >> 6) != 2) len = 1;
        const std::u32string one = text::decode_utf8(raw.substr(at, len));
        double cw = char_width(one.empty() ? char32_t(0xFFFD) : one.front(), w);
        // The cut comes before the character that would overflow. With a line of 100 and
        // characters 40 wide, "abcde" becomes "ab\Ncd\Ne". A single character wider than the line
        // still gets a piece of its own, because an empty piece is never cut.
        if (!piece.empty() && width + cw > max_width) {
            // Escaping happens after cutting, so a break can't fall inside an escape sequence and
            // the added characters don't count towards the width.
            out += escape_ass_text(piece) + "\\N";
            piece.clear();
            width = 0;
        }
        piece += raw.substr(at, len);
        width = raw[at] == ' ' ? 0 : width + cw;
        at += len;
    }
    return out + escape_ass_text(piece);
}

bool ends_caption(const std::string& word) {
    auto t = text::trim_end(word);
    return !t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?');
}

}  // namespace

std::string build_ass_captions(const render::RenderRequest& req, const CaptionMetrics* metrics) {
    const auto& cap = req.caption;
    StyleValues s;
    s.res = play_res(req.width, req.height);
    // 80 is the sum of the left and right margins of 40 in the style line below; the two must
    // change together.
    s.max_width = std::max(static_cast<double>(s.res.x) - 80.0, 1.0);
    s.text_colour = ass_colour(cap.color);
    s.outline_colour = ass_colour(cap.outline_color);
    s.highlight_colour = ass_colour(cap.highlight_color);
    s.highlight_bg_colour = ass_colour(cap.highlight_bg_color);
    s.highlight_word = cap.highlight_current_word;
    s.highlight_style = cap.highlight_style;
    s.outline_size = cap.outline_size;
    // The border forms the box behind a word highlighted with the "background" style, so it stays
    // visible even without an outline: size 2 gives 5, and size 0 counts as 1 and gives 3.
    s.box_border = static_cast<int64_t>(std::round(std::max<double>(cap.outline_size, 1.0) * 2.5));
    std::string position = ascii_lower(cap.position);
    if (position == "center") {
        s.alignment = 5;
        s.margin_v = 0;
    } else if (position == "top") {
        s.alignment = 8;
        s.margin_v = 60;
    } else {
        s.alignment = 2;
        s.margin_v = 90;
    }
    const auto& a = cap.animation;
    // Unrecognised animation names behave like "none", so later code compares against a known set.
    s.animation = (a == "pop" || a == "ghost" || a == "slide_up" || a == "karaoke") ? a : "none";
    s.widths = WidthSource{metrics, static_cast<double>(cap.size)};
    const bool karaoke = s.animation == "karaoke";

    std::string out;
    out += "[Script Info]\n";
    out += "ScriptType: v4.00+\n";
    out += fmt::format("PlayResX: {}\n", s.res.x);
    out += fmt::format("PlayResY: {}\n", s.res.y);
    out += "WrapStyle: 0\n";
    out += "ScaledBorderAndShadow: yes\n";
    out += "YCbCr Matrix: TV.709\n";
    out += "\n";
    out += "[V4+ Styles]\n";
    out +=
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, MarginR, MarginV, Encoding\n";
    // A \kf fill runs from the secondary colour to the primary one. For karaoke the highlight
    // colour is therefore primary and the normal text colour secondary.
    out += fmt::format("Style: Default,{},{},{},{},{},&H64000000,1,0,0,0,100,100,0,0,1,{},1,{},40,40,{},1\n",
                       style_font_name(cap.font), cap.size, karaoke ? s.highlight_colour : s.text_colour,
                       karaoke ? s.text_colour : std::string("&H000000FF"), s.outline_colour, cap.outline_size,
                       s.alignment, s.margin_v);
    out += "\n";
    out += "[Events]\n";
    out += "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

    // Timeline words, grouped into captions scene by scene.
    std::vector<Group> groups;
    // Start of the current scene on the video's timeline, in milliseconds. It grows by the scene's
    // full duration, whether or not the scene has words.
    uint64_t offset = 0;
    for (const auto& scene : req.scenes) {
        Group open;
        for (auto w : fit_words_to_scene(scene.words, scene.duration_ms)) {
            if (text::is_blank(w.word)) continue;
            w.start_ms = render::saturating_add(w.start_ms, offset);
            w.end_ms = render::saturating_add(w.end_ms, offset);
            // With words_per_caption at 0 a caption closes at the end of a sentence. This has to
            // be checked before the word is moved into the group, as its text is gone from w
            // afterwards.
            bool close = cap.words_per_caption == 0 ? ends_caption(w.word) : false;
            open.words.push_back(std::move(w));
            if (cap.words_per_caption > 0 && open.words.size() >= cap.words_per_caption) close = true;
            if (close) {
                groups.push_back(std::move(open));
                open = Group{};
            }
        }
        // Leftover words are closed off with their scene, so a caption never spans two scenes.
        if (!open.words.empty()) groups.push_back(std::move(open));
        offset = render::saturating_add(offset, scene.duration_ms);
    }
    // Groups are stored only with at least one word in them, so front() here and back() below
    // always have an element.
    for (auto& g : groups) g.start = static_cast<double>(g.words.front().start_ms) / 1000.0;

    // The smallest start of the later groups, for each group.
    std::vector<std::optional<double>> next(groups.size());
    // Walks backwards, carrying the smallest start seen so far, because starts need not be in
    // order. Starts of 1, 5 and 3 give 3, 3 and nothing for the last group.
    for (size_t i = groups.size(); i-- > 1;) {
        double n = groups[i].start;
        if (next[i]) n = std::min(n, *next[i]);
        next[i - 1] = n;
    }

    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        double start = g.start;
        // A caption lasts at least 0.1 s unless a later one starts sooner, in which case it is cut
        // at that start.
        double end = std::max(start + 0.1, static_cast<double>(g.words.back().end_ms) / 1000.0);
        if (next[i]) end = std::min(end, *next[i]);
        if (start >= end) {
            end = start + 0.01;
            // If the cut leaves no time, 10 ms are tried, and the caption is dropped when even
            // that overlaps a later one. Of two captions that both start at 2.0 s, the first would
            // end at 2.01 and is skipped.
            if (next[i] && start + 0.01 > *next[i]) continue;
        }

        CaptionGroup cg;
        cg.start = start;
        cg.end = end;
        cg.words = g.words;
        for (const auto& w : g.words) cg.plain.push_back(escape_ass_text(text::single_line(text::trim(w.word))));
        std::string joined;
        for (size_t k = 0; k < cg.plain.size(); ++k) {
            if (k) joined += ' ';
            joined += cg.plain[k];
        }
        // The direction is decided on the words as narrated, before hard breaks add a letter N of
        // their own to the text.
        cg.rtl = caption_is_rtl(cap.direction, joined);
        // A word wider than the line stands on a line of its own in a
        // right-to-left layout too, so its pieces follow each other there.
        joined.clear();
        for (size_t k = 0; k < cg.plain.size(); ++k) {
            // Replaces the first escaped form, starting again from the raw word so that nothing is
            // escaped twice. The order matches cg.words, which the event writers index in
            // parallel.
            cg.plain[k] = escaped_fitting_word(text::single_line(text::trim(g.words[k].word)), s.widths, s.max_width);
            if (k) joined += ' ';
            joined += cg.plain[k];
        }

        // Nothing changes during such a caption, so one event is enough. Without an animation, a
        // one-word caption is not highlighted.
        if (s.animation == "none" && !(s.highlight_word && cg.words.size() > 1)) {
            append_dialogue(out, start, end, joined);
        } else {
            append_styled_events(out, cg, s);
        }
    }
    return out;
}

Result<std::string> write_ass_captions(const fs::path& target, const render::RenderRequest& req,
                                       const std::optional<fs::path>& font_file) {
    std::optional<CaptionMetrics> metrics;
    if (font_file) metrics = load_caption_metrics(*font_file, static_cast<double>(req.caption.size));
    // Without a font file, or when it can't be measured, the null pointer switches all widths to
    // the estimates.
    std::string script = build_ass_captions(req, metrics ? &*metrics : nullptr);
    if (auto st = replace_file(target, script); !st) return fail(fmt::format("failed to write ass: {}", st.error()));
    return target.string();
}

}  // namespace lumarro::ass
