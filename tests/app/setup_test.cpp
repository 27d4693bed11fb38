/*
 * Runs the start-up hook and the sweep of leftovers over temporary folders and checks what they
 * leave behind: the library root in force, the settings file, the folders granted to the host, the
 * events sent and the files still on disk. The root is state of the whole process, so
 * forget_app_state separates one application from the next. The sweep tests build files that
 * differ in name, age and maker, and point XDG_RUNTIME_DIR at a temporary folder first, because
 * the workspace is found through it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "app/setup.hpp"
#include "library/leftovers.hpp"
#include "library/library_root.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"
#include "support/scoped_env.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using Grant = platform::HeadlessHost::Grant;
using testing::read_file;
using testing::write_file;

// The earlier edition's folder, beside the application data folder.
fs::path earlier(const testing::TestApp& app) { return app.dir / "com.lumarro.studio"; }

TEST(SetupHook, CarriesTheLibraryOverFromAnEarlierInstallation) {
    struct Case {
        const char* name;
        std::optional<std::string> earlier_settings;  // "@" stands for the temp folder
        bool earlier_projects;
        std::optional<std::string> own_settings;
        const char* expect_root;                   // relative to the temp folder; "" for the default
        std::optional<std::string> expect_stored;  // settings.json afterwards; nullopt: no file
    };
    // The rows fix an order of choice. An own settings file, even a broken one, rules out any
    // migration and stays as written. Without one, the earlier root is taken if its folder exists;
    // if that folder is gone the default is used, although the earlier projects folder is there.
    // That projects folder is taken only when the earlier settings are absent or broken.
    const Case cases[] = {
        {"no earlier installation", std::nullopt, false, std::nullopt, "", std::nullopt},
        {"padded root of an existing folder", R"({"libraryRoot":"  @/old-lib  "})", true, std::nullopt, "old-lib",
         "{\n  \"libraryRoot\": \"@/old-lib\"\n}"},
        {"root names a missing folder", R"({"libraryRoot":"@/gone"})", true, std::nullopt, "", std::nullopt},
        {"no settings, projects folder", std::nullopt, true, std::nullopt, "com.lumarro.studio/projects",
         "{\n  \"libraryRoot\": \"@/com.lumarro.studio/projects\"\n}"},
        {"broken earlier settings", "{", true, std::nullopt, "com.lumarro.studio/projects",
         "{\n  \"libraryRoot\": \"@/com.lumarro.studio/projects\"\n}"},
        {"own broken settings: no migration", R"({"libraryRoot":"@/old-lib"})", true, "{", "", "{"},
        {"own blank root", std::nullopt, true, R"({"libraryRoot":"   "})", "", R"({"libraryRoot":"   "})"},
        {"own root", std::nullopt, false, R"({"libraryRoot":"@/mine"})", "mine", R"({"libraryRoot":"@/mine"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also done at the start, because a failing ASSERT leaves the test at once and skips the
        // call at the end of the round.
        testing::forget_app_state();
        testing::TestApp app;
        std::string tmp = app.dir.path().string();
        auto fill = [&](std::string s) {
            // Goes on until no @ is left, so it needs a temporary path without one. With /tmp/t1
            // the text @/old-lib becomes /tmp/t1/old-lib.
            for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, tmp);
            return s;
        };
        // Made for every row, so that the row with broken own settings shows a migration that was
        // possible and still not done.
        fs::create_directories(app.dir / "old-lib");
        if (c.earlier_settings) write_file(earlier(app) / "settings.json", fill(*c.earlier_settings));
        if (c.earlier_projects) fs::create_directories(earlier(app) / "projects");
        if (c.own_settings) write_file(app.dir / "data" / "settings.json", fill(*c.own_settings));

        ASSERT_TRUE(app_setup(app.host));
        fs::path expected = *c.expect_root ? app.dir / c.expect_root : app.dir / "data" / "projects";
        EXPECT_EQ(projects_root(), expected);
        EXPECT_EQ(library_is_custom(), *c.expect_root != '\0');
        // The folder of the own root case is not made by the test, so there this shows that the
        // hook creates the root.
        EXPECT_TRUE(fs::is_directory(expected));
        fs::path settings = app.dir / "data" / "settings.json";
        EXPECT_EQ(fs::exists(settings), c.expect_stored.has_value());
        if (c.expect_stored) {
            // Compares the exact text, so a carried root must be stored without its padding and
            // with the indentation of two spaces.
            EXPECT_EQ(read_file(settings), fill(*c.expect_stored));
        }
        testing::forget_app_state();
    }
}

TEST(SetupHook, GrantsTheLibraryRecursivelyAndShippedFoldersOneLevel) {
    testing::forget_app_state();
    testing::TestApp bare;
    ASSERT_TRUE(app_setup(bare.host));
    auto grants = bare.host.grants();
    ASSERT_FALSE(grants.empty());
    EXPECT_EQ(grants[0].path, bare.dir / "data" / "projects");
    EXPECT_EQ(grants[0].kind, Grant::Recursive);
    for (size_t i = 1; i < grants.size(); ++i) EXPECT_EQ(grants[i].kind, Grant::OneLevel);  // only found folders

    testing::forget_app_state();
    testing::TestApp full;
    fs::path res = full.dir / "resources";
    fs::create_directories(res / "fonts");
    fs::create_directories(res / "resources" / "music");
    write_file(res / "resources" / "sfx" / "CREDITS.txt", "credits");
    ASSERT_TRUE(app_setup(full.host));
    grants = full.host.grants();
    ASSERT_EQ(grants.size(), 4u);
    EXPECT_EQ(grants[1].path, res / "fonts");
    EXPECT_EQ(grants[2].path, res / "resources" / "music");
    EXPECT_EQ(grants[3].path, res / "resources" / "sfx");
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(grants[i].kind, Grant::OneLevel);
    testing::forget_app_state();
}

TEST(SetupHook, EndsWithASentenceWhenAFolderCannotBeCreated) {
    testing::forget_app_state();
    {
        testing::TestApp app;
        // A plain file where a folder is needed makes creation fail for every user, even one whom
        // permissions would not stop.
        write_file(app.dir / "blocker", "x");
        write_file(app.dir / "data" / "settings.json",
                   R"({"libraryRoot":")" + (app.dir / "blocker" / "lib").string() + "\"}");
        auto s = app_setup(app.host);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error(), "failed to create library dir: Not a directory");
        testing::forget_app_state();
    }
    {
        testing::TestApp app;
        // A host of its own, because here the data folder itself has to lie below the plain file
        // f, while the host in TestApp uses a data folder that can be created.
        platform::HeadlessHost host(platform::AppFolders{app.dir / "f" / "data", app.dir.path(), app.dir.path()});
        write_file(app.dir / "f", "x");
        auto s = app_setup(host);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error(), "failed to create app data dir: Not a directory");
        testing::forget_app_state();
    }
}

// A client that waits before trying a service again tells the interface
// which service, which try comes next and for how long.
TEST(SetupHook, ServiceWaitsReachTheInterfaceAsEvents) {
    testing::TestApp app;
    ASSERT_TRUE(app_setup(app.host));
    providers::report_service_wait({"Groq", 3, 20.0, "busy"});
    std::vector<std::string> seen;
    // Other events of the start-up may be in the list, so only those with this name are collected;
    // the comparison then demands exactly one.
    for (const auto& e : app.host.events())
        if (e.name == "service://waiting") seen.push_back(e.payload.dump());
    EXPECT_EQ(seen, std::vector<std::string>{R"({"service":"Groq","try":3,"seconds":20.0,"reason":"busy"})"});
    testing::forget_app_state();
}

// The sweep the application runs after start-up reaches the workspace and
// the projects of the library in force.
TEST(SetupHook, TheLeftoverSweepCoversTheWorkspaceAndTheLibrary) {
    testing::SetUpApp app;
    testing::TempDir runtime;
    testing::ScopedEnv workspace("XDG_RUNTIME_DIR", runtime.path().c_str());
    const fs::path captions = runtime / "lumarro" / "tmp" / "captions.ass";
    const fs::path import = app.root() / "p1" / "visuals" / ".import-Ab12Cd.part";
    for (const auto& p : {captions, import}) {
        write_file(p, "x");
        // Both are backdated by seven hours, because nothing else marks them as leftovers: neither
        // name carries the number of a process.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(7));
    }
    fs::permissions(runtime / "lumarro", fs::perms::owner_all);
    sweep_leftovers(fs::file_time_type::clock::now());
    EXPECT_FALSE(fs::exists(captions));
    EXPECT_FALSE(fs::exists(import));
}

// After a killed run, the pictures it downloaded but no project came to name
// are swept; a picture a project names stays, and so does everything when
// the earlier run ended cleanly.
TEST(SetupHook, AKilledRunsUnnamedPicturesAreSweptAtTheNextStart) {
    testing::SetUpApp app;
    testing::TempDir runtime;
    testing::ScopedEnv workspace("XDG_RUNTIME_DIR", runtime.path().c_str());
    const fs::path visuals = app.root() / "p1" / "visuals";
    const fs::path named = visuals / "s1_1700000000000.png", unnamed = visuals / "s2_1700000000001.png";
    for (const auto& p : {named, unnamed}) {
        write_file(p, "x");
        // Both pictures have the same content and age, so only the mention in project.json can
        // decide between them.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    write_file(app.root() / "p1" / "project.json", R"({"scenes":[{"visual":{"path":")" + named.string() + R"("}}]})");
    const fs::path runs = app_data_dir() / "runs";

    // The run before ended cleanly: nothing to sweep.
    sweep_leftovers(fs::file_time_type::clock::now());
    EXPECT_TRUE(fs::exists(unnamed));
    // Drops the record of this process, so that the next sweep in the same process counts as a new
    // start.
    forget_this_run(runs);

    // The run before was killed: its record is still there.
    pid_t killed = ::fork();
    // The child ends through _exit, which skips exit handlers and buffered output inherited from
    // the test. Once waited for, its number belongs to no running process, while an ended child
    // not yet collected would still count as existing.
    if (killed == 0) ::_exit(0);
    ::waitpid(killed, nullptr, 0);
    write_file(runs / std::to_string(killed), "");
    sweep_leftovers(fs::file_time_type::clock::now());
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(unnamed));
    // The record goes with the files, so the same killed run is not handled again at a later
    // start.
    EXPECT_FALSE(fs::exists(runs / std::to_string(killed)));
    forget_this_run(runs);
}

// A killed run's downloads, imports, speech takes, transcription parts and
// video frames that were still arriving go at the next start however fresh
// they are; one a running process is writing, and a fresh one whose maker is
// not known, stay.
TEST(SetupHook, AKilledRunsPartialFilesAreSweptAtTheNextStart) {
    testing::SetUpApp app;
    testing::TempDir runtime;
    testing::ScopedEnv workspace("XDG_RUNTIME_DIR", runtime.path().c_str());
    const fs::path visuals = app.root() / "p1" / "visuals";
    write_file(app.root() / "p1" / "project.json", "{}");
    pid_t killed = ::fork();
    if (killed == 0) ::_exit(0);
    ::waitpid(killed, nullptr, 0);
    const fs::path runs = app_data_dir() / "runs";
    write_file(runs / std::to_string(killed), "");
    // The parent of the test serves as the running process: it is alive during the test and
    // differs from the test's own process.
    const std::string by_killed = std::to_string(killed), by_running = std::to_string(::getppid());
    // The number follows the first part of the name: process 4242 gives
    // .stock-4242-s1_1700000000000.part.
    const fs::path killed_download = visuals / (".stock-" + by_killed + "-s1_1700000000000.part");
    const fs::path killed_staging = visuals / (".stock-" + by_killed + "-s2_1700000000001.jpg");
    const fs::path killed_import = visuals / (".import-" + by_killed + "-Ab12Cd.part");
    const fs::path running_download = visuals / (".stock-" + by_running + "-s3_1700000000002.part");
    const fs::path running_import = visuals / (".import-" + by_running + "-Qw12Er.part");
    // After .stock- comes s4 and not a number, so no maker can be read from it.
    const fs::path unowned = visuals / ".stock-s4_1700000000003.part";
    // Speech takes and transcription parts in the workspace, and video frames
    // in the library's thumbnail folder.
    const fs::path tmp = runtime / "lumarro" / "tmp", frames = app.root() / ".thumbs" / "frames";
    const std::string key = "0123456789abcdef0123456789abcdef";
    const fs::path killed_take = tmp / ("take-" + by_killed + "-s1_1700000000000_0.mp3");
    const fs::path killed_part = tmp / ("vo-" + by_killed + "-1700000000000-1.mp3");
    // In frame names the number comes after the dot: process 4242 gives the key, then
    // -1500.4242-0.part.jpg.
    const fs::path killed_frame = frames / (key + "-1500." + by_killed + "-0.part.jpg");
    const fs::path running_take = tmp / ("take-" + by_running + "-s2_1700000000000_1.mp3");
    const fs::path running_part = tmp / ("vo-" + by_running + "-1700000000000.mp3");
    const fs::path running_frame = frames / (key + "-2500." + by_running + "-1.part.jpg");
    const fs::path unowned_take = tmp / "take_s3_1700000000000_2.mp3";
    for (const auto& p :
         {killed_download, killed_staging, killed_import, running_download, running_import, unowned, killed_take,
          killed_part, killed_frame, running_take, running_part, running_frame, unowned_take})
        write_file(p, "partial");
    fs::permissions(runtime / "lumarro", fs::perms::owner_all);

    // The files were written a moment ago and not backdated, so age cannot be what removes them;
    // the dead process in the name is.
    sweep_leftovers(fs::file_time_type::clock::now());
    for (const auto& p : {killed_download, killed_staging, killed_import, killed_take, killed_part, killed_frame})
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p :
         {running_download, running_import, unowned, running_take, running_part, running_frame, unowned_take})
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::exists(runs / std::to_string(killed)));
    forget_this_run(runs);
}

}  // namespace
}  // namespace lumarro
