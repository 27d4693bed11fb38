/*
 * Drives the `library_info` and `library_set_root` commands and compares their replies, the stored
 * settings and the folders on disk with what is expected. `fill_library` plants a mixed root, and
 * `info_json` builds the reply that should describe it. Successful changes, requests that change
 * nothing and refusals are covered in turn, the last with the old library still in place. The
 * final test calls `copy_dir_recursive` directly.
 */
#include <gtest/gtest.h>

#include "library/library_root.hpp"
#include "settings/settings.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using Grant = platform::HeadlessHost::Grant;
using testing::call;
using testing::read_file;
using testing::write_file;

// Replies are compared as whole text, so an extra or missing key fails as well as a wrong value.
std::string info_json(const fs::path& root, const fs::path& dflt, bool custom, int count) {
    json::Out o = json::Out::object();
    o["root"] = root.string();
    o["defaultRoot"] = dflt.string();
    o["isCustom"] = custom;
    o["projectCount"] = count;
    return o.dump();
}

// A library root holding two projects, the thumbnail cache, a folder that is
// no project and a loose file.
void fill_library(const fs::path& root) {
    // p1 has only a summary and p2 only a project document. Both are expected to move, so either
    // file is enough to mark a folder as a project.
    write_file(root / "p1" / "summary.json", R"({"title":"one"})");
    write_file(root / "p1" / "audio" / "take.mp3", "mp3");
    write_file(root / "p2" / "project.json", "{}");
    write_file(root / ".thumbs" / "t.jpg", "jpg");
    fs::create_directories(root / "not-a-project");
    write_file(root / "notes.txt", "notes");
}

TEST(LibraryInfo, CountsVisibleFoldersOfTheRootInForce) {
    testing::SetUpApp app;
    fs::path root = app.data() / "projects";
    fill_library(root);
    auto a = call(app.dispatcher, "library_info");
    ASSERT_TRUE(a.ok) << a.text;
    // The three are p1, p2 and "not-a-project": the count takes plain folders, not just projects.
    // ".thumbs" is hidden and "notes.txt" is a file.
    EXPECT_EQ(a.text, info_json(root, root, false, 3));
    fs::remove_all(root);
    // A root that has vanished counts as zero and is not an error.
    EXPECT_EQ(call(app.dispatcher, "library_info").text, info_json(root, root, false, 0));
}

TEST(LibrarySetRoot, MovesOnlyProjectFoldersAndStoresTheAbsolutePath) {
    testing::SetUpApp app;
    fs::path old_root = app.data() / "projects";
    fill_library(old_root);
    // Given relative to the working folder, with a trailing separator.
    fs::path target = app.dir / "new lib";
    // The reply, the stored setting and the grant below must all show the absolute path without
    // this trailing separator.
    std::string relative = fs::relative(target, fs::current_path()).string() + "/";
    // The spaces around the path must be trimmed, or they would become part of the folder name.
    auto a = call(app.dispatcher, "library_set_root",
                  json::Out{{"path", "  " + relative + " "}, {"moveExisting", true}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    // Two, not three as before the move, because "not-a-project" stays behind; the thumbnail cache
    // moves along but is hidden.
    EXPECT_EQ(a.text, info_json(target, old_root, true, 2));
    for (const char* moved : {"p1/summary.json", "p1/audio/take.mp3", "p2/project.json", ".thumbs/t.jpg"}) {
        EXPECT_TRUE(fs::exists(target / moved)) << moved;
        EXPECT_FALSE(fs::exists(old_root / moved)) << moved;
    }
    EXPECT_TRUE(fs::is_directory(old_root / "not-a-project"));
    EXPECT_TRUE(fs::exists(old_root / "notes.txt"));
    // The probe that tests whether the new root is writable must not stay in the user's folder.
    EXPECT_FALSE(fs::exists(target / ".lumarro-write-test"));
    EXPECT_EQ(read_file(app.data() / "settings.json"), "{\n  \"libraryRoot\": \"" + target.string() + "\"\n}");
    auto grants = app.host.grants();
    EXPECT_EQ(grants.back().path, target);
    EXPECT_EQ(grants.back().kind, Grant::Recursive);

    // Back to the default, without moving: stored as the empty text.
    a = call(app.dispatcher, "library_set_root", R"({"path":null,"moveExisting":false})");
    ASSERT_TRUE(a.ok) << a.text;
    // One folder is counted, the "not-a-project" left by the move. The projects stay in the other
    // root because `moveExisting` is false.
    EXPECT_EQ(a.text, info_json(old_root, old_root, false, 1));
    EXPECT_EQ(read_file(app.data() / "settings.json"), "{\n  \"libraryRoot\": \"\"\n}");
    EXPECT_TRUE(fs::exists(target / "p1" / "summary.json"));
}

TEST(LibrarySetRoot, TheRootInForceChangesNothing) {
    testing::SetUpApp app;
    fs::path root = app.data() / "projects";
    // A missing path and a blank one both select the default root, which is already in force here.
    for (const char* args : {R"({"moveExisting":true})", R"({"path":"   ","moveExisting":true})"}) {
        auto a = call(app.dispatcher, "library_set_root", args);
        ASSERT_TRUE(a.ok) << a.text;
        EXPECT_EQ(a.text, info_json(root, root, false, 0));
    }
    // The same folder spelled with a trailing "/." must be recognised as the root in force, not
    // moved into itself.
    auto a = call(app.dispatcher, "library_set_root",
                  json::Out{{"path", root.string() + "/."}, {"moveExisting", true}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    // Checked after all three requests: none of them may write a setting.
    EXPECT_FALSE(fs::exists(app.data() / "settings.json"));
    EXPECT_FALSE(library_is_custom());
    EXPECT_EQ(app.host.grants().back().path, root);
    EXPECT_FALSE(call(app.dispatcher, "library_set_root", R"({"path":"/x"})").ok);  // moveExisting is required
}

TEST(LibrarySetRoot, RefusesUnsafeChangesWithoutTouchingTheLibrary) {
    struct Case {
        const char* name;
        std::string path;  // "@" stands for the temp folder
        std::string error;
    };
    // Only names that would really collide are reported: the clash folder holds p1 and ".thumbs"
    // but no p2. In the last case "file" is a regular file, so no folder can be made below it.
    const Case cases[] = {
        {"a project of the same name in the new root", "@/clash",
         "cannot move the library: that folder already holds '.thumbs', 'p1'"},
        {"inside the current root", "@/data/projects/p1/sub",
         "cannot use that folder: it lies inside the current library folder"},
        {"cannot be created", "@/file/lib", "cannot use that folder: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SetUpApp app;
        fs::path old_root = app.data() / "projects";
        fill_library(old_root);
        write_file(app.dir / "clash" / "p1" / "summary.json", "{}");
        write_file(app.dir / "clash" / ".thumbs" / "x.jpg", "x");
        write_file(app.dir / "file", "x");
        std::string path = c.path;
        // Replaces just the leading "@", so "@/clash" becomes the "clash" folder inside this
        // case's temp folder.
        path.replace(0, 1, app.dir.path().string());
        auto a = call(app.dispatcher, "library_set_root", json::Out{{"path", path}, {"moveExisting", true}}.dump());
        ASSERT_FALSE(a.ok);
        std::string error = c.error;
        EXPECT_EQ(a.text, error);
        EXPECT_EQ(projects_root(), old_root);
        EXPECT_FALSE(fs::exists(app.data() / "settings.json"));
        for (const char* kept : {"p1/summary.json", "p2/project.json", ".thumbs/t.jpg"})
            EXPECT_TRUE(fs::exists(old_root / kept)) << kept;
        // p2 has no counterpart in the clash folder, yet it must not arrive there: one collision
        // stops the whole move, not just the colliding folders.
        EXPECT_FALSE(fs::exists(app.dir / "clash" / "p2"));
    }
}

TEST(LibrarySetRoot, CopiesTreesWithTheirFiles) {
    testing::TempDir tmp;
    write_file(tmp / "src" / "a" / "b" / "c.txt", "deep");
    write_file(tmp / "src" / "top.txt", "top");
    // The target does not exist beforehand, so the copy has to create it and the nested folders.
    ASSERT_TRUE(copy_dir_recursive(tmp / "src", tmp / "dst"));
    EXPECT_EQ(read_file(tmp / "dst" / "a" / "b" / "c.txt"), "deep");
    EXPECT_EQ(read_file(tmp / "dst" / "top.txt"), "top");
    auto missing = copy_dir_recursive(tmp / "none", tmp / "dst2");
    ASSERT_FALSE(missing);
    // The error names the source folder followed by the system's reason.
    EXPECT_EQ(missing.error(), "failed to read " + (tmp / "none").string() + ": No such file or directory");
}

}  // namespace
}  // namespace lumarro
