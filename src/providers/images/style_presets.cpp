/*
 * Finds a picture style in a constant table and builds the prompt from its row. find_style_preset
 * compares keys exactly, so a style text goes through style_key first; the row found is then
 * handed to preset_prompt, which adds the clause chosen by no_text_clause.
 */
#include "providers/images/style_presets.hpp"

#include <array>

namespace lumarro::images {

namespace {

constexpr std::string_view kPresetNoText = "NO TEXT, no words, no writing, no captions, no labels.";
constexpr std::string_view kNoTextNoNumbers = "NO TEXT, no words, no numbers, no writing, no captions, no labels.";

constexpr StylePreset kPresets[] = {
#include "providers/images/style_presets.inc"
};
static_assert(std::size(kPresets) == kStylePresetCount);

}  // namespace

std::span<const StylePreset> style_presets() { return kPresets; }

std::string style_key(std::string_view style) {
    std::string key;
    for (char c : style) {
        // Bytes outside ASCII fail both tests and are dropped: "Café 2" gives "caf2".
        if (c >= 'A' && c <= 'Z')
            key.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key.push_back(c);
    }
    return key;
}

const StylePreset* find_style_preset(std::string_view key) {
    for (const auto& preset : kPresets)
        if (preset.key == key) return &preset;
    // A pointer that is found stays valid for the whole run, as the table is static.
    return nullptr;
}

std::string_view no_text_clause(const StylePreset& preset) {
    return preset.forbids_numbers ? kNoTextNoNumbers : kPresetNoText;
}

std::string preset_prompt(const StylePreset& preset, std::string_view description) {
    std::string out;
    // The 80 covers the space and the longer clause, which has 66 characters.
    out.reserve(preset.prefix.size() + description.size() + preset.look.size() + 80);
    out.append(preset.prefix).append(description).append(preset.look).append(" ").append(no_text_clause(preset));
    return out;
}

}  // namespace lumarro::images
