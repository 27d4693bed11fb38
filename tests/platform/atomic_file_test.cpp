/*
 * Checks file replacement that goes through temporaries, and the clean-up after a writer that was
 * killed. A single file is replaced by replace_file, a group by replace_files, which uses a
 * journal pairing each temporary with its target. finish_pending_replace completes a group from
 * that journal, and sweep_stale_temporaries deletes leftovers that nothing needs any more. The
 * tests write temporaries and journals by hand to recreate the state a kill leaves, then compare
 * the folder's contents.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "support/call.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// A set, because directory order is unspecified. Dot files are included, so a leftover journal
// would fail an exact comparison.
std::set<std::string> entries_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Moves the file's last write time into the past, so a test need not wait for a temporary to
// become stale.
void age(const fs::path& file, std::chrono::minutes by) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

// A file is swept only if its name has the right form, it is old, no writer has it locked and no
// journal lists it. Every case but the first breaks one of these.
TEST(AtomicFile, SweepsOnlyOurOwnTemporariesThatAKilledWriterLeft) {
    testing::TempDir dir;
    struct Case {
        const char* name;
        bool old;  // last written an hour ago
        bool swept;
    };
    const Case cases[] = {
        {"settings.json.lumarro-Ab12Cd.tmp", true, true},    // left by a killed write
        {"settings.json.lumarro-Zz99yy.tmp", false, false},  // just created: its writer may not hold it yet
        {"held.json.lumarro-Qw12er.tmp", true, false},       // a writer holds its lock
        {"notes.ab12cd.tmp", true, false},                   // not ours
        {"x.lumarro-abc.tmp", true, false},                  // not our form
        {"project.json.lumarro-Pp00pp.tmp", true, false},    // part of a save waiting for completion
        {"summary.json", true, false},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, "x");
        // Must follow the write, which sets the time to now.
        if (c.old) age(dir / c.name, std::chrono::minutes(60));
    }
    // The journal line is temporary, slash, target. Deleting a listed temporary would lose the new
    // content of a save that can still be completed.
    write_file(dir / ".lumarro-replace.journal",
               "lumarro replace journal 1\nproject.json.lumarro-Pp00pp.tmp/project.json\n");
    int held = ::open((dir / "held.json.lumarro-Qw12er.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file, not to the process, so it also blocks a second open
    // of the same file from this test. It is held until the sweep has returned.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(platform::sweep_stale_temporaries(dir.path()), 1u);
    ::close(held);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.swept) << c.name;
    EXPECT_TRUE(platform::is_temporary_name("a.lumarro-Ab12Cd.tmp"));
    // Something must stand before ".lumarro-", because a temporary's name begins with its target's
    // name.
    EXPECT_FALSE(platform::is_temporary_name(".lumarro-Ab12Cd.tmp"));
}

TEST(AtomicFile, TheFirstWriteIntoAFolderSweepsItAndLeavesNoTemporaryOfItsOwn) {
    testing::TempDir dir;
    // What a write killed in an earlier run left behind.
    write_file(dir / "settings.json.lumarro-Kill01.tmp", std::string(100000, 'x'));
    // Five minutes is already old enough to be swept, while a file just created is not.
    age(dir / "settings.json.lumarro-Kill01.tmp", std::chrono::minutes(5));
    // The folder is new to this process, so this is the first write into it and triggers the
    // sweep.
    ASSERT_TRUE(platform::replace_file(dir / "settings.json", "{}"));
    EXPECT_EQ(entries_in(dir.path()), std::set<std::string>{"settings.json"});
    EXPECT_EQ(read_file(dir / "settings.json"), "{}");
}

TEST(AtomicFile, AUnitOfFilesIsReplacedWholeOrNotAtAll) {
    testing::TempDir dir;
    write_file(dir / "a.json", "a1");
    write_file(dir / "b.json", "b1");
    // Names are relative to the folder passed to replace_files.
    const platform::FileReplacement v2[] = {{"a.json", "a2"}, {"b.json", "b2"}};
    ASSERT_TRUE(platform::replace_files(dir.path(), v2));
    EXPECT_EQ(read_file(dir / "a.json"), "a2");
    EXPECT_EQ(read_file(dir / "b.json"), "b2");
    EXPECT_EQ(entries_in(dir.path()), (std::set<std::string>{"a.json", "b.json"}));

    // A target that cannot be replaced: refused before either file changes.
    fs::remove(dir / "b.json");
    // A folder now has the target's name, and a file cannot be renamed over a folder.
    fs::create_directories(dir / "b.json");
    const platform::FileReplacement v3[] = {{"a.json", "a3"}, {"b.json", "b3"}};
    auto refused = platform::replace_files(dir.path(), v3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().stage, platform::WriteError::Replace);
    // The error names the target that blocked the unit, not the first file in it.
    EXPECT_EQ(refused.error().file, dir / "b.json");
    // a.json comes first in the unit, so its old content shows that the check ran before any
    // rename.
    EXPECT_EQ(read_file(dir / "a.json"), "a2");
    // The refused unit also removed its temporaries and journal; b.json here is the folder.
    EXPECT_EQ(entries_in(dir.path()), (std::set<std::string>{"a.json", "b.json"}));
}

TEST(AtomicFile, AUnitAKillInterruptedIsCompletedByTheNextReader) {
    testing::TempDir dir;
    // Killed after the journal was in place and the first file was renamed.
    write_file(dir / "a.json", "a2");
    write_file(dir / "b.json", "b1");
    write_file(dir / "b.json.lumarro-Bb22bb.tmp", "b2");
    // Both pairs are listed, but the temporary for a.json is absent because its rename already
    // happened. Completion has to take that as done and go on to b.json.
    write_file(dir / ".lumarro-replace.journal",
               "lumarro replace journal 1\na.json.lumarro-Aa11aa.tmp/a.json\nb.json.lumarro-Bb22bb.tmp/b.json\n");
    ASSERT_TRUE(platform::finish_pending_replace(dir.path()));
    EXPECT_EQ(read_file(dir / "a.json"), "a2");
    EXPECT_EQ(read_file(dir / "b.json"), "b2");
    EXPECT_EQ(entries_in(dir.path()), (std::set<std::string>{"a.json", "b.json"}));
    ASSERT_TRUE(platform::finish_pending_replace(dir.path()));  // nothing pending: nothing changes

    // The next unit written completes a pending one first, then replaces it.
    write_file(dir / "b.json.lumarro-Cc33cc.tmp", "b3");
    // This pending unit concerns b.json only, and the next one a.json only, so each result can be
    // traced to its unit.
    write_file(dir / ".lumarro-replace.journal", "lumarro replace journal 1\nb.json.lumarro-Cc33cc.tmp/b.json\n");
    const platform::FileReplacement a4[] = {{"a.json", "a4"}};
    ASSERT_TRUE(platform::replace_files(dir.path(), a4));
    EXPECT_EQ(read_file(dir / "a.json"), "a4");
    // The new unit never mentions b.json, so b3 must come from the pending journal, completed
    // before the new one took its place.
    EXPECT_EQ(read_file(dir / "b.json"), "b3");
    EXPECT_EQ(entries_in(dir.path()), (std::set<std::string>{"a.json", "b.json"}));
}

}  // namespace
}  // namespace lumarro
