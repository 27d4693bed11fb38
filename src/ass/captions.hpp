#pragma once
// The burned-in captions script: places every narrated word of a request on
// the video's timeline, cuts the words into captions, times them and writes
// one Advanced SubStation Alpha ("v4.00+") script with a single style that
// libass draws over the video. How the spoken word of a caption is picked
// out lives in ass/highlight.hpp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "render/request.hpp"

namespace lumarro::ass {

// Glyph advances of the caption font, for laying out right-to-left lines.
struct CaptionMetrics {
    std::unordered_map<char32_t, double> advances;  // font units
    double units_per_em = 0;
    double size = 0;
    double default_advance = 0;
};

// Measures every mapped code point of the Basic Multilingual Plane of the
// font file (face 0); nothing when the file can't be read or parsed.
std::optional<CaptionMetrics> load_caption_metrics(const std::filesystem::path& font_file, double size);

// Where widths come from: the font's table, or an estimate from the size.
struct WidthSource {
    const CaptionMetrics* metrics = nullptr;
    double size = 0;
};

// "#RRGGBB", "#RRGGBBAA" or a colour name as an ASS colour ("&HAABBGGRR").
std::string ass_colour(std::string_view colour);
// Seconds as "H:MM:SS.CC".
std::string ass_timestamp(double seconds);
// Braces escaped and each backslash followed by a word joiner (U+2060), so a
// word is never read as an override tag or an escape and shows as written.
std::string escape_ass_text(std::string_view text);
// A scene's words with their times scaled into the scene when the last word
// ends after it.
std::vector<render::WordTiming> fit_words_to_scene(const std::vector<render::WordTiming>& words, uint64_t duration_ms);
// "rtl", "ltr", or decided from the caption's letters.
bool caption_is_rtl(std::string_view direction, std::string_view text);
// The Dialogue text of one caption event: tokens (words with their tags)
// joined for left-to-right captions; broken into lines by width and laid out
// run by run, right to left, for right-to-left captions.
std::string layout_caption_text(const std::vector<std::string>& tokens, const std::vector<std::string>& plain, bool rtl,
                                const WidthSource& widths, double max_width);

// Script size: 1080 high for landscape and square frames, 1920 for portrait.
struct PlayRes {
    uint64_t x = 1;
    uint64_t y = 1080;
};
PlayRes play_res(uint32_t width, uint32_t height);

// The whole script of a request.
std::string build_ass_captions(const render::RenderRequest& req, const CaptionMetrics* metrics);

// Builds the script, measuring the caption font when its file is given, and
// writes it to `target` (through a temporary file and a rename). Answers the
// path as text, or "failed to write ass: {}".
Result<std::string> write_ass_captions(const std::filesystem::path& target, const render::RenderRequest& req,
                                       const std::optional<std::filesystem::path>& font_file);

}  // namespace lumarro::ass
