// Links planted in place of folders of the library or the workspace: every
// command that writes or deletes there refuses, and the link's target is left
// as it was.
#include <gtest/gtest.h>

#include <functional>

#include "library/paths.hpp"
#include "platform/real_folders.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::call;

// Gives the path as a JSON string, with its quotes and escapes, ready to be spliced into the
// raw-literal arguments below.
std::string quoted(const fs::path& p) { return json::Out(p.string()).dump(); }

// Counts files and folders at every depth. The iterator does not descend into linked folders by
// default, but a link given as the starting folder is followed.
size_t entries(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) ++n;
    return n;
}

struct PlantedLinks : ::testing::Test {
    testing::SetUpApp app;
    testing::TempDir outside;  // the links' target: must stay as it is
    testing::TempDir sources;
    testing::TempDir runtime;
    // Members are initialised in the order they are declared, so runtime has to stand above this
    // line, just as sources and outside stand above the picture paths built from them.
    testing::ScopedEnv workspace{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    fs::path picture = sources / "pic.png";
    fs::path foreign = outside / "foreign.png";

    // The names in the target match what the commands ask for. With "graphics" linked here,
    // graphics/job-1 resolves to outside/job-1, and refs/foreign.png resolves to the foreign
    // picture, so a command that followed the link would find something real to delete.
    void SetUp() override {
        testing::make_picture(picture, 8, 8, {200, 10, 10});
        testing::make_picture(foreign, 8, 8, {10, 200, 10});
        fs::create_directories(outside / "job-1" / "deep");
        testing::write_file(outside / "job-1" / "deep" / "keep.txt", "keep");
    }
    void plant(const fs::path& link) {
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside.path(), link);
    }
};

TEST_F(PlantedLinks, CommandsRefuseToWriteOrDeleteThroughThem) {
    struct Case {
        const char* what;
        std::function<fs::path(PlantedLinks&)> link;  // where the link goes
        std::function<testing::Answer(PlantedLinks&)> run;
    };
    // The order matters, since planting a link throws if its path already exists. The project
    // folder comes first because the next case creates "p" as a real folder, and "graphics" comes
    // before "graphics/<job>" for the same reason.
    const Case cases[] = {
        {"project folder", [](auto& t) { return t.app.root() / "p"; },
         [](auto& t) {
             return call(t.app.dispatcher, "project_save", R"({"id":"p","project":{},"summary":{"id":"p"}})");
         }},
        {"visuals", [](auto& t) { return t.app.root() / "p" / "visuals"; },
         [](auto& t) {
             return call(t.app.dispatcher, "visual_import",
                         R"({"projectId":"p","sceneId":"s1","srcPath":)" + quoted(t.picture) + "}");
         }},
        {"audio", [](auto& t) { return t.app.root() / "p" / "audio"; },
         [](auto& t) {
             testing::write_file(t.sources / "take.wav", "RIFF");
             return call(t.app.dispatcher, "audio_import",
                         R"({"projectId":"p","srcPath":)" + quoted(t.sources / "take.wav") + "}");
         }},
        {"refs", [](auto& t) { return t.app.root() / "p" / "refs"; },
         [](auto& t) {
             return call(t.app.dispatcher, "reference_remove",
                         R"({"projectId":"p","path":)" + quoted(t.app.root() / "p" / "refs" / "foreign.png") + "}");
         }},
        {".thumbs", [](auto& t) { return t.app.root() / ".thumbs"; },
         [](auto& t) {
             // The source picture needs a real visuals folder, which is possible only because the
             // link of the earlier visuals case has been removed by now.
             testing::make_picture(t.app.root() / "p" / "visuals" / "s1.png", 8, 8, {1, 2, 3});
             return call(t.app.dispatcher, "visual_thumb",
                         R"({"path":)" + quoted(t.app.root() / "p" / "visuals" / "s1.png") + "}");
         }},
        {"graphics", [](auto& t) { return t.runtime / "lumarro" / "graphics"; },
         [](auto& t) { return call(t.app.dispatcher, "graphic_discard", R"({"job":"job-1"})"); }},
        {"graphics/<job>", [](auto& t) { return t.runtime / "lumarro" / "graphics" / "job-1"; },
         [](auto& t) { return call(t.app.dispatcher, "graphic_discard", R"({"job":"job-1"})"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path link = c.link(*this);
        plant(link);
        // Counted after planting and before the command, so a difference can come only from the
        // command.
        size_t before = entries(outside.path());
        auto answer = c.run(*this);
        EXPECT_FALSE(answer.ok) << answer.text;
        EXPECT_TRUE(answer.text.starts_with("refused: ")) << answer.text;
        EXPECT_NE(answer.text.find(" is a link, and files are only written or removed in real folders inside "),
                  std::string::npos)
            << answer.text;
        EXPECT_EQ(entries(outside.path()), before);
        // An equal count could hide one file removed and another added, so the files at risk are
        // also looked up by name.
        EXPECT_TRUE(fs::exists(foreign));
        EXPECT_TRUE(fs::exists(outside / "job-1" / "deep" / "keep.txt"));
        // Removes the link and not its target, which leaves the path free for later cases. The
        // checks above are EXPECTs, so a failed one does not skip this step.
        fs::remove(link);
    }
}

TEST(RealFolders, CreatesMissingFoldersAndNamesTheLinkOrTheReason) {
    testing::TempDir tmp;
    fs::path root = tmp / "root";
    // Not even the root exists yet: one call makes it and the three levels below.
    auto made = platform::real_folder_below(root, "a/b/c");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, root / "a/b/c");
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));

    // The root itself may be a link: the user's choice.
    fs::create_directory_symlink(root, tmp / "root-link");
    EXPECT_TRUE(platform::real_folder_below(tmp / "root-link", "a/b"));

    // The link sits in the middle of the requested path, so "a/l/b" would end up as tmp/b. The
    // error names the link, not the whole path asked for.
    fs::create_directory_symlink(tmp.path(), root / "a" / "l");
    auto through = platform::real_folder_below(root, "a/l/b");
    ASSERT_FALSE(through);
    EXPECT_EQ(through.error().link, root / "a" / "l");
    EXPECT_FALSE(fs::exists(tmp / "b"));  // nothing was made in the target

    testing::write_file(root / "a" / "file", "x");
    auto file = platform::real_folder_below(root, "a/file/x");
    ASSERT_FALSE(file);
    // An empty link field tells an ordinary file system failure from a planted link; the reason is
    // then in the code.
    EXPECT_TRUE(file.error().link.empty());
    EXPECT_EQ(file.error().code, std::errc::not_a_directory);

    // "a/../a" leads back to a folder that exists, so it is the ".." that gets it refused. An
    // absolute path is refused too: joined with the root by the "/" operator, it would replace the
    // root altogether.
    EXPECT_FALSE(platform::real_folder_below(root, "a/../a", false));
    EXPECT_FALSE(platform::real_folder_below(root, "/etc", false));
    // With false as the last argument a missing folder is reported, not created as in the first
    // call.
    auto missing = platform::real_folder_below(root, "nope", false);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace lumarro
