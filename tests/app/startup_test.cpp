/*
 * Checks startup from two sides: in process, by building the application context and reading its
 * product, identifier and version, and from outside, by launching the built program through a
 * shell and judging its exit status and printed output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/startup.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

TEST(Startup, ContextIsBuiltOnItsOwnThread) {
    AppContext c = build_context_on_large_stack();
    EXPECT_EQ(c.product, "Lumarro");
    EXPECT_EQ(c.identifier, "com.lumarro.app");
    EXPECT_EQ(c.version, "4.5.0");
}

TEST(Startup, ALogFolderThatCannotBeCreatedEndsWithCode101) {
    testing::TempDir home;
    // The state home is a plain file, so the log folder below it cannot be made.
    testing::write_file(home / "state", "not a folder");
    // The closing 2>&1 joins stderr to stdout, so the search in run.out finds the message on
    // either stream.
    std::string cmd = "HOME='" + home.path().string() + "' XDG_DATA_HOME='" + (home / "data").string() +
                      "' XDG_STATE_HOME='" + (home / "state").string() + "' DISPLAY= WAYLAND_DISPLAY= '" +
                      testing::app_path().string() + "' 2>&1";
    auto run = testing::run_shell(cmd);
    EXPECT_EQ(run.status, 101) << run.out;
    EXPECT_NE(run.out.find("error while running Lumarro"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lumarro
