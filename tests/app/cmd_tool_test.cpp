#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/call.hpp"

namespace lumarro {
namespace {

struct Run {
    int status;
    std::string out;
};

// Runs the command-line tool with a private data, state and home folder.
Run run_tool(const testing::TempDir& home, const std::string& args) {
    std::string cmd = "HOME='" + home.path().string() + "' XDG_DATA_HOME='" + (home / "data").string() +
                      "' XDG_STATE_HOME='" + (home / "state").string() + "' '" LUMARRO_CMD_PATH "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WEXITSTATUS(st), out};
}

TEST(CommandTool, RunsOneCommandThroughTheDispatcher) {
    testing::TempDir home;
    auto ok = run_tool(home, "app_info '{}'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "{\"name\":\"Lumarro\",\"version\":\"4.5.0\",\"platform\":\"Linux\"}\n");
    auto missing = run_tool(home, "appinfo");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Command appinfo not found\n");
    EXPECT_EQ(run_tool(home, "app_info '{'").status, 2);
}

}  // namespace
}  // namespace lumarro
