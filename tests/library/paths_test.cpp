/*
 * Checks the path helpers on exact names, modes and error texts. Names are tested first as plain
 * mappings, then inside project paths below a library root that can change while the app runs, and
 * last in the per-user workspace. Folder results are also looked up on disk, because the helpers
 * create folders as well as name them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/library_root.hpp"
#include "library/paths.hpp"
#include "platform/known_folders.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;

TEST(SafeNames, MapEveryCharacterToOne) {
    struct Case {
        const char* in;
        const char* stem;
        const char* temp;
    };
    // The stem loses every dot, but the temp name loses dots only in pairs, taken from the left:
    // in "a...b" the first two become "__" and the third stays. Characters count, not bytes: "äöü"
    // is six bytes in UTF-8 and gives three underscores.
    const Case cases[] = {
        {"../other", "___other", "___other"},
        {"my clip (1).wav", "my_clip__1__wav", "my_clip__1_.wav"},
        {"a..b", "a__b", "a__b"},
        {"a...b", "a___b", "a__.b"},
        {"äöü", "___", "___"},
        {"take.1", "take_1", "take.1"},
        {"Ok-1_x", "Ok-1_x", "Ok-1_x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_file_stem(c.in), c.stem) << c.in;
        auto temp = workspace_temp_path(c.in);
        ASSERT_TRUE(temp) << temp.error();
        EXPECT_EQ(temp->filename().string(), c.temp) << c.in;
        EXPECT_EQ(temp->parent_path(), platform::workspace_root() / "tmp");
    }
}

TEST(ProjectFolders, ResolveBelowTheRootInForce) {
    testing::SetUpApp app;
    auto audio = project_audio_path("p1", "take.1", "mp3");
    ASSERT_TRUE(audio);
    EXPECT_EQ(*audio, app.root() / "p1" / "audio" / "take_1.mp3");
    EXPECT_TRUE(fs::is_directory(app.root() / "p1" / "audio"));
    EXPECT_FALSE(fs::exists(*audio));
    EXPECT_EQ(project_dir("").error(), "missing project id");

    // A plain file sits where a folder is needed, first at the project level and then one below
    // it; the message names the level that failed.
    testing::write_file(app.root() / "blocked", "x");
    auto sub = project_subdir("blocked", "refs");
    EXPECT_EQ(sub.error(), "failed to create project dir: Not a directory");
    testing::write_file(app.root() / "p2" / "media", "x");
    EXPECT_EQ(project_subdir("p2", "media").error(), "failed to create media dir: Not a directory");

    fs::path other = app.dir / "other";
    ASSERT_TRUE(library_set_root(app.host, other.string(), false));
    EXPECT_EQ(*project_dir("p1"), other / "p1");
}

TEST(Workspace, IsAPrivateFolderOfThisUser) {
    testing::TempDir tmp;
    fs::path dir = tmp / "ws";
    ASSERT_TRUE(platform::ensure_private_dir(dir));
    struct stat st{};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(dir.c_str(), 0777);  // widened by someone: narrowed again
    ASSERT_TRUE(platform::ensure_private_dir(dir));
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The target is made right after the link, so the link leads to a real folder when it is
    // checked: the refusal is about the link itself, not a missing target.
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "link");
    fs::create_directories(tmp / "elsewhere");
    auto link = platform::ensure_private_dir(tmp / "link");
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error(), (tmp / "link").string() + " is not a folder");

    auto graphics = workspace_dir("graphics/job-1");
    ASSERT_TRUE(graphics) << graphics.error();
    EXPECT_EQ(*graphics, platform::workspace_root() / "graphics" / "job-1");
    EXPECT_TRUE(fs::is_directory(*graphics));
    ASSERT_EQ(::stat(platform::workspace_root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // "graphics/.." is already the workspace root, so the second ".." would climb out of it.
    EXPECT_FALSE(workspace_dir("graphics/../../x"));
}

TEST(Workspace, WriteFileCreatesOrTruncates) {
    testing::TempDir tmp;
    ASSERT_TRUE(lumarro::write_file(tmp / "f", "long content"));
    // The second text is shorter on purpose: without truncation the file would read
    // "shortcontent".
    ASSERT_TRUE(lumarro::write_file(tmp / "f", "short"));
    EXPECT_EQ(testing::read_file(tmp / "f"), "short");
    EXPECT_EQ(lumarro::write_file(tmp / "none" / "f", "x").error(), "No such file or directory");
}

}  // namespace
}  // namespace lumarro
