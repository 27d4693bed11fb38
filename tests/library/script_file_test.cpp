/*
 * Checks how script and character files are read, and how character files are saved, through the
 * app's dispatcher. The tests put files into a temporary folder, send their paths as JSON and
 * compare the answers word for word, since a refusal is told apart from another only by its
 * sentence. Size limits are tested at the exact limit and one byte above it. The save test also
 * lowers the file size limit of the test process for one call, and has to restore it before going
 * on.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "library/character_file.hpp"
#include "library/script_file.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::read_file;
using testing::write_file;

// Building the arguments with the JSON library escapes quotes and backslashes that a path may
// contain.
std::string path_args(const fs::path& p) { return nlohmann::json{{"path", p.string()}}.dump(); }

TEST(ScriptRead, ChecksTypeSizeAndEncoding) {
    testing::TestApp app;
    testing::TempDir dir;
    // The upper-case extension has to be accepted, and both byte order marks at the start have to
    // go, not just the first.
    write_file(dir / "notes.TXT", "\xEF\xBB\xBF\xEF\xBB\xBFHello \xE2\x80\x94 world\n");
    write_file(dir / "exact.md", std::string(kScriptSizeLimit, 'a'));
    write_file(dir / "over.srt", std::string(kScriptSizeLimit + 1, 'a'));
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first one, after "H".
    write_file(dir / "utf16.text", std::string("\xFF\xFEH\0i\0", 6));
    write_file(dir / "notes.docx", "x");
    write_file(dir / "README", "x");
    // A folder with an accepted extension gets past the type check and has to be refused for not
    // being a file.
    fs::create_directories(dir / "story.txt");

    auto ok = call(app.dispatcher, "script_read", path_args(dir / "notes.TXT"));
    ASSERT_TRUE(ok.ok) << ok.text;
    EXPECT_EQ(nlohmann::json::parse(ok.text), "Hello \u2014 world\n");
    auto exact = call(app.dispatcher, "script_read", path_args(dir / "exact.md"));
    EXPECT_TRUE(exact.ok) << exact.text.substr(0, 100);

    // One byte over the limit still rounds down to 8, so that sentence names 8 MB twice. A name
    // without an extension is reported as a bare ".".
    struct Case {
        const char* file;
        std::string sentence;
    } cases[] = {
        {"over.srt", "script is 8 MB \u2014 the limit is 8 MB"},
        {"utf16.text", "script is not valid UTF-8 text"},
        {"notes.docx", "unsupported script file type: .docx (expected txt, md, srt, text)"},
        {"README", "unsupported script file type: . (expected txt, md, srt, text)"},
        {"story.txt", "not a file"},
        {"missing.txt", "could not open script: No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(app.dispatcher, "script_read", path_args(dir / c.file)).text, c.sentence);

    // The size in the sentence is whole mebibytes: a 20 MiB file says 20.
    fs::resize_file(dir / "over.srt", 20 * 1'048'576 + 5);
    EXPECT_EQ(call(app.dispatcher, "script_read", path_args(dir / "over.srt")).text,
              "script is 20 MB \u2014 the limit is 8 MB");
}

TEST(CharacterFile, ReadsAndRefusesByExtensionSizeAndEncoding) {
    testing::TestApp app;
    testing::TempDir dir;
    // Unlike in a script, the byte order mark stays in the answer, and the content need not be
    // JSON: reading checks the extension, size and encoding only.
    write_file(dir / "hero.Json", "\xEF\xBB\xBFnot json but text");
    write_file(dir / "exact.json", std::string(kCharacterSizeLimit, ' '));
    write_file(dir / "big.json", std::string(kCharacterSizeLimit + 1, ' '));
    // 0xC3 opens a two-byte character, but 0x28 cannot continue one.
    write_file(dir / "bin.json", "\xC3\x28");
    auto ok = call(app.dispatcher, "character_file_read", path_args(dir / "hero.Json"));
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(nlohmann::json::parse(ok.text), "\xEF\xBB\xBFnot json but text");
    EXPECT_TRUE(call(app.dispatcher, "character_file_read", path_args(dir / "exact.json")).ok);

    // hero.json5 and hero are never created, so their sentence shows that the extension is checked
    // before the file is opened.
    struct Case {
        std::string file;
        std::string sentence;
    } cases[] = {
        {"big.json", "This file is too large to be a character"},
        {"bin.json", "This file is not a character: it is not text"},
        {"hero.json5", "A character file ends in .json"},
        {"hero", "A character file ends in .json"},
        {"gone.json", "Could not open " + (dir / "gone.json").string() + ": No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(app.dispatcher, "character_file_read", path_args(dir / c.file)).text, c.sentence) << c.file;
}

TEST(CharacterFile, SaveReplacesTheFileWholeAndAFailedSaveKeepsTheOldOne) {
    testing::TestApp app;
    testing::TempDir dir;
    auto save = [&](const fs::path& p, const std::string& text) {
        return call(app.dispatcher, "character_file_save", nlohmann::json{{"path", p.string()}, {"text", text}}.dump());
    };
    fs::path hero = dir / "hero.json";
    // The unusual mode 0640 makes it visible below whether the replacement takes over the
    // permissions of the old file.
    write_file(hero, "old character");
    ::chmod(hero.c_str(), 0640);
    EXPECT_EQ(save(hero, "{\"name\":\"Ana\"}").text, "null");
    EXPECT_EQ(read_file(hero), "{\"name\":\"Ana\"}");
    EXPECT_EQ(fs::status(hero).permissions() & fs::perms::all, fs::perms(0640));

    // Refused saves must not touch the disk; the read after them still finds Ana.
    EXPECT_EQ(save(hero, std::string(kCharacterSizeLimit + 1, 'x')).text, "That character is too large to save");
    EXPECT_EQ(save(dir / "hero.txt", "x").text, "A character file ends in .json");
    EXPECT_EQ(read_file(hero), "{\"name\":\"Ana\"}");
    // A save does not create missing parent folders.
    EXPECT_EQ(save(dir / "no" / "such.json", "x").text,
              "Could not save " + (dir / "no" / "such.json").string() + ": No such file or directory");

    // A write that fails half-way (here: the file size limit of the process)
    // leaves the earlier file as it was; a write in place would have cut it.
    {
        struct rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which by default would end the test program.
        // Ignored, it lets the write return "File too large" instead.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Only this call runs under the limit of 8 bytes. The limit and the handler are put back
        // before the checks, because a failure report written to a file would be bound by them
        // too.
        auto a = save(hero, "a character far longer than eight bytes");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(a.text, "Could not save " + hero.string() + ": File too large");
        EXPECT_EQ(read_file(hero), "{\"name\":\"Ana\"}");
    }
    // Saving through a link replaces the file it names and keeps the link.
    fs::create_symlink(hero, dir / "link.json");
    EXPECT_EQ(save(dir / "link.json", "via link").text, "null");
    // Had the save replaced the path it was given, the link would now be a plain file and
    // hero.json would still hold Ana.
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(read_file(hero), "via link");
    // Nothing but the files themselves in the folder.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "hero.json" || e.path().filename() == "link.json") << e.path();
}

}  // namespace
}  // namespace lumarro
