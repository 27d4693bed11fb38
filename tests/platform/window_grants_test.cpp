// The places a new window lets its page read before any command has run.
#include <gtest/gtest.h>

#include "library/paths.hpp"
#include "platform/known_folders.hpp"
#include "platform/window_host.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;

TEST(WindowGrants, TheWorkspaceIsReadableAndAForeignTempFolderIsNot) {
    testing::TempDir dir;
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "elsewhere");
    testing::write_file(dir / "elsewhere" / "secret.txt", "not for the page");
    // Someone else's "lumarro" in the shared temporary folder, leading away.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tmp" / "lumarro");
    ScopedEnv tmpdir("TMPDIR", (dir / "tmp").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());

    AssetTable ui{std::span<const EmbeddedFile>()};
    WindowHost host(AppFolders{dir / "data", dir / "logs", dir / "res"}, ui, WindowOptions{});

    EXPECT_FALSE(host.scope().resolve(dir / "tmp" / "lumarro" / "secret.txt"));
    auto tmp = workspace_dir("tmp");
    ASSERT_TRUE(tmp) << tmp.error();
    testing::write_file(*tmp / "preview.mp4", "video");
    EXPECT_TRUE(host.scope().resolve(*tmp / "preview.mp4"));
}

TEST(WindowGrants, AWorkspaceFolderPlantedAsALinkIsNotGranted) {
    testing::TempDir dir;
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "elsewhere");
    testing::write_file(dir / "elsewhere" / "secret.txt", "not for the page");
    // Without a runtime folder the workspace lies in the shared temporary
    // folder, where someone else may have put a link under its name first.
    ScopedEnv tmpdir("TMPDIR", (dir / "tmp").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    fs::path root = workspace_root();
    ASSERT_EQ(root.parent_path(), dir / "tmp");
    fs::create_directory_symlink(dir / "elsewhere", root);

    AssetTable ui{std::span<const EmbeddedFile>()};
    WindowHost host(AppFolders{dir / "data", dir / "logs", dir / "res"}, ui, WindowOptions{});
    EXPECT_FALSE(host.scope().resolve(root / "secret.txt"));
}

}  // namespace
}  // namespace lumarro::platform
