// The places a new window lets its page read before any command has run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "commands/mod.hpp"
#include "platform/window_host.hpp"
#include "support/call.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_)
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

TEST(WindowGrants, TheWorkspaceIsReadableAndAForeignTempFolderIsNot) {
    testing::TempDir dir;
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "elsewhere");
    testing::write_file(dir / "elsewhere" / "secret.txt", "not for the page");
    // Someone else's "lumarro" in the shared temporary folder, leading away.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tmp" / "lumarro");
    ScopedEnv tmpdir("TMPDIR", (dir / "tmp").string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").string());

    AssetTable ui{std::span<const EmbeddedFile>()};
    WindowHost host(AppFolders{dir / "data", dir / "logs", dir / "res"}, ui, WindowOptions{});

    EXPECT_FALSE(host.scope().resolve(dir / "tmp" / "lumarro" / "secret.txt"));
    auto tmp = workspace_dir("tmp");
    ASSERT_TRUE(tmp) << tmp.error();
    testing::write_file(*tmp / "preview.mp4", "video");
    EXPECT_TRUE(host.scope().resolve(*tmp / "preview.mp4"));
}

}  // namespace
}  // namespace lumarro::platform
