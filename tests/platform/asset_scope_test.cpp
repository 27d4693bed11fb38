/*
 * Checks which files an asset scope will serve. Grants are added with allow at one of three
 * depths, and resolve then follows links and dots to the real file and returns its path only if a
 * grant covers it. covers_lexically answers from the path's text, so it also works for files that
 * do not exist. Two tests share a fixture with a small tree and its grants; the others build their
 * own scope.
 */
#include "platform/asset_scope.hpp"

#include <gtest/gtest.h>

#include "support/call.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// root/
//   lib/            granted recursively
//     a.txt
//     deep/b.txt
//     out -> ../secret.txt      (link out of the grant)
//     inner -> deep/b.txt       (link that stays inside)
//   fonts/          granted one level
//     f.ttf
//     sub/g.ttf
//   one.txt         granted as a file
//   two.txt
//   secret.txt
struct Fixture {
    TempDir dir;
    AssetScope scope;
    Fixture() {
        for (const char* f :
             {"lib/a.txt", "lib/deep/b.txt", "fonts/f.ttf", "fonts/sub/g.ttf", "one.txt", "two.txt", "secret.txt"})
            write_file(dir / f, f);
        // A relative link target is read from the link's own folder, so this one leads from lib up
        // to the root's secret.txt.
        fs::create_symlink("../secret.txt", dir / "lib/out");
        fs::create_symlink("deep/b.txt", dir / "lib/inner");
        EXPECT_TRUE(scope.allow(dir / "lib", AssetScope::Depth::Recursive));
        // The trailing slash is deliberate: the grant must still cover fonts/f.ttf.
        EXPECT_TRUE(scope.allow(dir / "fonts/", AssetScope::Depth::OneLevel));
        EXPECT_TRUE(scope.allow(dir / "one.txt", AssetScope::Depth::File));
    }
};

// The outcome depends on where a path ends up, not on how it is spelled: lib/inner passes although
// it is a link, and lib/out fails although its name lies under lib.
TEST(AssetScope, ServesOnlyRealPathsInsideAGrant) {
    Fixture fx;
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {"lib/a.txt", true},
        {"lib/deep/b.txt", true},
        {"lib/inner", true},
        {"lib/./deep/../a.txt", true},
        {"fonts/f.ttf", true},
        {"one.txt", true},
        {"lib/out", false},                 // link out of the grant
        {"lib/../secret.txt", false},       // dots out of the grant
        {"lib/deep/../../two.txt", false},  // dots out of the grant
        {"fonts/sub/g.ttf", false},         // below a one-level grant
        {"two.txt", false},                 // beside a file grant
        {"secret.txt", false},
        {"lib/missing.txt", false},
        {"lib", false},  // a folder is no file
    };
    for (const auto& c : cases) {
        // Joining paths does not tidy them, so the dots reach resolve as written.
        auto r = fx.scope.resolve(fx.dir / c.path);
        EXPECT_EQ(r.has_value(), c.allowed) << c.path;
        if (r) {
            EXPECT_TRUE(r->is_absolute());
        }
    }
}

TEST(AssetScope, AGrantThroughALinkCoversTheRealFolder) {
    TempDir dir;
    write_file(dir / "real/clip.mp4", "x");
    fs::create_symlink(dir / "real", dir / "alias");
    AssetScope scope;
    ASSERT_TRUE(scope.allow(dir / "alias", AssetScope::Depth::Recursive));
    // The real folder was never named in a grant; it is covered because the alias leads there.
    EXPECT_TRUE(scope.resolve(dir / "real/clip.mp4"));
    EXPECT_TRUE(scope.resolve(dir / "alias/clip.mp4"));
}

TEST(AssetScope, AGrantMayPrecedeItsFolder) {
    TempDir dir;
    AssetScope scope;
    ASSERT_TRUE(scope.allow(dir / "later", AssetScope::Depth::Recursive));
    // The grant stands but there is no file yet, so the request fails.
    EXPECT_FALSE(scope.resolve(dir / "later/x.png"));
    write_file(dir / "later/x.png", "x");
    // No second grant was made, so resolve looks at the disk on each request and does not remember
    // the earlier failure.
    EXPECT_TRUE(scope.resolve(dir / "later/x.png"));
}

TEST(AssetScope, RefusesRelativeGrantsAndRequests) {
    AssetScope scope;
    EXPECT_EQ(scope.allow("relative/dir", AssetScope::Depth::Recursive).error(),
              "the path relative/dir is not absolute");
    EXPECT_FALSE(scope.allow("", AssetScope::Depth::File));
    // Grants the working folder, so a missing grant cannot be why the relative request below is
    // refused.
    ASSERT_TRUE(scope.allow(fs::current_path(), AssetScope::Depth::Recursive));
    EXPECT_FALSE(scope.resolve("CMakeCache.txt"));
    // The two refused grants left nothing behind; only the working folder counts.
    EXPECT_EQ(scope.size(), 1u);
}

// A caller whose resolve failed can use this to tell a missing file under a grant from a path
// outside every grant.
TEST(AssetScope, LexicalCoverTellsMissingFromForbidden) {
    Fixture fx;
    EXPECT_TRUE(fx.scope.covers_lexically(fx.dir / "lib/missing.txt"));
    EXPECT_TRUE(fx.scope.covers_lexically(fx.dir / "fonts/new.ttf"));
    EXPECT_FALSE(fx.scope.covers_lexically(fx.dir / "fonts/sub/new.ttf"));
    // Dots are worked out in the text, which leaves secret.txt beside lib.
    EXPECT_FALSE(fx.scope.covers_lexically(fx.dir / "lib/../secret.txt"));
    // Whole path parts are compared, so sharing the first letters with lib is not enough.
    EXPECT_FALSE(fx.scope.covers_lexically(fx.dir / "libx/a.txt"));
}

}  // namespace
}  // namespace lumarro::platform
