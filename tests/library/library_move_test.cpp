/*
 * Checks that moving the project library ends with the projects whole in one root and no trace in
 * the other, whether the move runs through, is resumed or is undone. Two tests plant a journal in
 * the data folder, as a killed run would leave it, and let `app_setup` act on it; the other two
 * start a move through the `library_set_root` command. The root in force is process-wide, so the
 * journal tests call `forget_app_state` before building an app, and the journal must be on disk
 * before setup runs.
 */
#include "library/library_move.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/setup.hpp"
#include "library/library_root.hpp"
#include "settings/settings.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::read_file;
using testing::write_file;

// The journal, the planted states and the final check all rely on these names. The partial states
// spell out a, b and c themselves, so a fourth name here would also need placing in each of them.
const char* const kProjects[] = {"a", "b", "c"};

// The contents derive from the name, so a check can tell one project's files from another's and a
// whole copy from a broken one.
void write_project(const fs::path& dir, const std::string& name) {
    write_file(dir / "project.json", "{\"id\":\"" + name + "\"}");
    write_file(dir / "summary.json", "{\"id\":\"" + name + "\"}");
    write_file(dir / "audio" / "take.mp3", "mp3 of " + name);
}

// Every project whole in `root`, and nothing of a move left anywhere.
void expect_library_in(const fs::path& root, const fs::path& other) {
    for (const char* name : kProjects) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(root / name / "project.json"), std::string("{\"id\":\"") + name + "\"}");
        EXPECT_EQ(read_file(root / name / "summary.json"), std::string("{\"id\":\"") + name + "\"}");
        EXPECT_EQ(read_file(root / name / "audio" / "take.mp3"), std::string("mp3 of ") + name);
        // A folder present in both roots fails here, so a copy without removal of the original
        // does not pass as a move.
        EXPECT_FALSE(fs::exists(other / name));
    }
    // Both roots are checked because the working folder exists on both sides: copies arrive under
    // "incoming" in the new root, originals wait under "outgoing" in the old one.
    EXPECT_FALSE(fs::exists(root / ".lumarro-move"));
    EXPECT_FALSE(fs::exists(other / ".lumarro-move"));
}

// Lists all three folders however far the move got, so the resuming run has to learn the progress
// from what is on disk. The "setting" line repeats the target, which is also the value expected
// under `libraryRoot` afterwards.
std::string journal_for(const fs::path& from, const fs::path& to) {
    std::string text =
        "lumarro library move 1\nfrom " + from.string() + "\nto " + to.string() + "\nsetting " + to.string() + "\n";
    for (const char* name : kProjects) text += std::string("folder ") + name + "\n";
    return text;
}

// Every case must end in the same finished state, so the cases differ only in what is planted
// before setup.
TEST(LibraryMove, TheNextStartCompletesAMoveAKillStoppedAtAnyStep) {
    struct Places {
        fs::path from, to;
    };
    struct Case {
        const char* name;
        std::function<void(const Places&)> state;  // what the kill left besides the journal
        bool stored;                               // the setting was already written
    };
    // The root may also be a staging folder: with "outgoing" and "b" this writes
    // "outgoing/b/project.json" and its siblings.
    auto in = [](const fs::path& root, const char* name) { write_project(root / name, name); };
    const Case cases[] = {
        {"nothing moved yet",
         [&](const Places& p) {
             for (const char* n : kProjects) in(p.from, n);
         },
         false},
        {"a moved, b and c not",
         [&](const Places& p) {
             in(p.to, "a");
             in(p.from, "b");
             in(p.from, "c");
         },
         false},
        {"the copy of b broken off",
         [&](const Places& p) {
             in(p.to, "a");
             in(p.from, "b");
             in(p.from, "c");
             // The JSON stops in the middle, so this copy must not be taken for project b. The
             // whole original is still in the old root and has to be copied again.
             write_file(p.to / ".lumarro-move" / "incoming" / "b" / "project.json", "{\"id\":");
         },
         false},
        {"b set aside, its copy complete",
         [&](const Places& p) {
             in(p.to, "a");
             // Here b is missing under its final name in both roots. Ignoring the staging folders
             // would lose it from the list.
             in(p.from / ".lumarro-move" / "outgoing", "b");
             in(p.to / ".lumarro-move" / "incoming", "b");
             in(p.from, "c");
         },
         false},
        {"b in place, its original partly removed",
         [&](const Places& p) {
             in(p.to, "a");
             in(p.to, "b");
             // Only the audio file of the original remains, so putting this folder back would
             // replace a whole project by a partial one. It has to be cleared away while c is
             // still moved.
             write_file(p.from / ".lumarro-move" / "outgoing" / "b" / "audio" / "take.mp3", "mp3 of b");
             in(p.from, "c");
         },
         false},
        {"everything moved and stored",
         [&](const Places& p) {
             for (const char* n : kProjects) in(p.to, n);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::forget_app_state();
        testing::TestApp app;
        Places p{app.dir / "data" / "projects", app.dir / "new lib"};
        fs::create_directories(p.from);
        // The target exists even when nothing has moved yet; an absent target is the case of the
        // next test, where the move waits instead.
        fs::create_directories(p.to);
        c.state(p);
        write_file(app.dir / "data" / "library-move.journal", journal_for(p.from, p.to));
        // In the other cases no setting is stored, so the resumed move has to write it itself.
        if (c.stored) write_file(app.dir / "data" / "settings.json", "{\"libraryRoot\":\"" + p.to.string() + "\"}");

        ASSERT_TRUE(app_setup(app.host));
        EXPECT_EQ(projects_root(), p.to);
        EXPECT_EQ(settings_get("libraryRoot"), p.to.string());
        EXPECT_FALSE(fs::exists(app.dir / "data" / "library-move.journal"));
        expect_library_in(p.to, p.from);
        EXPECT_EQ(call(app.dispatcher, "project_list").value().size(), 3u);
        testing::forget_app_state();
    }
}

// The target is never created, as with a drive that is not attached. Startup must still succeed on
// the old root and keep the journal for a later start.
TEST(LibraryMove, AMoveWhoseRootIsNotReachableWaitsAndBlocksAnotherMove) {
    testing::forget_app_state();
    testing::TestApp app;
    fs::path from = app.dir / "data" / "projects", to = app.dir / "unplugged";
    write_project(from / "a", "a");
    write_file(app.dir / "data" / "library-move.journal", journal_for(from, to));
    ASSERT_TRUE(app_setup(app.host));
    EXPECT_EQ(projects_root(), from);
    EXPECT_TRUE(fs::exists(from / "a" / "project.json"));
    // Creating the missing target would make the absent root look reachable and start filling the
    // wrong place.
    EXPECT_FALSE(fs::exists(to));
    EXPECT_TRUE(fs::exists(app.dir / "data" / "library-move.journal"));
    auto a = call(app.dispatcher, "library_set_root",
                  json::Out{{"path", (app.dir / "other").string()}, {"moveExisting", true}}.dump());
    EXPECT_EQ(a.text, "cannot move the library: an earlier move has not finished");
    EXPECT_TRUE(fs::exists(from / "a" / "project.json"));
    testing::forget_app_state();
}

TEST(LibraryMove, AMoveWhoseRootCannotBeStoredIsTakenBack) {
    testing::SetUpApp app;
    fs::path from = app.root(), to = app.dir / "new lib";
    for (const char* name : kProjects) write_project(from / name, name);
    // A folder under the settings file's name makes the save fail after the request was accepted,
    // which gives the "Is a directory" text below.
    fs::create_directories(app.data() / "settings.json" / "kept");  // the setting cannot be written
    auto a = call(app.dispatcher, "library_set_root", json::Out{{"path", to.string()}, {"moveExisting", true}}.dump());
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text, "failed to save settings: Is a directory");
    EXPECT_EQ(projects_root(), from);
    // The arguments are the other way round from a completed move: the old root must hold
    // everything and the new one nothing.
    expect_library_in(from, to);
    // A move still pending would refuse the next one, as the test above shows.
    EXPECT_FALSE(library_move_pending());
    EXPECT_EQ(call(app.dispatcher, "project_list").value().size(), 3u);
}

TEST(LibraryMove, CopiesAcrossFileSystemsWithoutLeavingHalfAFolder) {
    // /dev/shm is a file system of its own on most machines.
    struct stat shm{}, tmp{};
    testing::SetUpApp app;
    // With equal device numbers both folders share a file system and a plain rename would do, so
    // the copying path would go untested.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(app.dir.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system";
    testing::TempDir other_fs_probe;  // only for a unique name
    fs::path to = fs::path("/dev/shm") / other_fs_probe.path().filename();
    fs::path from = app.root();
    for (const char* name : kProjects) write_project(from / name, name);
    auto a = call(app.dispatcher, "library_set_root", json::Out{{"path", to.string()}, {"moveExisting", true}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    expect_library_in(to, from);
    EXPECT_EQ(settings_get("libraryRoot"), to.string());
    // This folder lies outside the app's temp folder, so it is removed by hand.
    fs::remove_all(to);
}

}  // namespace
}  // namespace lumarro
