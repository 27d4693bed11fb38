/*
 * Checks the file log: the layout of a line, which levels are written, when a full file is
 * rotated, how many dated files stay and how an oversized message is cut. Apart from the layout
 * test, each test opens the log in a fresh temporary folder with a clock it controls, writes, and
 * then calls `shutdown` before it looks at the files. The log is one shared state for the whole
 * process, so a test that left it open would leak into the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::TempDir;

// A directory is listed in no fixed order, so the names are sorted before they are compared.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the log a time that moves only when a test moves it. The function it hands out points back
// to this object, which must therefore live until the log is shut down.
struct FakeClock {
    system_clock::time_point now = sys_days{year{2026} / 12 / 14} + hours(5) + minutes(6) + seconds(7);
    log::Clock fn() {
        return [this] { return now; };
    }
};

TEST(Log, LineFormat) {
    // The 678 milliseconds are there to show that they are left out, not rounded up.
    auto t = sys_days{year{2026} / 1 / 2} + hours(3) + minutes(4) + seconds(5) + milliseconds(678);
    EXPECT_EQ(log::format_line(t, log::Level::Info, "lumarro_lib::commands::tts", "hello"),
              "[2026-01-02][03:04:05][lumarro_lib::commands::tts][INFO] hello\n");
    // A newline inside a message is written as it is, and the second line gets no stamp.
    EXPECT_EQ(log::format_line(t, log::Level::Warn, "webview", "a\nb"), "[2026-01-02][03:04:05][webview][WARN] a\nb\n");
    EXPECT_EQ(log::format_line(t, log::Level::Error, "panic", "x"), "[2026-01-02][03:04:05][panic][ERROR] x\n");
}

TEST(Log, LevelsAndMultilineRecords) {
    TempDir dir;
    FakeClock clock;
    // In order: folder, file name stem, size limit in bytes (5 MiB here), copy to stdout, and
    // clock.
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 5'242'880, false, clock.fn()}));
    log::debug("t", "not written");
    log::write(log::Level::Trace, "t", "not written either");
    log::info("lumarro_lib", "first\nsecond");
    log::warn("webview", "w");
    log::shutdown();
    EXPECT_EQ(read_file(dir / "Lumarro.log"),
              "[2026-12-14][05:06:07][lumarro_lib][INFO] first\nsecond\n"
              "[2026-12-14][05:06:07][webview][WARN] w\n");
}

TEST(Log, RotatesAFullFileAtStartAndKeepsThree) {
    TempDir dir;
    FakeClock clock;
    // Exactly the limit already counts as full when the log is opened.
    testing::write_file(dir / "Lumarro.log", std::string(5'242'880, 'x'));
    for (const char* old :
         {"Lumarro_2026-01-01_00-00-00.log", "Lumarro_2026-02-01_00-00-00.log", "Lumarro_2026-03-01_00-00-00.log",
          "Lumarro_2026-04-01_00-00-00.log", "Other_2020-01-01_00-00-00.log"})
        testing::write_file(dir / old, "old");
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 5'242'880, false, clock.fn()}));
    log::info("t", "fresh");
    log::shutdown();
    // Rotation makes a fifth dated file, and only the newest three stay, so January and February
    // go. The `Other_` file is older still but belongs to another name and is left alone.
    EXPECT_EQ(
        names(dir.path()),
        (std::vector<std::string>{"Lumarro.log", "Lumarro_2026-03-01_00-00-00.log", "Lumarro_2026-04-01_00-00-00.log",
                                  "Lumarro_2026-12-14_05-06-07.log", "Other_2020-01-01_00-00-00.log"}));
    EXPECT_EQ(fs::file_size(dir / "Lumarro_2026-12-14_05-06-07.log"), 5'242'880u);
    EXPECT_EQ(read_file(dir / "Lumarro.log"), "[2026-12-14][05:06:07][t][INFO] fresh\n");
}

TEST(Log, TwoRotationsInOneSecondKeepTheEarlierAsBak) {
    TempDir dir;
    FakeClock clock;
    // A tiny limit: every record after the first in a file rotates it.
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 60, false, clock.fn()}));
    log::info("t", "one");    // 34 bytes into an empty file
    log::info("t", "two");    // would pass 60: rotate, then write
    log::info("t", "three");  // rotate again in the same second
    log::shutdown();
    // Both rotations want the same dated name, so the file already there moves to `.bak`: "one"
    // ends up in `.bak`, "two" in the dated file and "three" in the live one.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"Lumarro.log", "Lumarro_2026-12-14_05-06-07.log",
                                                           "Lumarro_2026-12-14_05-06-07.log.bak"}));
    EXPECT_NE(read_file(dir / "Lumarro_2026-12-14_05-06-07.log.bak").find("one"), std::string::npos);
    EXPECT_NE(read_file(dir / "Lumarro_2026-12-14_05-06-07.log").find("two"), std::string::npos);
    EXPECT_NE(read_file(dir / "Lumarro.log").find("three"), std::string::npos);
}

TEST(Log, ASingleLargeRecordIntoAnEmptyFileIsNotSplit) {
    TempDir dir;
    FakeClock clock;
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 60, false, clock.fn()}));
    // The record alone is over the limit of 60, but rotating an empty file would gain nothing, so
    // it is written whole and no dated file appears.
    log::info("t", "{}", std::string(200, 'y'));
    log::shutdown();
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Lumarro.log"});
}

TEST(Log, AHugeRecordIsCutAndTheFilesStayWithinTheLimit) {
    // A page can send any text to be logged; 100 MB of it must not become
    // 100 MB of log.
    TempDir dir;
    FakeClock clock;
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 5'242'880, false, clock.fn()}));
    // "é" is two bytes: the cut falls inside one and must step back.
    std::string huge = "start " + std::string(log::kMaxMessageBytes - 7, 'x');
    while (huge.size() < 20'000'000) huge += "\xC3\xA9";
    // "start " has 6 bytes and the x's fill kMaxMessageBytes - 7, one byte short of the limit
    // together, so the first two-byte character lies across it.
    for (int i = 0; i < 5; ++i) log::write(log::Level::Info, "webview", huge);
    log::shutdown();
    std::string text = read_file(dir / "Lumarro.log");
    // Five cut records fit in the room of six, with 100 bytes each for the stamp and the note.
    EXPECT_LT(text.size(), 6 * (log::kMaxMessageBytes + 100));
    EXPECT_NE(text.find("start x"), std::string::npos);
    // The cut is marked with a note that says how many bytes were left out.
    size_t more = text.find(" … (");
    ASSERT_NE(more, std::string::npos);
    EXPECT_NE(text.find("more bytes)\n"), std::string::npos);
    // Whole characters only before the note.
    EXPECT_TRUE(is_utf8(text));
    for (const auto& name : names(dir.path())) EXPECT_LE(fs::file_size(dir / name), 5'242'880u) << name;
}

TEST(Log, RunningRotationKeepsThreeDatedFiles) {
    TempDir dir;
    FakeClock clock;
    // Every record fills a file, so each later record rotates it.
    ASSERT_TRUE(log::init({dir.path(), "Lumarro", 40, false, clock.fn()}));
    // The clock moves before each write, so records 0 to 5 carry seconds 08 to 13. One line is 41
    // bytes against a limit of 40. Records 1 to 5 each rotate the file before them, and the dated
    // name takes the time of that rotation: record 4, written at 12, lies in the file named 13. Of
    // the names 09 to 13 the last three remain.
    for (int i = 0; i < 6; ++i) {
        clock.now += seconds(1);
        log::info("t", "record {}", i);
    }
    log::shutdown();
    EXPECT_EQ(names(dir.path()),
              (std::vector<std::string>{"Lumarro.log", "Lumarro_2026-12-14_05-06-11.log",
                                        "Lumarro_2026-12-14_05-06-12.log", "Lumarro_2026-12-14_05-06-13.log"}));
    EXPECT_NE(read_file(dir / "Lumarro.log").find("record 5"), std::string::npos);
}

}  // namespace
}  // namespace lumarro
