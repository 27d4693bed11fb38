#include <gtest/gtest.h>

#include <string>

#include "support/cmd_tool.hpp"

namespace lumarro {
namespace {

using testing::run_tool;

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
