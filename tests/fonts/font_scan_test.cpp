#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "fonts/font_scan.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::TestApp;

// Fonts from Debian packages installed by scripts/setup.
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const fs::path kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const fs::path kDejaVuSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const fs::path kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const fs::path kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const fs::path kInterVariable = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

void copy_font(const fs::path& from, const fs::path& to) {
    ASSERT_TRUE(fs::exists(from)) << from << " is missing: run scripts/setup";
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

uint16_t be16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) << 8 | static_cast<unsigned char>(d[at + 1]));
}
uint32_t be32(const std::string& d, size_t at) { return uint32_t(be16(d, at)) << 16 | be16(d, at + 2); }
void put16(std::string& d, size_t at, uint16_t v) {
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v & 0xFF);
}

// Rewrites the naming records of a font file in place: the callback gets the
// byte offsets of each record's platform id and name id and of its UTF-16 text.
struct NameRecord {
    size_t platform_at, name_id_at, text_at;
    uint16_t platform, name_id, length;
};
void patch_names(const fs::path& file, const std::function<void(std::string&, const NameRecord&)>& fn) {
    std::string d = testing::read_file(file);
    uint16_t tables = be16(d, 4);
    for (uint16_t t = 0; t < tables; ++t) {
        size_t rec = 12 + 16 * size_t(t);
        if (d.compare(rec, 4, "name") != 0) continue;
        size_t name = be32(d, rec + 8);
        uint16_t count = be16(d, name + 2);
        size_t strings = name + be16(d, name + 4);
        for (uint16_t i = 0; i < count; ++i) {
            size_t r = name + 6 + 12 * size_t(i);
            fn(d, NameRecord{r, r + 6, strings + be16(d, r + 10), be16(d, r), be16(d, r + 6), be16(d, r + 8)});
        }
    }
    testing::write_file(file, d);
}

// The order in which the folder listing yields these names.
std::vector<std::string> listing_order(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}
size_t listed_at(const fs::path& dir, const std::string& name) {
    auto names = listing_order(dir);
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(Fonts, FixtureFolderGivesTheExactListInFamilyOrder) {
    TestApp app;
    fs::path dir = app.dir / "resources" / "fonts";
    fs::create_directories(dir);
    copy_font(kDejaVuSans, dir / "DejaVuSans.ttf");                // Latin and Arabic (right to left)
    copy_font(kDejaVuSansBold, dir / "DejaVuSans-Bold.ttf");       // same family: one entry stands for both
    copy_font(kDejaVuSerif, dir / "DejaVuSerif.TTF");              // upper-case extension
    copy_font(kDroidFallback, dir / "DroidSansFallbackFull.ttf");  // CJK fallback
    copy_font(kInterVariable, dir / "Inter.var.ttf");              // variable font
    copy_font(kDejaVuMono, dir / "Mono.ttc");                      // collections and web fonts are not read
    copy_font(kDejaVuMono, dir / "Mono.woff2");
    testing::write_file(dir / "Damaged.ttf", testing::read_file(kDejaVuMono).substr(0, 3000));
    testing::write_file(dir / "Junk.otf", "not a font at all");
    fs::create_directory(dir / "Folder.ttf");
    // No usable naming record (only Macintosh ones): listed under the file name.
    copy_font(kDejaVuSerifBold, dir / "Plain Name.otf");
    patch_names(dir / "Plain Name.otf", [](std::string& d, const NameRecord& r) { put16(d, r.platform_at, 1); });

    fs::path sans =
        dir / (listed_at(dir, "DejaVuSans.ttf") < listed_at(dir, "DejaVuSans-Bold.ttf") ? "DejaVuSans.ttf"
                                                                                        : "DejaVuSans-Bold.ttf");
    json::Out expected = json::Out::array();
    auto add = [&](const char* family, const fs::path& path, std::vector<std::string> scripts, bool rtl, bool var) {
        expected.push_back(to_json(FontInfo{family, path.string(), std::move(scripts), rtl, var}));
    };
    add("DejaVu Sans", sans, {"latin", "cyrillic", "greek", "arabic", "hebrew"}, true, false);
    add("DejaVu Serif", dir / "DejaVuSerif.TTF", {"latin", "cyrillic", "greek"}, false, false);
    add("Droid Sans Fallback", dir / "DroidSansFallbackFull.ttf", {"cjk", "kana"}, false, false);
    add("Inter", dir / "Inter.var.ttf", {"latin", "cyrillic", "greek"}, false, true);
    add("Plain Name", dir / "Plain Name.otf", {"latin", "cyrillic", "greek"}, false, false);

    auto a = call(app.dispatcher, "list_fonts");
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, expected.dump());
}

TEST(Fonts, TypographicFamilyFirstAndOnlyUnicodeOrWindowsRecords) {
    testing::TempDir dir;
    // The Windows full name (id 4) becomes the typographic family (id 16);
    // the Macintosh id 16 record before it in table order does not count.
    copy_font(kDejaVuSerifBold, dir / "a.ttf");
    patch_names(dir / "a.ttf", [](std::string& d, const NameRecord& r) {
        if (r.platform != 3) return;
        if (r.name_id == 16) put16(d, r.name_id_at, 17);
        if (r.name_id == 4) put16(d, r.name_id_at, 16);
    });
    auto a = describe_font_file(dir / "a.ttf");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->family, "DejaVu Serif Bold");

    // Without any id 16 record the font family (id 1) is used.
    copy_font(kDejaVuSerifBold, dir / "b.ttf");
    patch_names(dir / "b.ttf", [](std::string& d, const NameRecord& r) {
        if (r.name_id == 16) put16(d, r.name_id_at, 17);
    });
    EXPECT_EQ(describe_font_file(dir / "b.ttf")->family, "DejaVu Serif");

    // A Windows record whose text is not valid UTF-16 is passed over.
    copy_font(kDejaVuSerifBold, dir / "c.ttf");
    bool broke = false;
    patch_names(dir / "c.ttf", [&](std::string& d, const NameRecord& r) {
        if (r.platform == 3 && (r.name_id == 16 || r.name_id == 1)) {
            put16(d, r.text_at, 0xDC00);  // a lone low surrogate
            broke = true;
        }
    });
    ASSERT_TRUE(broke);
    EXPECT_EQ(describe_font_file(dir / "c.ttf")->family, "c");
}

TEST(Fonts, FamiliesSortCaseInsensitivelyAndStably) {
    testing::TempDir dir;
    // "DejaVu Sans" and "dejaVu Sans" differ in bytes, so both stay; they
    // compare equal lower-cased and keep their listing order.
    copy_font(kDejaVuSans, dir / "upper.ttf");
    copy_font(kDejaVuSansBold, dir / "lower.ttf");
    patch_names(dir / "lower.ttf", [](std::string& d, const NameRecord& r) {
        if (r.platform == 3 && (r.name_id == 1 || r.name_id == 16)) put16(d, r.text_at, 'd');
    });
    copy_font(kDejaVuSerif, dir / "serif.ttf");
    patch_names(dir / "serif.ttf", [](std::string& d, const NameRecord& r) {
        if (r.platform == 3 && (r.name_id == 1 || r.name_id == 16)) put16(d, r.text_at, 'a');
    });
    auto fonts = scan_fonts_in(dir.path());
    ASSERT_TRUE(fonts) << fonts.error();
    std::vector<std::string> got;
    for (const auto& f : *fonts) got.push_back(f.family);
    bool upper_listed_first = listed_at(dir.path(), "upper.ttf") < listed_at(dir.path(), "lower.ttf");
    std::vector<std::string> want = {"aejaVu Serif", upper_listed_first ? "DejaVu Sans" : "dejaVu Sans",
                                     upper_listed_first ? "dejaVu Sans" : "DejaVu Sans"};
    EXPECT_EQ(got, want);
}

TEST(Fonts, FolderLookupAndErrors) {
    TestApp app;
    // No fonts folder anywhere: an empty list, no error. (The tests run in
    // the build folder, which has none.)
    if (!fonts_dir(app.host)) {
        EXPECT_EQ(call(app.dispatcher, "list_fonts").text, "[]");
    }

    fs::create_directories(app.dir / "resources" / "fonts");
    EXPECT_EQ(fonts_dir(app.host), app.dir / "resources" / "fonts");
    EXPECT_EQ(call(app.dispatcher, "list_fonts").text, "[]");

    // The resource folder comes before the working folder, which comes
    // before the development checkout's "resources/fonts".
    fs::path saved = fs::current_path();
    testing::TempDir cwd;
    fs::current_path(cwd.path());
    fs::create_directories(cwd / "fonts");
    fs::create_directories(cwd / "resources" / "fonts");
    auto first = fonts_dir(app.host);
    fs::remove_all(app.dir / "resources" / "fonts");
    auto second = fonts_dir(app.host);
    fs::remove_all(cwd / "fonts");
    auto third = fonts_dir(app.host);
    fs::current_path(saved);
    EXPECT_EQ(first, app.dir / "resources" / "fonts");
    EXPECT_EQ(second, cwd / "fonts");
    EXPECT_EQ(third, cwd / "resources" / "fonts");

    auto missing = scan_fonts_in(app.dir / "none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "failed to read fonts dir " + (app.dir / "none").string() + ": No such file or directory");
}

}  // namespace
}  // namespace lumarro
