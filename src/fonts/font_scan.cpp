/*
 * Finds the fonts folder, opens each font in it with FreeType and returns one sorted entry per
 * family. A scan creates one FreeType library and passes it to describe() for each file, which
 * reads the file into memory, opens a face on those bytes and asks it for names, glyphs and
 * tables. A file that cannot be described is skipped, while a folder that cannot be opened is an
 * error. Lifetimes matter here: the library must outlive its faces, and each face the bytes it was
 * made from.
 */
#include "fonts/font_scan.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_IDS_H
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <fmt/format.h>
#include <algorithm>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "platform/known_folders.hpp"
#include "scenesync/sync_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

std::optional<fs::path> fonts_dir(Host& host) {
    std::vector<fs::path> candidates;
    if (auto r = host.resource_dir()) candidates.push_back(*r / "fonts");
    if (auto e = platform::executable_dir()) candidates.push_back(*e / "fonts");
    // With an error code these calls report failure instead of throwing, so an unreadable working
    // folder merely drops its two candidates.
    std::error_code ec;
    if (auto cwd = fs::current_path(ec); !ec) {
        candidates.push_back(cwd / "fonts");
        // In a development checkout the working folder is the source tree,
        // whose shipped files live under "resources".
        candidates.push_back(cwd / "resources" / "fonts");
    }
    for (const auto& c : candidates) {
        if (fs::is_directory(c, ec)) return c;
    }
    return std::nullopt;
}

json::Out to_json(const FontInfo& f) {
    json::Out o = json::Out::object();
    o["family"] = f.family;
    o["path"] = f.path;
    o["scripts"] = f.scripts;
    o["rtl"] = f.rtl;
    o["variable"] = f.variable;
    return o;
}

namespace {

// Writing systems and the character whose glyph shows that a font covers them.
struct Probe {
    const char* name;
    char32_t ch;
};
// The order here is the order of the names in FontInfo::scripts. One character stands for its
// whole writing system, so a match does not prove full coverage. The "arabic" and "hebrew" names
// are compared as text in describe() to set rtl, so renaming them here means changing them there.
constexpr Probe kProbes[] = {
    {"latin", 0x0041},      {"cyrillic", 0x0416}, {"greek", 0x03A9}, {"arabic", 0x0627}, {"hebrew", 0x05D0},
    {"devanagari", 0x0905}, {"bengali", 0x0985},  {"tamil", 0x0B85}, {"telugu", 0x0C05}, {"thai", 0x0E01},
    {"cjk", 0x6F22},        {"hangul", 0xD55C},   {"kana", 0x3042},
};

// Owns the library handle. A failed start leaves get() null, which Face accepts by staying empty,
// so describe() then answers nothing without a check of its own.
class FreeType {
public:
    FreeType() { ok_ = FT_Init_FreeType(&lib_) == 0; }
    ~FreeType() {
        if (ok_) FT_Done_FreeType(lib_);
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
    FT_Library get() const { return ok_ ? lib_ : nullptr; }

private:
    FT_Library lib_ = nullptr;
    bool ok_ = false;
};

// Owns the first face (index 0) of a font held in memory. FreeType keeps a pointer to the data and
// does not copy it, so the string must stay alive and unchanged until this object is destroyed.
class Face {
public:
    Face(FT_Library lib, const std::string& data) {
        if (!lib) return;
        if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()), 0,
                               &face_) != 0)
            face_ = nullptr;
    }
    ~Face() {
        if (face_) FT_Done_Face(face_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return face_; }

private:
    FT_Face face_ = nullptr;
};

// Strict UTF-16 big-endian to UTF-8 (a trailing odd byte is ignored).
std::optional<std::string> utf16be_to_utf8(const FT_Byte* p, FT_UInt len) {
    std::string out;
    auto unit = [&](FT_UInt i) -> char32_t { return static_cast<char32_t>((p[2 * i] << 8) | p[2 * i + 1]); };
    FT_UInt n = len / 2;
    for (FT_UInt i = 0; i < n; ++i) {
        char32_t c = unit(i);
        // Characters above U+FFFF come as a high and a low half. D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A half without its partner makes the whole text undecodable.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= n) return std::nullopt;
            char32_t lo = unit(i + 1);
            if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            // The low half is already used, so the loop must not read it as a character.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        append_utf8(out, c);
    }
    return out;
}

// The first decodable Unicode or Windows naming record with this name id,
// in table order; the record's language plays no part.
std::optional<std::string> name_record(FT_Face face, FT_UShort name_id) {
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName rec;
        if (FT_Get_Sfnt_Name(face, i, &rec) != 0 || rec.name_id != name_id) continue;
        bool unicode = rec.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                       (rec.platform_id == TT_PLATFORM_MICROSOFT &&
                        (rec.encoding_id == TT_MS_ID_SYMBOL_CS || rec.encoding_id == TT_MS_ID_UNICODE_CS));
        if (!unicode) continue;
        // A record that fails to decode does not end the search; a later one with the same id may
        // still serve.
        if (auto text = utf16be_to_utf8(rec.string, rec.string_len)) return text;
    }
    return std::nullopt;
}

// Tries each Unicode charmap, since a font can carry several with different coverage. Glyph index
// 0 is the missing-glyph box and counts as not covered. The face is left with whichever charmap
// was selected last.
bool has_glyph(FT_Face face, char32_t ch) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap cm = face->charmaps[i];
        if (cm->encoding != FT_ENCODING_UNICODE) continue;
        if (FT_Set_Charmap(face, cm) == 0 && FT_Get_Char_Index(face, ch) != 0) return true;
    }
    return false;
}

std::string lower_case(const std::string& s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    // The root locale keeps the sort order the same on every machine; Turkish rules, for example,
    // would lower "I" to a dotless i.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::optional<FontInfo> describe(FT_Library lib, const fs::path& file) {
    // The file's bytes live exactly as long as the face made of them.
    auto data = platform::read_file_bytes(file);
    if (!data) return std::nullopt;
    Face face(lib, *data);
    FT_Face f = face.get();
    if (!f || !FT_IS_SFNT(f)) return std::nullopt;

    FontInfo info;
    // The typographic family comes first because the older family name often includes the style,
    // as in "Name Light", which would split one family into several. The file name without its
    // extension is the last resort.
    if (auto n = name_record(f, TT_NAME_ID_TYPOGRAPHIC_FAMILY))
        info.family = *n;
    else if (auto n1 = name_record(f, TT_NAME_ID_FONT_FAMILY))
        info.family = *n1;
    else
        info.family = path_text(file.stem());
    for (const auto& p : kProbes) {
        if (has_glyph(f, p.ch)) info.scripts.emplace_back(p.name);
    }
    info.rtl = std::ranges::any_of(info.scripts, [](const std::string& s) { return s == "arabic" || s == "hebrew"; });
    FT_ULong fvar_len = 0;
    // With no buffer and a length of zero FreeType only reports the table's size, so success means
    // the table exists and nothing is loaded.
    info.variable = FT_Load_Sfnt_Table(f, TTAG_fvar, 0, nullptr, &fvar_len) == 0;
    info.path = path_text(file);
    return info;
}

}  // namespace

std::optional<FontInfo> describe_font_file(const fs::path& file) {
    FreeType ft;
    return describe(ft.get(), file);
}

Result<std::vector<FontInfo>> scan_fonts_in(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return fail(fmt::format("failed to read fonts dir {}: {}", path_text(dir), ec.message()));
    FreeType ft;
    std::vector<FontInfo> fonts;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A listing error partway ends the scan, and the fonts gathered so far are still returned.
        if (ec) break;
        std::string ext = lowercase_extension(it->path().filename());
        if (ext != "ttf" && ext != "otf") continue;  // collections and web fonts are not read
        auto info = describe(ft.get(), it->path());
        if (!info) continue;
        // One entry per family: the first file found keeps it.
        bool seen = std::ranges::any_of(fonts, [&](const FontInfo& f) { return f.family == info->family; });
        // Names are compared exactly here, so "Nova" and "nova" both stay and end up side by side
        // after the sort.
        if (!seen) fonts.push_back(std::move(*info));
    }
    // Lower-cases each name once and sorts the keys with their indices. Families Zeta and alpha
    // give (zeta, 0) and (alpha, 1), which sort to alpha, Zeta. The stable sort keeps listing
    // order for equal keys.
    std::vector<std::pair<std::string, size_t>> keys;
    for (size_t i = 0; i < fonts.size(); ++i) keys.emplace_back(lower_case(fonts[i].family), i);
    std::ranges::stable_sort(keys, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FontInfo> sorted;
    // Each index occurs once in keys, so no entry is moved from twice.
    for (const auto& k : keys) sorted.push_back(std::move(fonts[k.second]));
    return sorted;
}

Result<std::vector<FontInfo>> scan_fonts(Host& host) {
    auto dir = fonts_dir(host);
    if (!dir) return std::vector<FontInfo>{};
    return scan_fonts_in(*dir);
}

}  // namespace lumarro
