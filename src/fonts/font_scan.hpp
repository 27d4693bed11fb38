#pragma once
// Fonts shipped with the application: where their folder is, and what each
// font file in it offers (family name, writing systems covered, direction,
// variable or not). The interface lists them with `list_fonts`; the render
// job looks a family up in a fresh scan.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "platform/host.hpp"

namespace lumarro {

// The first of "<resources>/fonts", "<executable folder>/fonts",
// "<working folder>/fonts" and "<working folder>/resources/fonts" (a
// development checkout) that exists as a folder (links followed); nothing
// when none does, which is no error.
std::optional<std::filesystem::path> fonts_dir(Host& host);

struct FontInfo {
    std::string family;
    std::string path;
    std::vector<std::string> scripts;  // names of the writing systems covered, in probe order
    bool rtl = false;                  // covers Arabic or Hebrew
    bool variable = false;             // has a font-variations table
};
json::Out to_json(const FontInfo& f);

// Describes one font file, or nothing when it cannot be read or is no font.
std::optional<FontInfo> describe_font_file(const std::filesystem::path& file);

// The .ttf and .otf fonts directly in a folder, one per family (the first
// found in listing order), sorted by lower-cased family name.
Result<std::vector<FontInfo>> scan_fonts_in(const std::filesystem::path& dir);

// scan_fonts_in(fonts_dir(host)); an empty list when there is no fonts folder.
Result<std::vector<FontInfo>> scan_fonts(Host& host);

}  // namespace lumarro
