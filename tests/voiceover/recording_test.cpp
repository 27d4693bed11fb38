/*
 * Exercises the handling of a recorded narration: cutting clips, repairing WAV headers, finding
 * pauses, and importing, probing and slicing through the app's commands. The plain functions are
 * checked with tables of cases, while the command tests run ffmpeg on a generated tone whose
 * silent gaps are known. The fixture makes that tone anew for each test and keeps it outside the
 * project, so a test can tell the user's file from the project's copy. Many checks look at what is
 * left on disk after a failure, not just at the error text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include <chrono>

#include "platform/ffmpeg.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"
#include "support/setup_app.hpp"
#include "voiceover/audio_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::read_file;
using testing::write_file;

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
// failed answer gives a null JSON value, so the error text is reported and never parsed.
nlohmann::json value(const testing::Answer& a) {
    EXPECT_TRUE(a.ok) << a.text;
    return a.ok ? nlohmann::json::parse(a.text) : nlohmann::json();
}

// A tone with silent gaps: 0.5 s sound, 0.6 s silence, 0.5 s sound, 0.6 s
// silence, 0.3 s sound.
void make_recording(Host& host, const fs::path& out) {
    // The two between() terms are added to act as "or": the volume drops to 0 while either is
    // true. The tone runs 2.5 s in all, which leaves 0.3 s of sound after the second gap.
    auto made =
        run_ffmpeg(host, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000:duration=2.5", "-af",
                          "volume=enable='between(t,0.5,1.1)+between(t,1.6,2.2)':volume=0", "-ac", "1", out.string()});
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE(made->success) << made->stderr_text;
}

// Gives the argument after the first match. A flag that is absent or stands last has no value and
// gives an empty text.
std::string value_after(const std::vector<std::string>& args, const std::string& flag) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return "";
}

TEST(ClipCutting, WritesStartAndLengthInSecondsWithThreeDecimals) {
    struct Case {
        uint64_t start, end;
        const char *ss, *t;
    };
    // The length is end minus start: 4250 - 1500 = 2750 ms. The third case ends before it starts
    // and must give 0.000, where a plain unsigned subtraction would wrap to a huge number.
    const Case cases[] = {{1500, 4250, "1.500", "2.750"}, {0, 999, "0.000", "0.999"}, {4000, 1000, "4.000", "0.000"}};
    for (const auto& c : cases) {
        auto args = slice_clip_args("/rec/take.wav", "/p/audio/s1.mp3", {"-c:a", "libmp3lame"}, c.start, c.end);
        EXPECT_EQ(value_after(args, "-ss"), c.ss);
        EXPECT_EQ(value_after(args, "-t"), c.t);
    }
    // Without the file: prefix ffmpeg would read this name as its concat protocol and open two
    // other files.
    auto args = slice_clip_args("concat:/a|/b", "/p/audio/s1.mp3", {"-q:a", "4"}, 0, 10);
    const std::vector<std::string> expected{"-y",    "-ss", "0.000", "-i", "file:concat:/a|/b",   "-t",
                                            "0.010", "-vn", "-q:a",  "4",  "file:/p/audio/s1.mp3"};
    EXPECT_EQ(args, expected);  // the seek stands before the input; both paths are local files
}

TEST(ClipCutting, AFailingCutNamesFfmpegsLastLines) {
    testing::TestApp app;
    // The recording was never made, so ffmpeg itself has to report the failure, and part of its
    // report must reach the error.
    auto r = slice_audio_clip(app.host, (app.dir / "missing.wav").string(), app.dir / "out.mp3", {}, 0, 1000);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("could not cut the narration: ")) << r.error();
    EXPECT_NE(r.error().find("No such file"), std::string::npos) << r.error();
}

// A WAV head: RIFF, WAVE, optional chunks, then a 16-byte fmt chunk.
std::string wav_head(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byte_rate, uint16_t align, uint16_t bits,
                     std::string before = "") {
    // WAV fields are little-endian, so the low byte goes first; u32 builds on this by writing its
    // low half first.
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(uint16_t(v & 0xffff)) + u16(uint16_t(v >> 16)); };
    // The RIFF size stays 0. The text in "before" lands between WAVE and the fmt chunk, which
    // moves the fields to be repaired away from their usual place.
    return "RIFF" + u32(0) + "WAVE" + before + "fmt " + u32(16) + u16(tag) + u16(channels) + u32(rate) +
           u32(byte_rate) + u16(align) + u16(bits) + "data" + u32(4) + "abcd";
}

TEST(WavHeader, RepairsOnlyWrongDerivedFieldsOfPcmAndFloatFiles) {
    testing::TempDir dir;
    // The chunk gives its size as 5, but RIFF chunks are padded to an even length, so a zero byte
    // follows "hello". A reader that skips only 5 bytes would miss the fmt chunk by one.
    const std::string list = std::string("LIST") + char(5) + std::string(3, '\0') + "hello" + '\0';
    struct Case {
        const char* name;
        std::string bytes;
        bool changed;
        std::string after;  // expected content when changed
    };
    // Block align is channels * bits / 8 and byte rate is rate * align: stereo 16-bit gives 2 * 16
    // / 8 = 4 and 44100 * 4 = 176400. The 24-bit file already has 3 and 48000 * 3 = 144000, so it
    // stays. Format tags other than 1 and 3 are left alone even with zeros in both fields, and so
    // is a sample size of 12 bits, which does not fill whole bytes.
    const Case cases[] = {
        {"stereo", wav_head(1, 2, 44100, 0, 0, 16), true, wav_head(1, 2, 44100, 176400, 4, 16)},
        {"after-list", wav_head(3, 1, 8000, 1, 1, 32, list), true, wav_head(3, 1, 8000, 32000, 4, 32, list)},
        {"good-24bit", wav_head(1, 1, 48000, 144000, 3, 24), false, ""},
        {"extensible", wav_head(0xFFFE, 2, 44100, 0, 0, 16), false, ""},
        {"adpcm", wav_head(2, 2, 44100, 0, 0, 16), false, ""},
        {"12bit", wav_head(1, 1, 44100, 0, 0, 12), false, ""},
        {"short", "RIFF", false, ""},
        {"mp3", "ID3\x03\x00\x00\x00\x00\x00\x00garbage", false, ""},
        {"no-fmt", "RIFF\0\0\0\0WAVEdata\x04\0\0\0abcd", false, ""},
    };
    for (const auto& c : cases) {
        fs::path p = dir / c.name;
        write_file(p, c.bytes);
        auto r = repair_wav_header(p);
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        // The result itself tells whether the call worked; the value inside tells whether the file
        // was changed.
        EXPECT_EQ(*r, c.changed) << c.name;
        EXPECT_EQ(read_file(p), c.changed ? c.after : c.bytes) << c.name;
        // A second run must find nothing to do, whether or not the first one wrote.
        auto again = repair_wav_header(p);
        ASSERT_TRUE(again);
        EXPECT_FALSE(*again) << c.name;
    }
    EXPECT_FALSE(repair_wav_header(dir / "absent.wav"));
    fs::path ro = dir / "ro.wav";
    // The header needs a repair, so the call has to write and runs into the read-only mode.
    write_file(ro, wav_head(1, 2, 44100, 0, 0, 16));
    ::chmod(ro.c_str(), 0444);
    if (::geteuid() != 0) {
        EXPECT_FALSE(repair_wav_header(ro));  // root may write anyway
    }
}

TEST(PauseDetection, FilterTextRoundsTheMinimumToHundredths) {
    EXPECT_EQ(silence_filter(50), "silencedetect=noise=-35dB:d=0.05");
    EXPECT_EQ(silence_filter(300), "silencedetect=noise=-35dB:d=0.30");
    EXPECT_EQ(silence_filter(1234), "silencedetect=noise=-35dB:d=1.23");
}

TEST(PauseDetection, PairsStartsWithTheirEnds) {
    using Pairs = std::vector<std::pair<uint64_t, uint64_t>>;
    struct Case {
        const char* text;
        Pairs pauses;
    };
    // A start waits for the next end. A second start replaces the first, and one that cannot be
    // read discards it, so 1.0, x, 3.0 gives nothing. An end without a start, a start without an
    // end and a pause of no length are dropped. A start below zero becomes 0, and times are
    // rounded to the nearest millisecond: 0.0015 s is 2 ms.
    const Case cases[] = {
        {"[silencedetect @ 0x1] silence_start: 3.5\n[silencedetect @ 0x1] silence_end: 4.25 | silence_duration: 0.75\n",
         {{3500, 4250}}},
        {"silence_start: -0.0106\r\nsilence_end: 0.5 | d\r\n", {{0, 500}}},
        {"silence_start: 1.0\nsilence_start: 2.0\nsilence_end: 3.0\n", {{2000, 3000}}},
        {"silence_start: 1\nsilence_end: 2\nsilence_end: 3\n", {{1000, 2000}}},
        {"silence_start: 5.0\n", {}},
        {"silence_start: 2.0\nsilence_end: 2.0\n", {}},
        {"silence_start: 1.0\nsilence_start: x\nsilence_end: 3.0\n", {}},
        {"silence_start:\nsilence_end: 3.0\n", {}},
        {"silence_start: 0.0004\nsilence_end: 0.0015", {{0, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_silences(c.text), c.pauses) << c.text;
}

TEST(PauseDetection, FindsTheGapsOfARealRecording) {
    testing::TestApp app;
    fs::path rec = app.dir / "take.wav";
    make_recording(app.host, rec);
    auto pauses = value(call(app.dispatcher, "audio_silences", R"({"path":")" + rec.string() + R"(","minMs":300})"));
    // Asserted before the loop indexes two entries. The recording ends with sound, so there is no
    // third pause at its end.
    ASSERT_EQ(pauses.size(), 2u) << pauses.dump();
    const uint64_t expected[2][2] = {{500, 1100}, {1600, 2200}};
    for (size_t i = 0; i < 2; ++i) {
        // Detected edges need not fall exactly on the gaps, so 60 ms either way is accepted.
        EXPECT_NEAR(pauses[i][0].get<double>(), expected[i][0], 60) << pauses.dump();
        EXPECT_NEAR(pauses[i][1].get<double>(), expected[i][1], 60) << pauses.dump();
    }
    // Longer than any gap: nothing; a missing file is no error.
    EXPECT_EQ(call(app.dispatcher, "audio_silences", R"({"path":")" + rec.string() + R"(","minMs":900})").text, "[]");
    EXPECT_EQ(call(app.dispatcher, "audio_silences", R"({"path":"/nonexistent.wav","minMs":0})").text, "[]");
    // A missing file alone would give an empty list, so this refusal comes from minMs not being a
    // whole number.
    EXPECT_FALSE(call(app.dispatcher, "audio_silences", R"({"path":"/x.wav","minMs":1.5})").ok);
}

// googletest builds a new fixture for each test, so projects and recordings are not shared. A
// failed assertion while the tone is made in SetUp keeps the test body from running.
struct Recording : ::testing::Test {
    testing::SetUpApp app;
    testing::TempDir src;
    // The space and the upper-case extension are there to be tested: the label keeps both, while
    // the imported copy gets a lower-case extension.
    fs::path rec = src / "Take 3.WAV";
    void SetUp() override { make_recording(app.host, rec); }
    // Only names the folder. Tests that put files there before the first command must create it
    // themselves.
    fs::path audio() const { return app.root() / "p1" / "audio"; }
};

TEST_F(Recording, ImportReplacesEarlierVoiceoversOnly) {
    fs::create_directories(audio());
    // The first two begin with "voiceover_" and have to go. The others lack the underscore, differ
    // in case or have another name, and must survive.
    for (const char* name : {"voiceover_1.mp3", "voiceover_old.wav", "voiceover.mp3", "Voiceover_2.mp3", "s1.mp3"})
        write_file(audio() / name, "x");
    auto answer = call(app.dispatcher, "audio_import", R"({"projectId":"p1","srcPath":")" + rec.string() + "\"}");
    // Checked on the raw text because the parsed object sorts its keys and would hide the order in
    // which they were sent.
    EXPECT_TRUE(answer.text.starts_with(R"({"path":")")) << answer.text;
    auto a = value(answer);
    fs::path copy = a["path"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), audio());
    EXPECT_TRUE(std::regex_match(copy.filename().string(), std::regex(R"(voiceover_\d{13}\.wav)"))) << copy;
    EXPECT_EQ(a["label"], "Take 3.WAV");
    EXPECT_NEAR(a["durationMs"].get<double>(), 2500, 30);
    EXPECT_EQ(read_file(copy), read_file(rec));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(audio())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{copy.filename().string(), "voiceover.mp3", "Voiceover_2.mp3", "s1.mp3"}));
    // Probing the copy must give exactly the length the import reported, not just a close one.
    EXPECT_EQ(call(app.dispatcher, "audio_probe", R"({"path":")" + copy.string() + "\"}").text, a["durationMs"].dump());
}

TEST_F(Recording, ImportRefusesWhatItCannotUse) {
    // Holds a {} for the extension. As the format is not a compile-time constant, fmt::runtime is
    // needed below.
    const std::string refused =
        "we cannot read a .{} as narration \u2014 bring an mp3, wav, m4a, aac, ogg, flac, opus, wma file";
    write_file(src / "notes.txt", "text");
    write_file(src / "noext", "text");
    auto import = [&](const fs::path& p) {
        return call(app.dispatcher, "audio_import", R"({"projectId":"p1","srcPath":")" + p.string() + "\"}");
    };
    EXPECT_EQ(import(src / "notes.txt").text, fmt::format(fmt::runtime(refused), "txt"));
    // Without an extension the placeholder stays empty, so the sentence reads "a . as narration".
    EXPECT_EQ(import(src / "noext").text, fmt::format(fmt::runtime(refused), ""));
    EXPECT_EQ(import(src / "gone.wav").text, "no such file: " + (src / "gone.wav").string());

    // A recording without sound keeps the project's earlier voiceover.
    auto first = value(import(rec));
    fs::path silent = src / "silent.wav";
    // The extension is accepted but four bytes hold no sound, so the import fails later than for
    // notes.txt.
    write_file(silent, "RIFF");
    auto r = import(silent);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(fs::exists(first["path"].get<std::string>())) << r.text;
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(audio())) ++files;
    // One file means that the earlier voiceover is still there and the failed import left no copy
    // beside it.
    EXPECT_EQ(files, 1u);

    // A file that is no recording is named as the user chose it, with what to
    // do; ffmpeg's report and the project's copy stay out of the sentence.
    write_file(src / "My Talk.mp3", "<html><body>Not found</body></html>");
    // A picture under a .wav name: the extension passes, so the refusal has to come from the
    // content.
    testing::make_picture(src / "photo.wav", 8, 8, {0});
    for (const char* name : {"My Talk.mp3", "photo.wav", "silent.wav"})
        EXPECT_EQ(import(src / name).text,
                  std::string(name) +
                      " has no sound the app can read \u2014 choose a recording such as an mp3 or wav "
                      "file.");
}

TEST_F(Recording, SliceCutsOneClipPerSceneAndReportsProgress) {
    const std::string req = R"({"req":{"projectId":"p1","sourcePath":")" + rec.string() +
                            R"(","cuts":[{"sceneId":"s/1","startMs":0,"endMs":500},
                                        {"sceneId":"s2","startMs":1100,"endMs":1600},
                                        {"sceneId":"s3","startMs":2200,"endMs":9000}]}})";
    auto answer = call(app.dispatcher, "audio_slice", req);
    EXPECT_TRUE(answer.text.starts_with(R"([{"sceneId":"s/1","path":")")) << answer.text;
    auto slices = value(answer);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0]["sceneId"], "s/1");
    // The slash in the scene's id becomes an underscore, otherwise the clip would land in a
    // subfolder named s.
    EXPECT_EQ(slices[0]["path"], (audio() / "s_1.mp3").string());
    EXPECT_EQ(slices[2]["durationMs"], 6800);  // as asked, though the recording ends sooner
    uint64_t lengths[3];
    for (int i = 0; i < 3; ++i) {
        auto ms = audio_length_ms(app.host, slices[i]["path"].get<std::string>());
        ASSERT_TRUE(ms) << ms.error();
        lengths[i] = *ms;
        // The third cut starts at 2200 and the recording ends at 2500, so 300 ms of sound are left
        // of the 6800 asked for.
        EXPECT_NEAR(double(*ms), i == 2 ? 300 : 500, 150);  // the encoder pads a little
    }
    EXPECT_LT(lengths[2], lengths[0]);  // the last clip ends with the recording
    EXPECT_FALSE(fs::exists(audio() / "s2.part.mp3"));

    std::vector<json::Out> progress;
    // The host records other events as well, so only the progress ones are kept, in the order they
    // were sent.
    for (const auto& e : app.host.events())
        if (e.name == "voiceover://progress") progress.push_back(e.payload);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0].dump(),
              R"({"phase":"slicing","value":0.3333333333333333,"message":"Cutting the narration… 1 of 3"})");
    // The value is the clips done divided by all clips, so it reaches exactly 1 with the last one.
    EXPECT_EQ(progress[2]["value"], 1.0);
    EXPECT_EQ(progress[2]["message"], "Cutting the narration… 3 of 3");
}

TEST_F(Recording, SliceStopsAtTheFirstBadCutAndKeepsEarlierTakes) {
    fs::create_directories(audio());
    write_file(audio() / "s3.mp3", "the earlier take");
    auto slice = [&](const std::string& source, const std::string& cuts) {
        return call(app.dispatcher, "audio_slice",
                    R"({"req":{"projectId":"p1","sourcePath":")" + source + R"(","cuts":)" + cuts + "}}");
    };
    // The source is missing here too, but the empty list is reported first.
    EXPECT_EQ(slice("/nonexistent.wav", "[]").text, "there is nothing to cut");
    EXPECT_EQ(slice("/nonexistent.wav", R"([{"sceneId":"a","startMs":0,"endMs":5}])").text,
              "the recording this project was built from is missing");
    const std::string cuts = R"([{"sceneId":"s1","startMs":0,"endMs":400},{"sceneId":"s2","startMs":500,"endMs":900},
                                 {"sceneId":"s3","startMs":700,"endMs":700}])";
    // The cuts are worked through in order: the third, from 700 to 700, fails only after the first
    // two have been written, and their clips stay. The number in the message is the place in the
    // list, counted from 1.
    EXPECT_EQ(slice(rec.string(), cuts).text, "scene 3 has no length to cut");
    EXPECT_TRUE(fs::exists(audio() / "s1.mp3"));
    EXPECT_TRUE(fs::exists(audio() / "s2.mp3"));

    // A span past the end holds no sound: refused, and the scene keeps its take.
    EXPECT_EQ(slice(rec.string(), R"([{"sceneId":"s3","startMs":8000,"endMs":9000}])").text,
              "scene 1 came out with no sound. The recording may be damaged: try saving it again as an mp3 or wav.");
    // The failed cut was for this very scene, so the new clip must not replace the old file until
    // it is known to hold sound.
    EXPECT_EQ(read_file(audio() / "s3.mp3"), "the earlier take");
    EXPECT_FALSE(fs::exists(audio() / "s3.part.mp3"));

    // A negative time is refused while the request is read, because the field is unsigned.
    auto bad = slice(rec.string(), R"([{"sceneId":"s1","startMs":-1,"endMs":5}])");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.text.find("expected u64"), std::string::npos) << bad.text;
}

// The recording's fmt chunk with the byte rate and block align wrong, as some
// recorders write them.
void break_wav_header(const fs::path& wav) {
    std::string bytes = read_file(wav);
    size_t fmt_at = bytes.find("fmt ");
    // Without this check a missing chunk would make the offsets below wrap around to the start of
    // the file.
    ASSERT_NE(fmt_at, std::string::npos);
    // Counted from the chunk's name: 4 bytes of name, 4 of size, 2 of tag, 2 of channels and 4 of
    // rate come first. Bytes 16 to 19 are the byte rate and 20 to 21 the block align. The sample
    // size after them stays, so both can be worked out again.
    for (size_t i = fmt_at + 16; i < fmt_at + 22; ++i) bytes[i] = '\0';
    write_file(wav, bytes);
}

TEST_F(Recording, SliceRepairsACopyAndNeverTheUsersRecording) {
    testing::TempDir runtime;
    // Set before the slice so that its working copy lands in this folder, where the last check can
    // look for it.
    testing::ScopedEnv workspace{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    break_wav_header(rec);
    // Read after the header was broken: the damaged bytes are the user's file that must stay as it
    // is.
    const std::string before = read_file(rec);
    // Proves that the header really calls for a repair; otherwise the test would pass without one
    // being made.
    ASSERT_TRUE(*wav_header_needs_repair(rec));
    auto answer = call(app.dispatcher, "audio_slice",
                       R"({"req":{"projectId":"p1","sourcePath":")" + rec.string() +
                           R"(","cuts":[{"sceneId":"s1","startMs":0,"endMs":500}]}})");
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(read_file(rec), before);
    auto ms = audio_length_ms(app.host, (audio() / "s1.mp3").string());
    ASSERT_TRUE(ms) << ms.error();
    EXPECT_NEAR(double(*ms), 500, 150);
    // The repaired copy is gone with the job.
    size_t left = 0;
    // Adds 1 for each regular file at any depth. Folders that remain do not count.
    for (const auto& e : fs::recursive_directory_iterator(runtime.path())) left += e.is_regular_file();
    EXPECT_EQ(left, 0u);
}

TEST_F(Recording, PipesAndFoldersAreRefusedAtOnce) {
    fs::path fifo = src / "x.wav";
    fs::path fifo_json = src / "x.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo_json.c_str(), 0600), 0);
    // Dumping the path as a JSON value adds the quotes and any escapes, so the requests below add
    // none of their own.
    const std::string quoted = json::Out(fifo.string()).dump();
    const std::string not_regular = fifo.string() + " is not a regular file";
    struct Case {
        const char* command;
        std::string args;
        std::string error;
    };
    // The wording depends on the command: audio_probe puts its own sentence before the common
    // reason, and character_file_read has a different one. The folder case shows that the check is
    // for a regular file, not just for pipes.
    const Case cases[] = {
        {"audio_probe", R"({"path":)" + quoted + "}", "could not read the length of that audio: " + not_regular},
        {"audio_silences", R"({"path":)" + quoted + R"(,"minMs":300})", not_regular},
        {"audio_slice",
         R"({"req":{"projectId":"p1","sourcePath":)" + quoted + R"(,"cuts":[{"sceneId":"s1","startMs":0,"endMs":5}]}})",
         not_regular},
        {"audio_import", R"({"projectId":"p1","srcPath":)" + quoted + "}", not_regular},
        {"audio_probe", R"({"path":)" + json::Out(src.path().string()).dump() + "}",
         "could not read the length of that audio: " + src.path().string() + " is not a regular file"},
        {"character_file_read", R"({"path":)" + json::Out(fifo_json.string()).dump() + "}",
         "Could not open " + fifo_json.string() + ": it is not a regular file"},
    };
    for (const auto& c : cases) {
        // A pipe that is opened waits for a writer: an answer at all shows it was not.
        auto answer = call(app.dispatcher, c.command, c.args, std::chrono::seconds(20));
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.text, c.error) << c.command;
    }
}

}  // namespace
}  // namespace lumarro
