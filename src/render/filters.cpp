/*
 * Produces the text pieces that ffmpeg commands are put together from: escaped paths and captions,
 * time expressions for motion, colours, light effects, zooms and input arguments. The functions
 * share no changing state; they take plain values and return strings, lists or numbers, and the
 * caller joins these into a graph. Text that comes from a request is either escaped, parsed into
 * numbers, or compared with a fixed set of allowed forms before it is returned. check_look_chain
 * is the strictest of these, as it judges a whole filter chain against the table in look_filters.
 */
#include "render/filters.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "ass/text.hpp"
#include "core/ascii.hpp"

namespace lumarro::render {

namespace {

// Goes on behind the inserted text, so a replacement may contain the searched text without being
// replaced again. The searched text must not be empty, since that would be found at every position
// without end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Converting a double outside the target's range is undefined in C++, so NaN, negative and too
// large values are caught before the cast.
uint64_t saturate_u64(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    // As a double this constant is 2^64, the first value that no longer fits, hence the >=.
    if (v >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

uint32_t saturate_u32(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True for empty text as well, so callers check the length themselves.
bool all_hex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return hex_value(c) >= 0; });
}

}  // namespace

// The shortest decimal text that reads back as the same double, never with an exponent: 1e20
// becomes "100000000000000000000" and 1e-7 becomes "0.0000001".
std::string real_text(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of("eE") == std::string::npos) return s;
    // Write it out in fixed form with enough digits, then drop trailing zeros.
    for (int precision = 1; precision <= 340; ++precision) {
        // Tries one more decimal each round until the text parses back to exactly v, which gives
        // the shortest fixed form.
        std::string f = fmt::format("{:.{}f}", v, precision);
        if (std::strtod(f.c_str(), nullptr) == v) {
            // Zeros are dropped only when there is a decimal point, so those of a whole number
            // stay.
            if (f.find('.') != std::string::npos) {
                while (f.back() == '0') f.pop_back();
                if (f.back() == '.') f.pop_back();
            }
            return f;
        }
    }
    return fmt::format("{:f}", v);
}

// The result is meant to stand between single quotes that the caller writes. There the backslashes
// reach the option parser, which removes them: C:\clips becomes C\:\\clips.
std::string escape_filter_path(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 8);
    for (char c : path) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ':':
                out += "\\:";
                break;
            // Close the quote, an escaped backslash and quote (so the option
            // parser keeps the apostrophe), then reopen the quote.
            case '\'':
                out += "'\\\\\\''";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string escape_drawtext(std::string_view text) {
    std::string s(text);
    // Backslashes come first; done later, this would double the ones that the following
    // replacements add.
    replace_all(s, "\\", "\\\\\\\\");
    replace_all(s, ":", "\\:");
    // drawtext expands "%" sequences itself, so a plain percent sign needs more escaping than a
    // colon: 50% becomes 50\\\%.
    replace_all(s, "%", "\\\\\\%");
    // Closes the quote, adds the escaped apostrophe and opens the quote again, so the text must
    // stand in single quotes.
    replace_all(s, "'", "'\\\\\\''");
    return s;
}

// Smooth start and stop by 3u² - 2u³, where u is progress divided by duration, held to 0..1. A
// quarter of the way gives 0.156, half gives 0.5. The expression contains commas, so it has to be
// quoted inside a filter chain.
std::string ease_expr(std::string_view progress, double duration) {
    // Keeps the division below from having a zero divisor.
    double d = std::max(duration, 0.05);
    std::string u = fmt::format("clip(({})/{:.3f},0,1)", progress, d);
    return fmt::format("(3*pow({0},2)-2*pow({0},3))", u);
}

// The horizontal and vertical shift as expressions. Fades and slides multiply a distance by 1 -
// eased, so they end at rest when eased reaches 1. The other two presets follow half a sine wave,
// which is zero at both ends and largest in the middle. An unknown preset doesn't move.
std::pair<std::string, std::string> motion_offsets(std::string_view preset, std::string_view local_time,
                                                   double duration, std::string_view eased, uint32_t width,
                                                   uint32_t height) {
    double d = std::max(duration, 0.05);
    std::string u = fmt::format("clip(({})/{:.3f},0,1)", local_time, d);
    std::string r = fmt::format("(1-{})", eased);
    // Whole pixels: 8 % of a height of 1080 is 86.4 and gives 86.
    auto px = [](double v) { return fmt::format("{}", static_cast<int64_t>(std::round(v))); };
    if (preset == "pop") return {"0", fmt::format("(-{}*sin({}*3.14159265))", px(height * 0.05), u)};
    if (preset == "fade-up") return {"0", fmt::format("({}*{})", px(height * 0.08), r)};
    if (preset == "fade-down") return {"0", fmt::format("(-{}*{})", px(height * 0.08), r)};
    if (preset == "slide-left") return {fmt::format("({}*{})", px(width * 0.14), r), "0"};
    if (preset == "slide-right") return {fmt::format("(-{}*{})", px(width * 0.14), r), "0"};
    if (preset == "zoom-in") return {fmt::format("({}*sin({}*3.14159265))", px(width * 0.04), u), "0"};
    return {"0", "0"};
}

double fit_font_size(double requested, std::string_view text, uint32_t width) {
    // Ems of the text: 0.6 a character, a whole em for East Asian wide and
    // full-width ones (Chinese, Japanese), which would otherwise run past the
    // frame's edges.
    double ems = 0;
    for (char32_t c : text::decode_utf8(text)) {
        auto ea = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        ems += ea == U_EA_WIDE || ea == U_EA_FULLWIDTH ? 1.0 : 0.6;
    }
    // Empty text counts as one character, which avoids dividing by zero.
    ems = std::max(ems, 0.6);
    // The text may fill 88 % of the width: 20 Latin letters are 12 ems, so at a width of 1080 the
    // limit is 79.2. The limit never falls below 12, while a smaller requested size is kept.
    double limit = std::max(12.0, width * 0.88 / ems);
    return std::min(requested, limit);
}

// ffmpeg's own VP9 decoder leaves out the alpha channel, which libvpx-vp9 decodes. The choice
// rests on the file extension alone, and the arguments must precede the file's -i.
std::vector<std::string> input_decoder_args(std::string_view path) {
    std::string lower = ascii_lower(path);
    if (lower.ends_with(".webm")) return {"-c:v", "libvpx-vp9"};
    return {};
}

// Repeats one frame without end and numbers the copies anew: with a time base of 1/rate, setpts=N
// puts frame N at N/rate seconds. The trim at the end is what stops the loop; rate 30 and "2.000"
// give 60 frames.
std::string still_frames(uint32_t rate, std::string_view seconds) {
    return fmt::format("loop=loop=-1:size=1,settb=1/{0},setpts=N,fps={0},trim=duration={1}", rate, seconds);
}

// Takes exactly six hex digits, with "#", "0x" or no prefix: "#FF8A2A" gives 255, 138, 42. Colour
// names and digits with alpha give no value.
std::optional<Rgb> parse_hex_colour(std::string_view text) {
    std::string t = std::string(text::trim(text));
    // A view into t, so t has to live as long as s is used.
    std::string_view s(t);
    if (s.starts_with("#"))
        s.remove_prefix(1);
    else if (s.starts_with("0x"))
        s.remove_prefix(2);
    if (s.size() != 6 || !all_hex(s)) return std::nullopt;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(hex_value(s[i]) * 16 + hex_value(s[i + 1])); };
    return Rgb{byte(0), byte(2), byte(4)};
}

namespace {
std::string hex_text(Rgb c) { return fmt::format("0x{:02X}{:02X}{:02X}", c.r, c.g, c.b); }
}  // namespace

// A background that doesn't parse is passed over as if it were missing, and the accent decides.
std::string card_background(const std::optional<std::string>& background, std::string_view accent) {
    if (background)
        if (auto c = parse_hex_colour(*background)) return hex_text(*c);
    if (auto a = parse_hex_colour(accent)) {
        // A twentieth of the accent on a nearly black base: 0xFF8A2A gives 0x1C1818. A black
        // accent gives 0x0F1116, the same as the fallback below.
        auto ch = [](uint8_t v, double add) {
            return static_cast<uint8_t>(std::clamp(std::round(v * 0.05 + add), 0.0, 255.0));
        };
        return hex_text(Rgb{ch(a->r, 15), ch(a->g, 17), ch(a->b, 22)});
    }
    return "0x0F1116";
}

std::string text_colour_on(std::string_view background) {
    if (auto c = parse_hex_colour(background)) {
        // Brightness weighted for the eye, from 0 to 255: yellow 0xFFCC00 reaches about 196 and
        // gets dark text, pure red about 76 and gets white. A background that can't be parsed also
        // gets white.
        double lum = 0.114 * c->b + (0.587 * c->g + 0.299 * c->r);
        if (lum > 160) return "0x111111";
    }
    return "white";
}

// Returns the trimmed text itself when it has the form of a colour, else the fallback, which isn't
// checked. The accepted forms leave no room for a comma, colon, quote or bracket, so the text
// can't end its option or start another filter.
std::string safe_colour(std::string_view text, std::string_view fallback) {
    std::string t = std::string(text::trim(text));
    std::string_view s(t);
    std::string_view colour = s, alpha;
    // Splits at the first "@"; a second one ends up in the alpha part and fails the number check.
    if (auto at = s.find('@'); at != std::string_view::npos) {
        colour = s.substr(0, at);
        alpha = s.substr(at + 1);
        // A plain decimal number ("0.5", "1", ".25").
        bool digits = false, dot = false, ok = !alpha.empty();
        for (char c : alpha) {
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !dot)
                dot = true;
            else
                ok = false;
        }
        // Needs a digit as well as valid characters, so "red@" and "red@." both give the fallback.
        if (!ok || !digits) return std::string(fallback);
    }
    std::string_view hex;
    if (colour.starts_with("#"))
        hex = colour.substr(1);
    else if (colour.starts_with("0x") || colour.starts_with("0X"))
        hex = colour.substr(2);
    // After a prefix there must be 6 or 8 hex digits; without one only letters are accepted. A
    // name is judged by its letters and not looked up.
    bool valid;
    if (colour.starts_with("#") || colour.starts_with("0x") || colour.starts_with("0X"))
        valid = (hex.size() == 6 || hex.size() == 8) && all_hex(hex);
    else
        valid = !colour.empty() && std::all_of(colour.begin(), colour.end(),
                                               [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    return valid ? t : std::string(fallback);
}

namespace {

// What a look option's value may hold.
enum class LookValue {
    Expr,    // a number or an arithmetic expression: digits, names, + - * / ( ) .
    Word,    // a name or flag set: letters, digits, "_", "+", "|"
    Points,  // a quoted curve point list: '0/0 0.5/0.6 1/1'
};

struct LookOption {
    std::string_view key;
    LookValue value;
};

struct LookFilter {
    std::string_view name;
    std::vector<LookOption> options;
    size_t positional = 0;  // leading values without a key
    // One kind covers all unnamed values of a filter. drawbox uses Word because its unnamed values
    // include a colour.
    LookValue positional_value = LookValue::Expr;
};

// The filters the colour looks use, with the options they may set. None of
// them reads, writes or loads anything; options that would (curves' psfile
// and plot) are not listed.
const std::vector<LookFilter>& look_filters() {
    using V = LookValue;
    // Built on the first call and kept for the process; the views in it point at string literals,
    // which outlive it.
    static const std::vector<LookFilter> filters{
        {"colorbalance",
         {{"rs", V::Expr},
          {"gs", V::Expr},
          {"bs", V::Expr},
          {"rm", V::Expr},
          {"gm", V::Expr},
          {"bm", V::Expr},
          {"rh", V::Expr},
          {"gh", V::Expr},
          {"bh", V::Expr},
          {"pl", V::Expr}}},
        {"curves",
         {{"all", V::Points},
          {"r", V::Points},
          {"g", V::Points},
          {"b", V::Points},
          {"m", V::Points},
          {"master", V::Points},
          {"red", V::Points},
          {"green", V::Points},
          {"blue", V::Points},
          {"preset", V::Word}}},
        {"eq",
         {{"contrast", V::Expr},
          {"brightness", V::Expr},
          {"saturation", V::Expr},
          {"gamma", V::Expr},
          {"gamma_r", V::Expr},
          {"gamma_g", V::Expr},
          {"gamma_b", V::Expr},
          {"gamma_weight", V::Expr}},
         4},
        {"hue", {{"h", V::Expr}, {"s", V::Expr}, {"H", V::Expr}, {"b", V::Expr}}, 2},
        {"unsharp",
         {{"luma_msize_x", V::Expr},
          {"luma_msize_y", V::Expr},
          {"luma_amount", V::Expr},
          {"chroma_msize_x", V::Expr},
          {"chroma_msize_y", V::Expr},
          {"chroma_amount", V::Expr},
          {"lx", V::Expr},
          {"ly", V::Expr},
          {"la", V::Expr},
          {"cx", V::Expr},
          {"cy", V::Expr},
          {"ca", V::Expr}},
         6},
        {"vignette",
         {{"angle", V::Expr},
          {"a", V::Expr},
          {"x0", V::Expr},
          {"y0", V::Expr},
          {"mode", V::Word},
          {"aspect", V::Expr},
          {"dither", V::Expr}},
         3},
        {"noise",
         {{"alls", V::Expr},
          {"allf", V::Word},
          {"c0s", V::Expr},
          {"c0f", V::Word},
          {"c1s", V::Expr},
          {"c1f", V::Word},
          {"c2s", V::Expr},
          {"c2f", V::Word},
          {"c3s", V::Expr},
          {"c3f", V::Word}}},
        {"drawbox",
         {{"x", V::Expr},
          {"y", V::Expr},
          {"w", V::Expr},
          {"h", V::Expr},
          {"width", V::Expr},
          {"height", V::Expr},
          {"color", V::Word},
          {"c", V::Word},
          {"thickness", V::Word},
          {"t", V::Word}},
         6,
         LookValue::Word},
        {"format", {{"pix_fmts", V::Word}}, 1, LookValue::Word},
    };
    return filters;
}

bool look_value_ok(std::string_view v, LookValue kind) {
    if (v.empty()) return false;
    // Reads v by reference, so once the Points case has cut off the quotes, it checks only what
    // stood between them.
    auto all_of = [&](auto ok) { return std::all_of(v.begin(), v.end(), [&](char c) { return ok(c); }); };
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    switch (kind) {
        // There is no comma among these characters, so functions with several arguments, such as
        // min(a,b), are refused.
        case LookValue::Expr:
            return all_of(
                [&](char c) { return alnum(c) || std::string_view("_.+-*/() ").find(c) != std::string_view::npos; });
        case LookValue::Word:
            return all_of([&](char c) { return alnum(c) || c == '_' || c == '+' || c == '|' || c == '.' || c == '@'; });
        case LookValue::Points:
            // The length check keeps a single quote character from counting as both the opening
            // and the closing one.
            if (v.size() < 2 || v.front() != '\'' || v.back() != '\'') return false;
            v = v.substr(1, v.size() - 2);
            return all_of([](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '/' || c == ' ' || c == '-';
            });
    }
    return false;
}

std::string look_refusal(std::string_view word) {
    return fmt::format("The colour look can't be used: \"{}\" reads or writes files.", word);
}

// Splits at a separator outside single quotes.
std::vector<std::string_view> split_outside_quotes(std::string_view text, char sep) {
    // The parts are views into the given text, which must outlive them. Empty parts are kept, so a
    // trailing separator gives an empty last part, and an unclosed quote takes the rest of the
    // text into one part.
    std::vector<std::string_view> parts;
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') quoted = !quoted;
        if (text[i] == sep && !quoted) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    parts.push_back(text.substr(from));
    return parts;
}

}  // namespace

// Succeeds only when each filter, option and value is found in the table or has the allowed form;
// the first mismatch is the answer. A blank chain succeeds, as there is nothing to apply.
// "eq=1.1:0.05:saturation=1.2" passes: two values by position, then a named one.
Status check_look_chain(std::string_view chain) {
    if (chain.find_first_of(";[]") != std::string_view::npos)
        return fail("The colour look can't be used: it may only hold one filter chain, without \";\", \"[\" or \"]\".");
    // Quotes only ever wrap a whole curve point list, and nothing is escaped:
    // ffmpeg unquotes and unescapes names before looking them up, so any other
    // quote or backslash could disguise a filter or an option.
    if (chain.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    if (chain.find('\\') != std::string_view::npos) return fail(look_refusal("\\"));
    for (std::string_view item : split_outside_quotes(chain, ',')) {
        size_t eq = item.find('=');
        // Without "=" the whole item is the name. It is compared exactly, so a space after a comma
        // or an added instance name leads to refusal.
        std::string_view name = item.substr(0, eq);
        auto filter = std::find_if(look_filters().begin(), look_filters().end(),
                                   [&](const LookFilter& f) { return f.name == name; });
        if (filter == look_filters().end()) return fail(look_refusal(name.empty() ? item : name));
        // A filter without options runs on its defaults, so there is nothing more to check.
        if (eq == std::string_view::npos) continue;
        size_t position = 0;
        bool named_seen = false;
        for (std::string_view option : split_outside_quotes(item.substr(eq + 1), ':')) {
            size_t oeq = option.find('=');
            // The first character is read only when an "=" was found, so the option can't be empty
            // there. A quoted value counts as positional even if it contains "=".
            if (oeq == std::string_view::npos || option.front() == '\'') {
                // A value given by position, before any named option.
                if (named_seen || position >= filter->positional || !look_value_ok(option, filter->positional_value))
                    return fail(look_refusal(option));
                ++position;
                continue;
            }
            named_seen = true;
            std::string_view key = option.substr(0, oeq), value = option.substr(oeq + 1);
            auto known = std::find_if(filter->options.begin(), filter->options.end(),
                                      [&](const LookOption& o) { return o.key == key; });
            if (known == filter->options.end()) return fail(look_refusal(key));
            // The kind belongs to the option, so the same text can pass for one key and fail for
            // another.
            if (!look_value_ok(value, known->value)) return fail(look_refusal(value));
        }
    }
    return {};
}

// Gives no value for a kind outside these four, so the caller has to test the answer before using
// it.
std::optional<std::pair<double, double>> light_timing(std::string_view kind) {
    if (kind == "leak") return std::pair{0.25, 0.65};
    if (kind == "bloom") return std::pair{0.25, 0.7};
    if (kind == "flash") return std::pair{0.08, 0.25};
    if (kind == "glitch") return std::pair{0.07, 0.2};
    return std::nullopt;
}

// Draws a radial gradient at half size, twice as wide as needed, and slides a window across it;
// the window is then scaled to the frame. start_offset is added to the time, so a piece can begin
// partway through the movement.
std::string leak_source(uint32_t variant, uint32_t width, uint32_t height, double rate, double duration,
                        double start_offset, double travel_time) {
    // Half the size, raised to an even number and at least 2: 1080 gives 540, 1918 gives 960.
    auto half_even = [](uint32_t v) {
        uint32_t h = v / 2;
        if (h % 2 == 1) h += 1;
        return std::max<uint32_t>(h, 2);
    };
    uint32_t hw = half_even(width), hh = half_even(height);
    uint32_t gw = 2 * hw;
    // Points of the gradient as fractions of its size, rounded down: for a width of 1920, gw is
    // 1920, x0 is 700 and x1 is 1497.
    uint32_t x0 = saturate_u32(0.365 * gw), y0 = saturate_u32(0.37 * hh), x1 = saturate_u32(0.78 * gw);
    static constexpr std::array<std::array<std::string_view, 3>, 3> palettes{{
        {"0xFFE7B0", "0xFF8A2A", "0xC0203A"},
        {"0xFFD6EC", "0xFF4F9A", "0x7A1FA2"},
        {"0xDDF3FF", "0x5AB8FF", "0x2A3BC0"},
    }};
    // Colour repeats every three variants and direction every two, so six successive variants all
    // look different.
    const auto& pal = palettes[variant % 3];
    // The window covers 70 % of its own width in travel_time: with hw 960 and 0.5 s that is 1344
    // pixels a second.
    double speed = hw * 0.7 / std::max(travel_time, 0.05);
    // Even variants move the window right from 0, odd ones left from hw. min and max stop it at
    // the gradient's edge, since it has only hw pixels of room.
    std::string crop = variant % 2 == 0 ? fmt::format("min({},({:.3f}+t)*{:.2f})", hw, start_offset, speed)
                                        : fmt::format("max(0,{}-({:.3f}+t)*{:.2f})", hw, start_offset, speed);
    return fmt::format(
        "gradients=s={0}x{1}:r={2}:d={3:.3f}:c0={4}:c1={5}:c2={6}:c3=0x000000:nb_colors=4:type=radial:"
        "speed=0.00001:x0={7}:y0={8}:x1={9}:y1={1},crop={10}:{1}:'{11}':0,scale={12}:{13}:flags=bilinear,"
        "format=gbrp",
        gw, hh, real_text(rate), duration, pal[0], pal[1], pal[2], x0, y0, x1, hw, crop, width, height);
}

// The blur grows with the frame so the glow looks alike at any size: a width of 1920 gives a sigma
// of 55.7.
std::string glow_chain(uint32_t width) {
    return fmt::format("gblur=sigma={:.1f},exposure=exposure=0.6,format=gbrp", std::max(width * 0.029, 1.0));
}

// Both streams are brought to planar RGB first, because screening the colour planes of YUV would
// shift the hues. The label starts both link names and must be unique in the graph. With
// eof_action=pass the base continues alone after the light has ended.
std::string screen_blend(std::string_view base, std::string_view label, std::string_view light, double opacity,
                         bool stop_with_base) {
    return fmt::format("{0},format=gbrp[{1}b];{2}[{1}o];[{1}b][{1}o]blend=all_mode=screen:all_opacity={3:.3f}{4}", base,
                       label, light, opacity, stop_with_base ? ":eof_action=pass" : "");
}

// With sense=source the four corners mark the part of the picture that is stretched over the whole
// frame, in the order top left, top right, bottom left, bottom right. eval=frame works the
// expressions out anew for each frame, so the view can move.
std::string rectangle_view(std::string_view x, std::string_view y, std::string_view w, std::string_view h, bool cubic) {
    return fmt::format(
        "perspective=x0='{0}':y0='{1}':x1='{0}+{2}':y1='{1}':x2='{0}':y2='{1}+{3}':x3='{0}+{2}':y3='{1}+{3}':"
        "sense=source:eval=frame:interpolation={4}",
        x, y, w, h, cubic ? "cubic" : "linear");
}

// The view is the frame divided by the zoom and centred: zoom 2 on 1920x1080 shows 960x540 from
// (480,270). The zoom is pasted behind a division sign, so a sum has to arrive in its own
// brackets.
std::string perspective_zoom(std::string_view zoom) {
    std::string w = fmt::format("(W/{})", zoom), h = fmt::format("(H/{})", zoom);
    std::string x = fmt::format("((W-{})/2)", w), y = fmt::format("((H-{})/2)", h);
    return rectangle_view(x, y, w, h);
}

bool is_handle_transition(std::string_view kind) {
    static constexpr std::array<std::string_view, 8> kinds{"ink",      "whip",     "slice",      "marker",
                                                           "dissolve", "scribble", "whip-right", "zoom-through"};
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// These three are also in the list of is_handle_transition, so a kind accepted here is accepted
// there too.
bool is_clip_transition(std::string_view kind) { return kind == "ink" || kind == "marker" || kind == "scribble"; }

// A start of 0 adds no arguments; 1500 ms gives "-ss" and "1.500". Placed before -i, they seek in
// that input.
std::vector<std::string> seek_args(uint64_t ms) {
    if (ms == 0) return {};
    return {"-ss", fmt::format("{:.3f}", double(ms) / 1000.0)};
}

std::vector<NarrationInput> narration_inputs(const std::vector<NarrationClipSpec>& clips) {
    std::vector<NarrationInput> out;
    for (const auto& c : clips) {
        // Skipped clips leave no gap, so positions in the answer may differ from those in the
        // given list.
        if (text::is_blank(c.path)) continue;
        double volume = std::clamp(c.volume, 0.0, 2.0);
        NarrationInput in;
        in.seek = seek_args(c.source_in_ms);
        in.path = c.path;
        // The tolerance is the double's rounding step at 1.0; at full volume the filter is left
        // out and the callers cope with an empty chain.
        if (std::abs(volume - 1.0) > 2.220446049250313e-16) in.volume_filter = fmt::format("volume={:.3f}", volume);
        in.start_ms = c.start_ms;
        out.push_back(std::move(in));
    }
    return out;
}

// Widens each span to whole frames: the first is rounded down, the end rounded up. At 30 frames a
// second, 1000 to 1050 ms gives 30 and 32. An empty span still gets one frame, so 1000 to 1000
// gives 30 and 31.
std::vector<std::pair<uint64_t, uint64_t>> frame_windows(const std::vector<std::pair<uint64_t, uint64_t>>& spans,
                                                         double rate) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    out.reserve(spans.size());
    for (auto [start, end] : spans) {
        uint64_t first = saturate_u64(std::floor(double(start) * rate / 1000.0));
        uint64_t last = saturate_u64(std::ceil(rate * double(end) / 1000.0));
        out.emplace_back(first, std::max(first + 1, last));
    }
    return out;
}

// Reads hours, minutes and seconds: "00:01:02.50" gives 62.5. Fewer than three parts, or an empty
// one among the first three, give no value.
std::optional<double> parse_clock_seconds(std::string_view text) {
    std::string t = std::string(text::trim(text));
    std::vector<std::string_view> parts;
    std::string_view rest(t);
    while (true) {
        auto colon = rest.find(':');
        parts.push_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (parts.size() < 3) return std::nullopt;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        auto p = parts[i];
        if (p.empty()) return std::nullopt;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v[i]);
        // The number has to use up its whole part, so "12s" is refused instead of being read as
        // 12.
        if (ec != std::errc() || end != p.data() + p.size()) return std::nullopt;
    }
    return v[0] * 3600 + v[1] * 60 + v[2];
}

}  // namespace lumarro::render
