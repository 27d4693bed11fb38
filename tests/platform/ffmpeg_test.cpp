/*
 * Checks the ffmpeg layer from parsing to process control: reading a duration and the last lines
 * out of ffmpeg's report, measuring an audio file, streaming output in pieces, and finding the
 * program. The parsing tests work on fixed text, while most others start the real ffmpeg and let
 * its lavfi source generate the sound, so no sample files are needed. Throughout, a run that could
 * not start or overran its limit is an error, whereas one that started and failed is a value whose
 * success is false.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ffmpeg.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;

TEST(FfmpegReport, ReadsTheFirstDuration) {
    struct Case {
        const char* text;
        std::optional<uint64_t> ms;
    };
    // The parts add up to milliseconds: 00:01:23.45 is 83.45 s, so 83450. Half a millisecond
    // (0.0005 s) rounds up to 1. The first "Duration:" decides alone, so N/A gives no value even
    // though a readable one follows. Two fields instead of three give none either, while text
    // after the third field, as in 02.00:99, is ignored.
    const Case cases[] = {
        {"Input #0\n  Duration: 00:01:23.45, start: 0.000000, bitrate: 128 kb/s\n", 83450},
        {"  Duration: 01:00:00.00, start: 0\r\n", 3600000},
        {"Duration: 00:00:00.0005", 1},
        {"Duration: 00:00:01.50, x\n  Duration: 00:00:09.00,\n", 1500},
        {"  Duration: N/A, start\n  Duration: 00:00:09.00,\n", std::nullopt},
        {"Duration: 00:01\n", std::nullopt},
        {"no duration here\n", std::nullopt},
        {"Duration: 00:00:02.00:99, start\n", 2000},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_ffmpeg_duration(c.text), c.ms) << c.text;
}

// Lines are trimmed and blank ones dropped before the last three are counted, so "a", "b" and "c"
// all survive the empty line between them. Input with nothing but blank lines gives an empty
// string, without separators.
TEST(FfmpegReport, TailKeepsTheLastThreeLines) {
    EXPECT_EQ(stderr_tail("a\n\n  b  \nc\n"), "a · b · c");
    EXPECT_EQ(stderr_tail("1\n2\n3\n4\n5"), "3 · 4 · 5");
    EXPECT_EQ(stderr_tail("\n \r\n"), "");
}

TEST(Ffmpeg, ProbesTheLengthOfAGeneratedTone) {
    testing::TestApp app;
    fs::path wav = app.dir / "tone.wav";
    // A sine of 1.5 s is written as a WAV file first, so the expected length of 1500 ms is known
    // exactly.
    auto made = run_ffmpeg(app.host, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", wav.string()});
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE(made->success) << made->stderr_text;
    auto ms = audio_length_ms(app.host, wav.string());
    ASSERT_TRUE(ms) << ms.error();
    EXPECT_EQ(*ms, 1500u);

    testing::write_file(app.dir / "not-audio.wav", "not audio at all");
    auto bad = audio_length_ms(app.host, (app.dir / "not-audio.wav").string());
    ASSERT_FALSE(bad);
    // The message joins a fixed opening with ffmpeg's own reason, and both halves are checked.
    EXPECT_TRUE(bad.error().starts_with("could not read the length of that audio: ")) << bad.error();
    EXPECT_NE(bad.error().find("Invalid data"), std::string::npos) << bad.error();
}

TEST(Ffmpeg, TheProbedPathIsAlwaysALocalFile) {
    // A path from a project names a file; it never selects one of ffmpeg's
    // protocols (network addresses, concat:, subfile: ...).
    testing::TestApp app;
    fs::path wav = app.dir / "tone.wav";
    auto made = run_ffmpeg(app.host, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", wav.string()});
    ASSERT_TRUE(made && made->success);
    // The concat: entry names a readable WAV file twice, so it would yield a length if the prefix
    // were taken as a protocol. The call fails because the whole text is looked up as a file name.
    for (const std::string& path :
         {"concat:" + wav.string() + "|" + wav.string(), std::string("http://127.0.0.1:9/tone.wav")}) {
        auto ms = audio_length_ms(app.host, path);
        // The dereference of ms is evaluated just when the expectation fails, which is when it
        // holds a value.
        EXPECT_FALSE(ms) << path << " was read as " << *ms << " ms";
    }
}

TEST(Ffmpeg, AMissingProgramCannotBeRun) {
    // run_ffmpeg_at takes the program's path directly, so the failed start can be provoked without
    // touching the search path.
    auto r = run_ffmpeg_at("/nonexistent/ffmpeg", {"-version"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "failed to run ffmpeg: No such file or directory");
    auto failed = run_ffmpeg_at(*ffmpeg_path(), {"-i", "/nonexistent/input.wav"});
    ASSERT_TRUE(failed);  // ffmpeg ran and failed: not an error of the runner
    EXPECT_FALSE(failed->success);
}

TEST(Ffmpeg, AStreamHandsOverItsOutputAndStopsWhenAskedOrLate) {
    // Ten seconds of 8-bit samples at 8 kHz: 80,000 bytes in pieces.
    const std::vector<std::string> ten_s{"-f", "lavfi", "-i",    "anullsrc=r=8000:cl=mono", "-t", "10",
                                         "-f", "u8",    "pipe:1"};
    // The size of a piece is not fixed, so the bytes are summed. One byte per sample at 8000
    // samples a second for 10 s makes 80,000.
    size_t bytes = 0;
    auto whole = stream_ffmpeg(
        ten_s,
        [&](std::string_view piece) {
            bytes += piece.size();
            return true;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_TRUE(whole->success) << whole->stderr_text;
    EXPECT_FALSE(whole->stopped);
    EXPECT_EQ(bytes, 80000u);

    // The first piece stops it: killed, not a success, and nothing more is handed over.
    size_t pieces = 0;
    // The callback's return value says whether to go on. ++pieces < 1 is already false at the
    // first piece (1 < 1), so a count above 1 would mean output was delivered after the stop.
    auto stopped = stream_ffmpeg(
        {"-re", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "600", "-f", "u8", "pipe:1"},
        [&](std::string_view) { return ++pieces < 1; }, std::chrono::seconds(120));
    ASSERT_TRUE(stopped) << stopped.error();
    EXPECT_TRUE(stopped->stopped);
    EXPECT_FALSE(stopped->success);
    EXPECT_EQ(pieces, 1u);

    // Read at its own pace (-re), ten minutes of sound outlast a one-second limit.
    auto late = stream_ffmpeg(
        {"-re", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "600", "-f", "u8", "pipe:1"},
        [](std::string_view) { return true; }, std::chrono::seconds(1));
    // Running out of time is an error with no result, unlike a stop asked for by the callback,
    // which still returns one.
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "ffmpeg did not finish within 1 s");

    // A failing run keeps the end of its report.
    auto failed = stream_ffmpeg(
        {"-i", "/nonexistent/input.wav", "-f", "u8", "pipe:1"}, [](std::string_view) { return true; }, std::nullopt);
    ASSERT_TRUE(failed) << failed.error();
    EXPECT_FALSE(failed->success);
    EXPECT_NE(failed->stderr_text.find("No such file"), std::string::npos) << failed->stderr_text;
}

}  // namespace
}  // namespace lumarro

namespace lumarro {
namespace {

// Without ffmpeg beside the executable or on the search path, nothing named
// "ffmpeg" in the working folder may be started in its place.
TEST(FfmpegRunner, NeverStartsAnFfmpegFromTheWorkingFolder) {
    // The folder holds a runnable "ffmpeg" that writes a marker file when started, so the marker's
    // absence shows it was not run.
    testing::TempDir dir;
    fs::create_directories(dir / "empty-path");
    fs::path marker = dir / "ran";
    testing::write_file(dir / "ffmpeg", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    // Without the execute permission the script could not start at all, and the test would prove
    // nothing.
    fs::permissions(dir / "ffmpeg", fs::perms::owner_all);
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // below.
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::path old_cwd = fs::current_path();
    ::setenv("PATH", (dir / "empty-path").c_str(), 1);
    fs::current_path(dir.path());

    auto ffmpeg = ffmpeg_path();
    testing::TestApp app;
    auto r = run_ffmpeg(app.host, {"-version"});

    // Folder and search path are restored before the first ASSERT, which leaves the function on
    // failure and would otherwise pass the altered state on to later tests.
    fs::current_path(old_cwd);
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(ffmpeg);
    EXPECT_TRUE(ffmpeg->is_absolute()) << ffmpeg->string();
    EXPECT_FALSE(fs::exists(marker));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "failed to run ffmpeg: No such file or directory");
}

}  // namespace
}  // namespace lumarro
