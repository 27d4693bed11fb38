/*
 * Checks how scene sync sorts a folder's files, reads timing files and writes sheet folders. The
 * name helpers are called directly, while the commands go through a test app's dispatcher with
 * their arguments as JSON text and answer a value or a sentence in `text`. Most sentences are
 * compared whole, so a change of wording in a command needs the same change here. Tests that touch
 * the disk work in temporary folders of their own. In the sheet test the steps build on each
 * other, since a name taken by one step decides the name the next one gets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "scenesync/sync_files.hpp"
#include "support/call.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::TempDir;
using testing::TestApp;
using testing::write_file;

// Turns a brace list into the JSON text that `call` passes on as a command's arguments.
std::string args(const json::Out& o) { return o.dump(); }

TEST(MediaKinds, ExtensionsAndKinds) {
    // The extension comes from the last real component of the path: a closing "/" or "/." is
    // passed over, so "x/y.JPG/." gives "jpg", while a path ending in ".." has none. A dot that
    // starts the name does not begin an extension, which is why ".srt" gives "". Lower-casing
    // touches ASCII letters alone (the two bytes of a capital A umlaut stay as they are), and an
    // extension that is not valid UTF-8 counts as none.
    struct Case {
        const char* path;
        const char* ext;
    };
    for (const auto& c : std::initializer_list<Case>{{"A.PNG", "png"},
                                                     {"a.tar.gz", "gz"},
                                                     {"README", ""},
                                                     {".srt", ""},
                                                     {"dir/.env", ""},
                                                     {"name.", ""},
                                                     {"..", ""},
                                                     {"/", ""},
                                                     {"", ""},
                                                     {"x/y.Mp4/", "mp4"},
                                                     {"x/y.JPG/.", "jpg"},
                                                     {"a.b/..", ""},
                                                     {"a.B\xC3\x84", "b\xC3\x84"},
                                                     {"a.\xFF", ""},
                                                     {"...", ""}}) {
        EXPECT_EQ(lowercase_extension(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(media_kind("png"), "image");
    EXPECT_EQ(media_kind("jpeg"), "image");
    EXPECT_EQ(media_kind("webm"), "video");
    EXPECT_EQ(media_kind("m4v"), "video");
    EXPECT_EQ(media_kind("flac"), "audio");
    EXPECT_EQ(media_kind("PNG"), std::nullopt);  // already lower-case on the way in
    // The empty extension is what names such as "README" and ".srt" come out with, so they have no
    // kind.
    EXPECT_EQ(media_kind(""), std::nullopt);
    EXPECT_EQ(media_kind("txt"), std::nullopt);
}

TEST(SceneSyncFolder, ListsPicturesClipsAndTimingFilesOnly) {
    TestApp app;
    TempDir dir;
    // All of these hold the single byte "x", so the kinds expected below can come from the names
    // alone. Upper and mixed case must count as well (a.PNG, g.Vtt).
    for (const char* f : {"a.PNG", "b.mp4", "c.MP3", "d.txt", "e.doc", ".srt", "noext", "g.Vtt"})
        write_file(dir / f, "x");
    fs::create_directory(dir / "f.png");
    // A link to a file is followed to see that it is a file, but its kind comes from the link's
    // own name: link.webm is a video.
    fs::create_symlink(dir / "b.mp4", dir / "link.webm");
    fs::create_symlink(dir / "gone.jpg", dir / "broken.jpg");

    auto a = call(app.dispatcher, "sync_folder_media", args({{"dir", dir.path().string()}}));
    ASSERT_TRUE(a.ok) << a.text;
    std::vector<std::string> got;
    for (const auto& e : a.value()) {
        // The answer's path must be the folder joined with the entry's name, ready to hand to a
        // later command.
        EXPECT_EQ(e["path"], (dir.path() / e["name"].get<std::string>()).string());
        EXPECT_EQ(e.begin().key(), "path");  // keys in order path, name, kind
        got.push_back(e["name"].get<std::string>() + ":" + e["kind"].get<std::string>());
    }
    // A directory is read in no fixed order, so the lines are sorted before they are compared.
    // c.MP3, e.doc, .srt and noext must be missing altogether, while the folder and the broken
    // link with picture names stay in the list as "skipped".
    std::ranges::sort(got);
    EXPECT_EQ(got, (std::vector<std::string>{"a.PNG:image", "b.mp4:video", "broken.jpg:skipped", "d.txt:cues",
                                             "f.png:skipped", "g.Vtt:cues", "link.webm:video"}));

    // Only sounds, or nothing at all: an empty array.
    TempDir sounds;
    write_file(sounds / "v.wav", "x");
    // The raw text is compared, so an answer of null or an object would fail here.
    EXPECT_EQ(call(app.dispatcher, "sync_folder_media", args({{"dir", sounds.path().string()}})).text, "[]");

    // The folder exactly as received, joined with the name.
    auto trailing = call(app.dispatcher, "sync_folder_media", args({{"dir", dir.path().string() + "/"}}));
    ASSERT_TRUE(trailing.ok);
    // rfind with position 0 looks at the start of the string alone, so this asks whether the path
    // begins with the folder and its slash.
    EXPECT_EQ(trailing.value()[0]["path"].get<std::string>().rfind(dir.path().string() + "/", 0), 0u);

    auto missing = call(app.dispatcher, "sync_folder_media", args({{"dir", (dir / "nope").string()}}));
    EXPECT_FALSE(missing.ok);
    // The part after the colon is the system's own text for the error, here for a missing entry
    // and below for a path that is no folder.
    EXPECT_EQ(missing.text, "could not open that folder: No such file or directory");
    auto file = call(app.dispatcher, "sync_folder_media", args({{"dir", (dir / "d.txt").string()}}));
    EXPECT_EQ(file.text, "could not open that folder: Not a directory");
    EXPECT_EQ(call(app.dispatcher, "sync_folder_media", "{}").text,
              "invalid args `dir` for command `sync_folder_media`: command sync_folder_media missing required key dir");
}

// A folder's import names what it leaves out and why: an entry named as a
// picture, clip or timing file that is no file (a named pipe, a folder, a
// link to nothing) is listed with its sentence, and a picture the import
// refuses says why in the sentence the import answers.
TEST(SceneSyncFolder, NamesWhatItLeavesOutAndWhy) {
    testing::SetUpApp app;
    TempDir dir;
    write_file(dir / "01.png", "x");
    // Text under a picture's name passes the listing, which goes by the name, and is refused later
    // by the import, which looks at the content.
    write_file(dir / "x_text.jpg", "just some text");
    write_file(dir / "notes.doc", "x");
    // Opening a pipe for reading normally waits until something writes to it. A listing that
    // opened its entries that way would hang here instead of naming the pipe.
    ASSERT_EQ(::mkfifo((dir / "03.png").c_str(), 0600), 0);
    // Neither this pipe nor the folder "old" has the name of a picture, clip or timing file, so
    // they are left out without a sentence, like notes.doc.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "old");
    fs::create_directory(dir / "f.mp4");
    fs::create_symlink(dir / "gone.jpg", dir / "broken.jpg");

    auto listed = call(app.dispatcher, "sync_folder_media", args({{"dir", dir.path().string()}}));
    ASSERT_TRUE(listed.ok) << listed.text;
    std::vector<std::string> got;
    for (const auto& e : listed.value()) {
        std::string line = e["name"].get<std::string>() + ":" + e["kind"].get<std::string>();
        // The reason is added just where the entry has one. The expected "01.png:image" has no
        // third part, so a usable file must come without a reason.
        if (e.contains("reason")) line += ":" + e["reason"].get<std::string>();
        got.push_back(line);
    }
    std::ranges::sort(got);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "01.png:image",
                       "03.png:skipped:03.png can't be used: it is a named pipe, not a file.",
                       "broken.jpg:skipped:broken.jpg can't be used: it is a link to something that is not there.",
                       "f.mp4:skipped:f.mp4 can't be used: it is a folder, not a file.",
                       "x_text.jpg:image",
                   }));

    auto refused =
        call(app.dispatcher, "media_import", args({{"projectId", "p1"}, {"srcPath", (dir / "x_text.jpg").string()}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "x_text.jpg can't be used: it is not a picture the app can read.");
}

TEST(SceneSyncCues, ReadsTimingFilesAsText) {
    TestApp app;
    TempDir dir;
    auto read = [&](const fs::path& p) { return call(app.dispatcher, "sync_read_cues", args({{"path", p.string()}})); };

    // Both byte-order marks at the start must go, and the stray byte FF must come back as U+FFFD
    // (EF BF BD) instead of failing the read. The literal is split before the "1" because a hex
    // escape takes in every hex digit that follows it, so "\xBF1" would be one character out of
    // range.
    write_file(dir / "lines.SRT",
               "\xEF\xBB\xBF\xEF\xBB\xBF"
               "1\nhi \xFF there\n");
    auto a = read(dir / "lines.SRT");
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.value().get<std::string>(), "1\nhi \xEF\xBF\xBD there\n");

    // A byte-order mark later in the text stays.
    write_file(dir / "mid.txt", "a\xEF\xBB\xBF");
    EXPECT_EQ(read(dir / "mid.txt").value().get<std::string>(), "a\xEF\xBB\xBF");

    // The end shared by the sentences for a wrong extension. A file without an extension leaves
    // the gap in "a . file".
    const std::string refusal = "\u2014 use txt, csv, tsv, srt, vtt";
    write_file(dir / "notes.md", "x");
    EXPECT_EQ(read(dir / "notes.md").text, "a .md file can't hold timings " + refusal);
    write_file(dir / "noext", "x");
    EXPECT_EQ(read(dir / "noext").text, "a . file can't hold timings " + refusal);

    // The name has an accepted extension, so the refusal comes from opening the file and not from
    // the check of its name.
    EXPECT_EQ(read(dir / "missing.vtt").text, "could not open that file: No such file or directory");
    // Only a regular file is a timing file: a folder or a pipe is refused as
    // what it is (a pipe without a writer would otherwise hold the read).
    fs::create_directory(dir / "folder.csv");
    // This sentence carries the full path, unlike those about the extension.
    EXPECT_EQ(read(dir / "folder.csv").text, (dir / "folder.csv").string() + " is not a regular file");
    ASSERT_EQ(::mkfifo((dir / "cues.srt").c_str(), 0600), 0);
    EXPECT_EQ(read(dir / "cues.srt").text, (dir / "cues.srt").string() + " is not a regular file");

    // The limit itself is still allowed: a file of exactly kCueFileLimit bytes is read whole, and
    // one byte more is refused.
    write_file(dir / "max.tsv", std::string(kCueFileLimit, 'a'));
    auto max = read(dir / "max.tsv");
    ASSERT_TRUE(max.ok);
    EXPECT_EQ(max.value().get<std::string>().size(), kCueFileLimit);
    write_file(dir / "over.tsv", std::string(kCueFileLimit + 1, 'a'));
    EXPECT_EQ(read(dir / "over.tsv").text, "that file is too large to be a timing file");

    write_file(dir / "locked.txt", "x");
    ::chmod((dir / "locked.txt").c_str(), 0);
    // Root may read a file whatever its mode bits say, so the refusal can be expected just when
    // the test runs as another user.
    if (::geteuid() != 0) {
        EXPECT_EQ(read(dir / "locked.txt").text, "could not read that file: Permission denied");
    }
}

TEST(SceneSyncSheet, FolderNames) {
    // The outcomes fit this order: unusable characters become "_", blanks are cut from both ends,
    // then dots, and blanks are not cut a second time. So " ..x.. " becomes "..x.." and then "x",
    // but ". .x" loses its first dot and keeps the blank behind it. A name with nothing left
    // becomes "scene sheet". One literal is split after \x01 because the "d" would otherwise
    // belong to the hex escape.
    struct Case {
        const char* folder;
        const char* name;
    };
    for (const auto& c :
         std::initializer_list<Case>{{"My: Scene/1", "My_ Scene_1"},
                                     {" ..x.. ", "x"},
                                     {"", "scene sheet"},
                                     {"...", "scene sheet"},
                                     {"  ", "scene sheet"},
                                     {"Gr\xC3\xBC\xC3\x9F 漢字 (v2) ²", "Gr\xC3\xBC\xC3\x9F 漢字 (v2) ²"},
                                     {"a\\b\tc\x01"
                                      "d",
                                      "a_b_c_d"},
                                     {"._x_.", "_x_"},
                                     {". .x", " .x"}}) {
        EXPECT_EQ(sheet_folder_name(c.folder), c.name) << c.folder;
    }
}

TEST(SceneSyncSheet, WritesANewSheetFolderEachTime) {
    TestApp app;
    TempDir dir;
    // An empty `folder` stands for the default name "scene sheet", so calls that leave it out
    // compete for the same name.
    auto write = [&](const json::Out& files, const std::string& folder = "") {
        return call(app.dispatcher, "sync_write_sheet",
                    args({{"dir", dir.path().string()}, {"folder", folder}, {"files", files}}));
    };
    // A key may hold folders, but its last component alone names the file: "sub/notes.txt" is
    // written as notes.txt straight into the sheet folder.
    auto first = write({{"sub/notes.txt", "n\xC3\xBC"}, {"cues.srt", "1"}});
    ASSERT_TRUE(first.ok) << first.text;
    fs::path sheet = dir / "scene sheet";
    EXPECT_EQ(first.value().get<std::string>(), sheet.string());
    EXPECT_TRUE(fs::is_directory(sheet / "images"));
    // The images folder is made by the command itself, without any key asking for it.
    EXPECT_TRUE(fs::is_empty(sheet / "images"));
    EXPECT_EQ(testing::read_file(sheet / "notes.txt"), "n\xC3\xBC");
    EXPECT_EQ(testing::read_file(sheet / "cues.srt"), "1");
    EXPECT_FALSE(fs::exists(sheet / "sub"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(sheet)) ++entries;
    // The three are notes.txt, cues.srt and images.
    EXPECT_EQ(entries, 3u);  // no temporary file left behind

    // Taken names, also by a plain file, move on to " (2)", " (3)" ...
    EXPECT_EQ(write(json::Out::object()).value().get<std::string>(), (dir / "scene sheet (2)").string());
    write_file(dir / "scene sheet (3)", "a file");
    EXPECT_EQ(write(json::Out::object()).value().get<std::string>(), (dir / "scene sheet (4)").string());
    EXPECT_TRUE(fs::is_empty(dir / "scene sheet (4)" / "images"));
    EXPECT_EQ(write(json::Out::object(), "My: Scene/1").value().get<std::string>(), (dir / "My_ Scene_1").string());

    // A key without a usable last component, after the folder was created.
    auto bad = write({{"..", "x"}}, "bad");
    EXPECT_EQ(bad.text, "bad sheet file name: ..");
    // The sheet folder is made before the file names are looked at, so a bad name leaves the new
    // folder behind with its images folder.
    EXPECT_TRUE(fs::is_directory(dir / "bad" / "images"));
    EXPECT_EQ(write({{"", "x"}}, "empty").text, "bad sheet file name: ");
    EXPECT_EQ(write({{"/", "x"}}, "root").text, "bad sheet file name: /");
    // Folder parts of a key never lead out of the sheet folder.
    auto up = write({{"../../up.txt", "x"}, {"/etc/abs.txt", "y"}}, "up");
    ASSERT_TRUE(up.ok) << up.text;
    EXPECT_EQ(testing::read_file(dir / "up" / "up.txt"), "x");
    // An absolute key is cut to its last component too, so nothing is aimed at /etc.
    EXPECT_EQ(testing::read_file(dir / "up" / "abs.txt"), "y");
    EXPECT_FALSE(fs::exists(dir / "up.txt"));

    // A key naming the "images" folder cannot be written over it.
    EXPECT_EQ(write({{"images", "x"}}, "clash").text, "could not write images: Is a directory");

    auto missing = call(app.dispatcher, "sync_write_sheet",
                        args({{"dir", (dir / "nope").string()}, {"folder", "x"}, {"files", json::Out::object()}}));
    EXPECT_EQ(missing.text, "that folder doesn't exist");
    // The parent folder has to exist already; the command must not create it.
    EXPECT_FALSE(fs::exists(dir / "nope"));
    auto not_text = call(app.dispatcher, "sync_write_sheet",
                         args({{"dir", dir.path().string()}, {"folder", "x"}, {"files", {{"a", 1}}}}));
    EXPECT_FALSE(not_text.ok);
    // A value that is not text is refused while the arguments are read, before anything is made on
    // disk, unlike the bad file name above.
    EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace lumarro
