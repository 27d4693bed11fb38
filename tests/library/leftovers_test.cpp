// Leftovers of killed runs: the workspace's own scratch files whose process
// is gone or that were left alone for hours, abandoned frame jobs, and
// unfinished saves in the projects' "visuals" folders. Files of running
// processes, recent files, names the program does not make and links stay.
#include "library/leftovers.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::write_file;

void age(const fs::path& p, std::chrono::hours by) { fs::last_write_time(p, fs::file_time_type::clock::now() - by); }

// The id of a process that has ended.
pid_t ended_process() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

struct Entry {
    std::string name;
    int hours_old;
    bool swept;
};

void plant(const fs::path& dir, const std::vector<Entry>& entries) {
    for (const auto& e : entries) {
        write_file(dir / e.name, "x");
        if (e.hours_old) age(dir / e.name, std::chrono::hours(e.hours_old));
    }
}

void expect_swept(const fs::path& dir, const std::vector<Entry>& entries) {
    for (const auto& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.swept) << e.name;
}

TEST(Leftovers, TheWorkspaceLosesOnlyItsOwnScratchFilesWhoseOwnerIsGone) {
    testing::TempDir dir;
    const fs::path root = dir / "lumarro", tmp = root / "tmp", graphics = root / "graphics";
    fs::create_directories(tmp);
    fs::permissions(root, fs::perms::owner_all);
    const pid_t ended = ended_process(), self = ::getpid(), parent = ::getppid();
    const std::vector<Entry> entries = {
        // Names with the id of the process that made them: gone with it, however recent.
        {fmt::format("graph_{}_3.txt", ended), 0, true},
        {fmt::format("graph_probe_{}.txt", ended), 0, true},
        {fmt::format("voice_{}_1700000000000_0.f32", ended), 0, true},
        {fmt::format("recording-{}-1700000000000-2.wav", ended), 0, true},
        {fmt::format("take-{}-s1__shot2_1700000000000_0.mp3", ended), 0, true},
        {fmt::format("tts-{}-s1.json", ended), 0, true},
        {fmt::format("vo-{}-1700000000000.mp3", ended), 0, true},
        {fmt::format("vo-{}-1700000000000-2.mp3", ended), 0, true},
        {fmt::format("graph_{}_1.txt", self), 9, false},                  // this run's
        {fmt::format("voice_{}_1700000000000_1.f32", parent), 9, false},  // a running process's
        {fmt::format("take-{}-s1_1700000000000_1.wav", parent), 9, false},
        {fmt::format("tts-{}-s2.json", parent), 9, false},
        {fmt::format("vo-{}-1700000000000-3.mp3", self), 9, false},
        // Names without one: gone once left alone for hours.
        {"take_s1__shot2_1700000000000_0.mp3", 7, true},
        {"take_s1_1700000000000_1.wav", 0, false},
        {"tts_s1.json", 7, true},
        {"vo_1700000000000.mp3", 7, true},
        {"vo_1700000000000_2.mp3", 1, false},
        {"captions.ass", 7, true},
        {"preview_1700000000000.mp4", 7, true},
        {"preview_1700000000001.mp4", 5, false},
        {"settings.json.lumarro-Ab12Cd.tmp", 1, true},  // an interrupted write that no writer holds
        // Names the program does not make.
        {"notes.txt", 9, false},
        {"graph_x_1.txt", 9, false},
        {"graph_0_1.txt", 9, false},
        {"take_.mp3", 9, false},
    };
    plant(tmp, entries);
    // A link named like a leftover, and an old frame job beside a recent one.
    write_file(dir / "elsewhere.txt", "keep");
    fs::create_symlink(dir / "elsewhere.txt", tmp / fmt::format("graph_{}_9.txt", ended));
    write_file(graphics / "job-old" / "f_00000.png", "x");
    write_file(graphics / "job-new" / "f_00000.png", "x");
    age(graphics / "job-old", std::chrono::hours(7));
    fs::create_directories(dir / "outside-job");
    age(dir / "outside-job", std::chrono::hours(7));
    fs::create_directory_symlink(dir / "outside-job", graphics / "job-link");

    EXPECT_EQ(sweep_workspace_leftovers(root), 15u);
    expect_swept(tmp, entries);
    EXPECT_TRUE(fs::is_symlink(tmp / fmt::format("graph_{}_9.txt", ended)));
    EXPECT_EQ(testing::read_file(dir / "elsewhere.txt"), "keep");
    EXPECT_FALSE(fs::exists(graphics / "job-old"));
    EXPECT_TRUE(fs::exists(graphics / "job-new" / "f_00000.png"));
    EXPECT_TRUE(fs::is_symlink(graphics / "job-link"));
    EXPECT_TRUE(fs::exists(dir / "outside-job"));

    // A workspace that is a link, or missing, is left alone.
    fs::create_directory_symlink(root, dir / "linked");
    write_file(tmp / "captions.ass", "x");
    age(tmp / "captions.ass", std::chrono::hours(7));
    EXPECT_EQ(sweep_workspace_leftovers(dir / "linked"), 0u);
    EXPECT_EQ(sweep_workspace_leftovers(dir / "missing"), 0u);
    EXPECT_TRUE(fs::exists(tmp / "captions.ass"));
}

TEST(Leftovers, ProjectsLoseTheUnfinishedSavesOfTheirVisuals) {
    testing::TempDir library;
    testing::TempDir outside;
    const fs::path visuals = library / "p1" / "visuals";
    const pid_t ended = ended_process(), parent = ::getppid();
    const std::vector<Entry> entries = {
        {"s1_1700000000000.png.lumarro-Ab12Cd.tmp", 1, true},   // an interrupted picture save
        {"s1_1700000000001.png.lumarro-Xy34Zw.tmp", 0, false},  // one that may still be written
        // Copies whose names carry the id of the process making them: gone with it, however recent.
        {fmt::format(".import-{}-Ab12Cd.part", ended), 0, true},
        {fmt::format(".stock-{}-s2_1700000000001.part", ended), 0, true},
        {fmt::format(".stock-{}-s2_1700000000001.jpg", ended), 0, true},
        {fmt::format(".import-{}-Ab12Cd.part", parent), 9, false},  // a running process's
        {fmt::format(".stock-{}-s3_1700000000002.part", parent), 9, false},
        // Names without one: gone once left alone for hours.
        {".import-Ab12Cd.part", 7, true},
        {".import-Qw12Er.part", 1, false},
        {".stock-s2_1700000000000.part", 7, true},
        {"s1_1700000000000.png", 9, false},
        {"s1_1700000000000.png.part", 9, false},
    };
    plant(visuals, entries);
    write_file(library / "p1" / "project.json", "{}");
    // A project folder that is a link is not entered.
    plant(outside / "visuals", {{".import-Ab12Cd.part", 7, false}});
    fs::create_directory_symlink(outside.path(), library / "p2");
    // The library's thumbnails and video frames: frames being written carry
    // the id of their process.
    const std::string key = "0123456789abcdef0123456789abcdef";
    const fs::path thumbs = library / ".thumbs", frames = thumbs / "frames";
    const std::vector<Entry> thumbnails = {
        {key + ".jpg", 9, false},
        {key + ".jpg.lumarro-Ab12Cd.tmp", 1, true},  // an interrupted thumbnail save
        {key + ".jpg.lumarro-Xy34Zw.tmp", 0, false},
    };
    const std::vector<Entry> frame_entries = {
        {key + "-1500.jpg", 9, false},
        {fmt::format("{}-1500.{}-0.part.jpg", key, ended), 0, true},
        {fmt::format("{}-2500.{}-1.part.jpg", key, parent), 9, false},
        {key + "-1500.jpg.lumarro-Ab12Cd.tmp", 1, true},
    };
    plant(thumbs, thumbnails);
    plant(frames, frame_entries);

    EXPECT_EQ(sweep_library_leftovers(library.path()), 9u);
    expect_swept(visuals, entries);
    expect_swept(thumbs, thumbnails);
    expect_swept(frames, frame_entries);
    EXPECT_TRUE(fs::exists(outside / "visuals" / ".import-Ab12Cd.part"));
    EXPECT_EQ(sweep_library_leftovers(library / "missing"), 0u);
}

TEST(Leftovers, RunRecordsTellAKilledRunFromOneStillRunning) {
    testing::TempDir data;
    const fs::path runs = data / "runs";
    // Nothing before: no run was killed.
    auto first = record_this_run(runs);
    EXPECT_FALSE(first.killed);
    EXPECT_FALSE(first.others_running);
    EXPECT_TRUE(fs::exists(runs / std::to_string(::getpid())));

    write_file(runs / std::to_string(ended_process()), "");
    write_file(runs / std::to_string(::getppid()), "");
    write_file(runs / "notes.txt", "not a record");
    auto seen = record_this_run(runs);
    EXPECT_TRUE(seen.killed);
    EXPECT_TRUE(seen.others_running);

    // The killed run's record goes once its leftovers are swept; a clean end
    // takes this run's own record away.
    forget_killed_runs(runs);
    forget_this_run(runs);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(runs)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{std::to_string(::getppid()), "notes.txt"}));
}

struct Unreferenced : ::testing::Test {
    testing::TempDir library;
    const fs::path p1 = library / "p1", visuals = p1 / "visuals";
    // The moment this run started: what is newer may belong to it.
    const fs::file_time_type started = fs::file_time_type::clock::now() - std::chrono::minutes(1);

    void SetUp() override {
        for (const char* name :
             {"s1_1700000000000.png", "s1__shot2_1700000000001.jpg", "s3_1700000000003.png", "s4_1700000000004.mp4",
              "s5_1700000000005.webp", "hand_1700000000006.png", "notes.txt", "s6_1700000000007.wav"}) {
            write_file(visuals / name, "x");
            age(visuals / name, std::chrono::hours(1));
        }
        write_file(visuals / "s7_1700000000008.png", "written by this run");
        // The document names its pictures by path, with a query, as an
        // address of the page, or from another project.
        write_file(p1 / "project.json",
                   R"({"scenes":[{"visual":{"path":")" + (visuals / "s1_1700000000000.png").string() +
                       R"("},"shots":[{"visual":{"path":")" + (visuals / "s1__shot2_1700000000001.jpg").string() +
                       R"(?v=2"}}]}],"whiteboard":{"hand":"/__asset/)" +
                       "%2Fsomewhere%2Fvisuals%2Fhand_1700000000006.png" + R"("}})");
        write_file(p1 / "summary.json", R"({"thumb":"s5_1700000000005.webp"})");
        write_file(library / "p2" / "project.json",
                   R"({"scenes":[{"visual":{"path":")" + (visuals / "s6_1700000000007.wav").string() + R"("}}]})");
    }
};

TEST_F(Unreferenced, PicturesNoProjectNamesAreRemovedAfterAKilledRun) {
    EXPECT_EQ(sweep_unreferenced_visuals(library.path(), started), 2u);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(visuals)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"s1_1700000000000.png", "s1__shot2_1700000000001.jpg",
                                           "s5_1700000000005.webp", "hand_1700000000006.png", "notes.txt",
                                           "s6_1700000000007.wav", "s7_1700000000008.png"}));
}

TEST_F(Unreferenced, NothingGoesWhileAProjectCannotBeRead) {
    write_file(library / "p3" / "project.json", "{\"scenes\": [");
    EXPECT_EQ(sweep_unreferenced_visuals(library.path(), started), 0u);
    EXPECT_TRUE(fs::exists(visuals / "s3_1700000000003.png"));
}

}  // namespace
}  // namespace lumarro
