/*
 * Checks the command tool from outside, as a shell would run it: its exit statuses, its printed
 * answers, the ways to pass arguments and the libraries it links. Status 1 stands for a command
 * that failed or is unknown, 2 for arguments that could not be read or parsed.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/build_paths.hpp"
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
    // The command exists here, but the JSON is cut short, so the status differs from that of an
    // unknown command.
    EXPECT_EQ(testing::run_tool(home, "app_info '{'").status, 2);
}

TEST(CommandTool, ReadsTheArgumentsFromAFileOrStandardInput) {
    testing::TempDir home;
    testing::write_file(home / "args.json", "{}");
    auto from_file = testing::run_tool(home, "app_info @" + (home / "args.json").string());
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.out, "{\"name\":\"Lumarro\",\"version\":\"4.5.0\",\"platform\":\"Linux\"}");
    // A lone dash means standard input, which the shell fills from the same file, so both answers
    // must match.
    auto from_stdin = testing::run_tool(home, "app_info - < " + (home / "args.json").string());
    EXPECT_EQ(from_stdin.status, 0);
    EXPECT_EQ(from_stdin.out, from_file.out);
    auto unreadable = testing::run_tool(home, "app_info @" + (home / "nothing.json").string());
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out, "cannot read " + (home / "nothing.json").string());
    testing::write_file(home / "bad.json", "{");
    EXPECT_EQ(testing::run_tool(home, "app_info @" + (home / "bad.json").string()).status, 2);
}

// The tool runs beside a render's encoder: it loads no library of the
// window (toolkit, web engine), whose pages it would otherwise carry.
TEST(CommandTool, LoadsNoneOfTheWindowsLibraries) {
    // ldd also lists libraries pulled in by other libraries, so an indirect dependency on the
    // window shows up too.
    auto listed = testing::run_shell("ldd " + testing::shell_quote(testing::cmd_path().string()) + " 2>&1");
    ASSERT_EQ(listed.status, 0) << listed.out;
    // Finding libc proves that ldd really listed something; without this, an empty listing would
    // pass the checks below.
    ASSERT_NE(listed.out.find("libc.so"), std::string::npos) << listed.out;
    // The names carry no file ending, so a match does not depend on the version suffix.
    for (const char* window : {"libgtk-3", "libgdk-3", "libwebkit2gtk", "libjavascriptcoregtk", "libsoup-3"})
        EXPECT_EQ(listed.out.find(window), std::string::npos) << window;
}

}  // namespace
}  // namespace lumarro
