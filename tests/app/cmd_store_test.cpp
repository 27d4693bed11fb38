/*
 * Takes one project through its life with the command tool: saved, listed, loaded, moved with the
 * library and deleted. Every step is a separate process, so what one step leaves for the next must
 * lie on disk under the temporary home. The steps therefore depend on their order, and answers are
 * compared as exact text.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/call.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;

// Each run is a fresh start of the application, setup hook included.
testing::ProcessRun tool(const testing::TempDir& home, const std::string& name, const std::string& args) {
    // Quoting keeps the JSON, with its spaces and double quotes, a single shell argument.
    return testing::run_tool(home, name + " " + testing::shell_quote(args));
}

TEST(CommandTool, SavesListsLoadsAndDeletesProjectsAcrossRuns) {
    testing::TempDir home;
    fs::path data = home / "data" / "com.lumarro.app";
    fs::path root = data / "projects";
    std::string info = R"({"root":")" + root.string() + R"(","defaultRoot":")" + root.string() +
                       R"(","isCustom":false,"projectCount":0})";
    EXPECT_EQ(tool(home, "library_info", "{}").out, info);
    EXPECT_TRUE(fs::is_directory(root));  // created by the setup hook

    auto saved = tool(home, "project_save",
                      R"({"id":"film 1","project":{"title":"Film","scenes":[]},"summary":{"title":"Film"}})");
    EXPECT_EQ(saved.status, 0) << saved.out;
    EXPECT_EQ(saved.out, "null");
    // The list answers with the summary given at saving, not with the project, so no scenes
    // appear.
    EXPECT_EQ(tool(home, "project_list", "{}").out, "[{\"title\":\"Film\"}]");
    // The project went in with title first and comes back with scenes first: the content is kept,
    // the order of keys is not.
    EXPECT_EQ(tool(home, "project_load", R"({"id":"film 1"})").out, "{\"scenes\":[],\"title\":\"Film\"}");

    fs::path moved = home / "library";
    // moveExisting carries the saved project along, hence the count of 1 below, while defaultRoot
    // still names the old place.
    auto set = tool(home, "library_set_root", R"({"path":")" + moved.string() + R"(","moveExisting":true})");
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_EQ(set.out, R"({"root":")" + moved.string() + R"(","defaultRoot":")" + root.string() +
                           R"(","isCustom":true,"projectCount":1})");
    // The next start reads the stored root.
    EXPECT_EQ(tool(home, "project_load", R"({"id":"film 1"})").out, "{\"scenes\":[],\"title\":\"Film\"}");
    // The space in the id becomes an underscore in the folder's name, though commands go on using
    // the id as given.
    EXPECT_TRUE(fs::exists(moved / "film_1" / "project.json"));

    EXPECT_EQ(tool(home, "project_delete", R"({"id":"film 1"})").out, "null");
    EXPECT_EQ(tool(home, "project_list", "{}").out, "[]");
    auto gone = tool(home, "project_load", R"({"id":"film 1"})");
    // A refused command exits with 1 and gives its message as the output.
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.out, "project 'film 1' is not in the library");
    auto hostile = tool(home, "project_save", R"({"id":"","project":{},"summary":{}})");
    EXPECT_EQ(hostile.status, 1);
    EXPECT_EQ(hostile.out, "missing project id");
}

}  // namespace
}  // namespace lumarro
