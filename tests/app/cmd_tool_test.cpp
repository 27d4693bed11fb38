#include <gtest/gtest.h>

#include <string>

#include "support/call.hpp"

namespace lumarro {
namespace {

TEST(CommandTool, RunsOneCommandThroughTheDispatcher) {
    testing::TempDir home;
    auto ok = testing::run_tool(home, "app_info '{}'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "{\"name\":\"Lumarro\",\"version\":\"4.5.0\",\"platform\":\"Linux\"}");
    auto missing = testing::run_tool(home, "appinfo");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Command appinfo not found");
    EXPECT_EQ(testing::run_tool(home, "app_info '{'").status, 2);
}

}  // namespace
}  // namespace lumarro
