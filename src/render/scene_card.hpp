#pragma once
// The text card of a scene: one styled line (or two) of text drawn with
// ffmpeg's text and box filters in one of sixteen templates, with the
// template's entrance animation and accent drawing.

#include <string>

#include "render/request.hpp"
#include "render/scene_fx.hpp"

namespace lumarro::render {

struct CardStyle {
    std::string font_file;       // may be empty when the caption font was not found
    double base_size = 48;       // the caption size in output pixels
    std::string default_accent;  // the caption highlight colour
};

// The card's template: the name when it is one of the sixteen, else "statement".
std::string card_template(std::string_view name);

// The filters drawing the card over a scene of `scene_seconds`.
std::string text_card(const GraphicCardSpec& card, const CardStyle& style, double scene_seconds, const FrameFormat& f);

}  // namespace lumarro::render
