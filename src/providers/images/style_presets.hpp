#pragma once
// The picture-style presets: one row per picture style the interface offers
// (and stickanimationstyle, which it does not offer), each a prefix put in
// front of the shot's description and a look put behind it. The look's
// sentences give the medium and drawing, the light, the palette, the framing
// and the mood; the closing clause that forbids text is added by the table.

#include <span>
#include <string>
#include <string_view>

namespace lumarro::images {

struct StylePreset {
    std::string_view key;          // the style key (see style_key)
    std::string_view prefix;       // ends with a space
    std::string_view look;         // starts with ". ", ends with the mood sentence
    bool forbids_numbers = false;  // the diagram-like styles forbid numbers too
};

inline constexpr size_t kStylePresetCount = 112;

// The longest that a preset's prefix and look together may be, in characters,
// so that a description of usual length still fits the shortest prompt limit
// of the services (3000 characters).
inline constexpr size_t kStyleTextCap = 800;

std::span<const StylePreset> style_presets();

// The style text without every character that is not an ASCII letter or
// digit, lower-cased: "Comic Book", "comic-book" and "comic_book" give "comicbook".
std::string style_key(std::string_view style);

// The preset of a style key, or nullptr.
const StylePreset* find_style_preset(std::string_view key);

// "NO TEXT, no words, [no numbers, ]no writing, no captions, no labels."
std::string_view no_text_clause(const StylePreset& preset);

// prefix + description + look + " " + the closing clause.
std::string preset_prompt(const StylePreset& preset, std::string_view description);

}  // namespace lumarro::images
