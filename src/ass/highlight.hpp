#pragma once
// The events of one caption: a single karaoke event whose words fill with the
// highlight colour in spoken order, or one event per word that picks out the
// spoken word (coloured, boxed, swelling, with later words dimmed, or sliding
// into place).

#include <string>
#include <string_view>
#include <vector>

#include "ass/captions.hpp"
#include "render/request.hpp"

namespace lumarro::ass {

// Style values of one script, computed once.
struct StyleValues {
    std::string text_colour;       // ASS form
    std::string outline_colour;    // ASS form
    std::string highlight_colour;  // ASS form
    std::string highlight_bg_colour;
    std::string animation;  // "none", "pop", "ghost", "slide_up" or "karaoke"
    bool highlight_word = false;
    std::string highlight_style;
    uint32_t outline_size = 0;
    int64_t box_border = 3;
    int alignment = 2;
    int margin_v = 90;
    PlayRes res;
    WidthSource widths;
    double max_width = 1;
};

// One caption: its time on the video, its timeline words, the same words
// trimmed and escaped, and its direction.
struct CaptionGroup {
    double start = 0;
    double end = 0;
    std::vector<render::WordTiming> words;
    std::vector<std::string> plain;
    bool rtl = false;
};

// "Dialogue: 0,{start},{end},Default,,0,0,0,,{text}" and a line feed.
void append_dialogue(std::string& out, double start, double end, std::string_view text);

// Appends the events of a caption that is animated or highlighted.
void append_styled_events(std::string& out, const CaptionGroup& group, const StyleValues& style);

// Length of the swell of the spoken word in an event of d milliseconds.
int64_t pop_peak_ms(int64_t d);
// The slide-up tag of an event of d milliseconds.
std::string slide_tag(const StyleValues& style, int64_t d);

}  // namespace lumarro::ass
