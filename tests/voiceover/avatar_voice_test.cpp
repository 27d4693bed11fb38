// The host's voice analysis: ffmpeg's arguments, the limits, the decoded
// samples' checks, the per-process cache (hits, keys, eviction, a broken
// lock), concurrent calls, and a real recording through the real ffmpeg.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/ffmpeg.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "support/spoken_sentences.hpp"
#include "voiceover/avatar_voice.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

// Copies the samples in the machine's own byte order, which equals ffmpeg's f32le on little-endian
// hosts.
std::string floats_bytes(const std::vector<float>& v) {
    std::string out(v.size() * 4, '\0');
    std::memcpy(out.data(), v.data(), out.size());
    return out;
}

// Each run of the fake ffmpeg appends one line to its log, so this count tells how often ffmpeg
// was really started and thereby whether an answer came from the cache. No log yet means no run.
size_t lines_in(const fs::path& p) {
    if (!fs::exists(p)) return 0;
    std::string s = testing::read_file(p);
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// A stand-in ffmpeg that logs its arguments and writes `decoded` to its last
// argument (or fails with an error line when `decoded` is missing).
struct FakeFfmpeg {
    // Stands first because the members below build their paths from it; it is also destroyed last,
    // after the environment variable has been restored.
    testing::TempDir dir;
    // Moves the analysis's temporary files under this folder, where a test can see that none are
    // left.
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").c_str()};
    fs::path program = dir / "ffmpeg";
    fs::path log = dir / "args.log";
    fs::path decoded = dir / "decoded.f32";
    FakeFfmpeg() {
        fs::create_directories(dir / "run");
        // The empty loop leaves the last argument in $last, and ${last#file:} strips the protocol
        // prefix, since cp needs a plain path. The doubled braces are fmt's escapes for single
        // ones. A failure prints two error lines, so a test can tell which of them ends up in the
        // message.
        testing::write_file(
            program, fmt::format("#!/bin/sh\necho \"$*\" >> '{}'\nfor last; do :; done\n"
                                 "[ -f '{}' ] || {{ echo 'first' >&2; echo 'Invalid data found' >&2; exit 1; }}\n"
                                 "cp '{}' \"${{last#file:}}\"\n",
                                 log.string(), decoded.string(), decoded.string()));
        fs::permissions(program, fs::perms::owner_all);
    }
};

TEST(AvatarVoice, DecodeArgumentsAndLimits) {
    struct Case {
        uint64_t source_in_ms, duration_ms;
        std::vector<std::string> seek;
        std::string length;
    };
    // ffmpeg is asked for 50 ms more than the span: 2000 ms becomes 2.050. Two hours are first
    // limited to one, which gives 3600.050. A start of 0 adds no -ss at all.
    const std::vector<Case> cases = {
        {0, 0, {}, "0.050"},
        {1500, 2000, {"-ss", "1.500"}, "2.050"},
        {0, limit_voice_duration(7'200'000), {}, "3600.050"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected{"-nostdin", "-hide_banner", "-loglevel", "error"};
        expected.insert(expected.end(), c.seek.begin(), c.seek.end());
        // The list needs elements of one type, which is why the length goes in as c_str() beside
        // the literals. The file: prefix keeps a recording named "-rec.wav" from being taken for
        // an option.
        for (std::string a : {"-t", c.length.c_str(), "-i", "file:-rec.wav", "-vn", "-ac", "1", "-ar", "16000", "-f",
                              "f32le", "-y", "file:/tmp/v.f32"})
            expected.push_back(a);
        EXPECT_EQ(voice_decode_args("-rec.wav", c.source_in_ms, c.duration_ms, "/tmp/v.f32"), expected);
    }
    EXPECT_EQ(limit_voice_fps(0), 1u);
    EXPECT_EQ(limit_voice_fps(240), 120u);
    EXPECT_EQ(limit_voice_fps(30), 30u);
    // One frame is counted on top of the whole span: 2000 ms at 30 fps is 60 + 1, and an empty
    // span still has one frame.
    EXPECT_EQ(voice_frame_count(2000, 30), 61u);
    EXPECT_EQ(voice_frame_count(0, 30), 1u);
    EXPECT_EQ(voice_frame_count(3'600'000, 120), 432'001u);
}

TEST(AvatarVoice, DecodedBytesMustBeWholeFiniteSamples) {
    // A sample takes 4 bytes, so 6 bytes end in the middle of the second one.
    EXPECT_EQ(check_decoded_voice(std::string(6, '\0')).error(), "the decoded voice is not whole samples");
    EXPECT_EQ(check_decoded_voice(floats_bytes({0.5f, 9.0f})).error(), "the decoded voice is not audio");
    EXPECT_EQ(check_decoded_voice(floats_bytes({NAN})).error(), "the decoded voice is not audio");
    // A value of -8 still passes while 9 is refused above, so samples beyond the usual -1 to 1 are
    // not an error by themselves.
    EXPECT_EQ(check_decoded_voice(floats_bytes({-8.0f, 0.25f})).value(), (std::vector<float>{-8.0f, 0.25f}));
    EXPECT_TRUE(check_decoded_voice("").value().empty());
}

TEST(AvatarVoice, CachesAnswersPerFileStateAndSpan) {
    // The cache belongs to the process, so entries from other tests would upset the counts here.
    reset_lipsync_cache();
    FakeFfmpeg ff;
    // 50 ms, as ffmpeg gives for a span of 0 ms: too short for a decision.
    testing::write_file(ff.decoded, floats_bytes(std::vector<float>(800, 0.25f)));
    fs::path rec = ff.dir / "rec.wav";
    testing::write_file(rec, "voice");
    AvatarVoiceRequest req{rec.string(), 0, 0, 30};

    auto first = analyze_host_voice(ff.program, req);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->visemes, "X");  // 0 ms: one frame, no decision
    EXPECT_EQ(first->rms.size(), 1u);
    EXPECT_FLOAT_EQ(first->rms[0], 0.25f);
    EXPECT_EQ(lines_in(ff.log), 1u);
    // The decoded file is gone again.
    EXPECT_TRUE(fs::is_empty(ff.dir / "run" / "lumarro" / "tmp"));

    ASSERT_TRUE(analyze_host_voice(ff.program, req));
    EXPECT_EQ(lines_in(ff.log), 1u) << "answered from the cache";
    // fps 0 and 1 are one key; so are 240 and 120.
    ASSERT_TRUE(analyze_host_voice(ff.program, {rec.string(), 0, 0, 0}));
    ASSERT_TRUE(analyze_host_voice(ff.program, {rec.string(), 0, 0, 1}));
    ASSERT_TRUE(analyze_host_voice(ff.program, {rec.string(), 0, 0, 240}));
    ASSERT_TRUE(analyze_host_voice(ff.program, {rec.string(), 0, 0, 120}));
    // Six calls have led to three runs: one for 30 fps, one for 1 and one for 120.
    EXPECT_EQ(lines_in(ff.log), 3u);

    // A new modification time is a new key.
    fs::last_write_time(rec, fs::last_write_time(rec) + std::chrono::seconds(5));
    ASSERT_TRUE(analyze_host_voice(ff.program, req));
    EXPECT_EQ(lines_in(ff.log), 4u);

    // A deleted recording is missing, whatever was cached for it.
    fs::remove(rec);
    EXPECT_EQ(analyze_host_voice(ff.program, req).error(), "the voice file is missing: " + rec.string());
}

TEST(AvatarVoice, FailuresNameTheirCauseAndAreNotCached) {
    reset_lipsync_cache();
    FakeFfmpeg ff;
    fs::path rec = ff.dir / "rec.wav";
    testing::write_file(rec, "voice");
    AvatarVoiceRequest req{rec.string(), 1500, 2000, 30};
    // No decoded file has been written yet, so the fake fails. Of its two error lines only the
    // last reaches the message.
    EXPECT_EQ(analyze_host_voice(ff.program, req).error(), "could not read the voice: Invalid data found");
    EXPECT_NE(testing::read_file(ff.log).find("-ss 1.500 -t 2.050"), std::string::npos);

    testing::write_file(ff.decoded, "123456");
    EXPECT_EQ(analyze_host_voice(ff.program, req).error(), "the decoded voice is not whole samples");
    testing::write_file(ff.decoded, floats_bytes({0.1f, 9.0f}));
    EXPECT_EQ(analyze_host_voice(ff.program, req).error(), "the decoded voice is not audio");
    // Three failures have left no entry behind. If they had been stored, the later calls with the
    // same request could not reach the new decoded content.
    EXPECT_EQ(lipsync_cache_size(), 0u);

    auto missing = analyze_host_voice(ff.dir / "no-ffmpeg", req);
    EXPECT_TRUE(missing.error().starts_with("failed to start ffmpeg: ")) << missing.error();

    // A span past the end of the recording: no samples, silence and "X".
    testing::write_file(ff.decoded, "");
    auto beyond = analyze_host_voice(ff.program, req);
    ASSERT_TRUE(beyond) << beyond.error();
    EXPECT_EQ(beyond->visemes, std::string(61, 'X'));
    EXPECT_EQ(std::count(beyond->rms.begin(), beyond->rms.end(), 0.0f), 61);
}

TEST(AvatarVoice, AFullCacheDropsHalfBeforeInserting) {
    reset_lipsync_cache();
    lipsync::AvatarVoice v{{0.0f}, {0.0f}, "X"};
    // The keys must differ, as a repeated key would not add to the size.
    for (size_t i = 0; i < kLipsyncCacheLimit; ++i) ASSERT_TRUE(remember_host_voice(fmt::format("k{}", i), v));
    EXPECT_EQ(lipsync_cache_size(), 4096u);
    ASSERT_TRUE(remember_host_voice("one more", v));
    // Half of the 4096 entries go, then the new one is added: 2048 + 1.
    EXPECT_EQ(lipsync_cache_size(), 2049u);
    reset_lipsync_cache();
}

TEST(AvatarVoice, AHolderThatFailedLeavesTheCacheRefusing) {
    reset_lipsync_cache();
    try {
        // The guard is still held when the exception is thrown, so it is released while the stack
        // unwinds; that is what marks the lock as poisoned.
        auto guard = lock_lipsync_cache();
        ASSERT_TRUE(guard);
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    FakeFfmpeg ff;
    testing::write_file(ff.dir / "rec.wav", "voice");
    EXPECT_EQ(analyze_host_voice(ff.program, {(ff.dir / "rec.wav").string(), 0, 0, 30}).error(),
              "poisoned lock: another task failed inside");
    // Later tests share this cache, so the refusal must not outlast this one.
    reset_lipsync_cache();
}

// A spoken sentence through the real ffmpeg: concurrent calls, the same
// answer for the same span, shapes that follow the speech.
TEST(AvatarVoice, ConcurrentCallsOnARealRecording) {
    reset_lipsync_cache();
    testing::TempDir dir;
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    auto spoken = testing::speak_sentences(dir / "speech", "kal", "heldout", 1);
    ASSERT_EQ(spoken.size(), 1u);
    fs::path rec = dir / "take.wav";
    testing::write_wav16(rec, spoken[0].samples);
    auto ffmpeg = ffmpeg_path();
    ASSERT_TRUE(ffmpeg) << ffmpeg.error();
    // At 16 kHz there are 16 samples to a millisecond: 32000 samples make 2000 ms.
    const uint64_t duration_ms = spoken[0].samples.size() / 16;

    // Declared after the folder and the ffmpeg path that the tasks use. Should an assertion leave
    // the test early, the futures from std::async wait for their tasks on destruction, before
    // those two go away.
    std::vector<std::future<Result<lipsync::AvatarVoice>>> calls;
    for (uint32_t i = 0; i < 8; ++i) {
        AvatarVoiceRequest req{rec.string(), 0, duration_ms, i % 2 ? 30u : 25u};
        // The request is captured by value because it ends with each turn of the loop, possibly
        // before its task has run.
        calls.push_back(std::async(std::launch::async, [&, req] { return analyze_host_voice(*ffmpeg, req); }));
    }
    std::vector<lipsync::AvatarVoice> answers;
    for (auto& c : calls) {
        auto r = c.get();
        ASSERT_TRUE(r) << r.error();
        answers.push_back(std::move(*r));
    }
    // Even calls asked for 25 fps and odd ones for 30, so i % 2 picks the first answer with the
    // same request. This needs the answers in the order in which the calls were made.
    for (size_t i = 2; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].visemes, answers[i % 2].visemes);
        EXPECT_EQ(answers[i].rms, answers[i % 2].rms);
    }
    // Eight calls leave one entry for each frame rate, even when several of them worked on the
    // same key at once.
    EXPECT_EQ(lipsync_cache_size(), 2u);
    const lipsync::AvatarVoice& v = answers[1];  // 30 fps
    // Asserted, not just expected, because the loop below uses this length to index the other
    // series.
    ASSERT_EQ(v.visemes.size(), voice_frame_count(duration_ms, 30));
    size_t talking = 0, loud = 0;
    for (size_t j = 0; j < v.visemes.size(); ++j) {
        talking += v.visemes[j] != 'X';
        loud += v.rms[j] > 0.01f;
        EXPECT_GE(v.bright[j], 0.0f);
        EXPECT_LE(v.bright[j], 1.0f);
    }
    std::string shapes = v.visemes;
    // std::unique drops only neighbouring repeats, so the shapes are sorted first and what remains
    // is one of each.
    std::sort(shapes.begin(), shapes.end());
    shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
    EXPECT_GE(shapes.size(), 5u) << v.visemes;
    EXPECT_GT(talking, v.visemes.size() / 2) << v.visemes;
    EXPECT_GT(loud, v.visemes.size() / 2);
    reset_lipsync_cache();
}

}  // namespace
}  // namespace lumarro
