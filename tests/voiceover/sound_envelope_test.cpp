/*
 * Checks how sound is reduced to per-hop curves (low-pass energy, sample difference, rms) and to
 * waveform peaks. The builders are first fed samples by hand, so the expected values can be worked
 * out on paper. After that ffmpeg makes real files in the test app's folder, and sound_envelope
 * and sound_waveform read them back. The same files then go through the dispatcher's commands,
 * whose base64 lists are decoded here and compared with the direct results. The file-based tests
 * need a working ffmpeg with the lavfi input.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/ffmpeg.hpp"
#include "support/call.hpp"
#include "voiceover/sound_envelope.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;

// Makes a file with ffmpeg from a lavfi source and the output options.
void make_sound(Host& host, const std::string& source, const std::vector<std::string>& options, const fs::path& out) {
    // The options stand after the input and before the output path, because ffmpeg applies options
    // to the file that follows them. The helper returns void, as ASSERT_TRUE needs: a failure
    // leaves this function only, and the calling test goes on.
    std::vector<std::string> args{"-y", "-f", "lavfi", "-i", source};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(out.string());
    auto made = run_ffmpeg(host, args);
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE(made->success) << made->stderr_text;
}

// Clicks at 120 bpm (a 40 ms burst of 0.6 every 500 ms from 0.25 s) in both channels at 44.1 kHz.
void make_clicks(Host& host, double seconds, const fs::path& out) {
    // The comparisons yield 0 or 1 and so gate the sine: mod(t-0.25, 0.5) is below 0.04 only for
    // the first 40 ms of each half second counted from 0.25 s.
    const std::string click = "0.6*sin(2*PI*900*t)*lt(mod(t-0.25\\,0.5)\\,0.04)*gte(t\\,0.25)";
    make_sound(host, fmt::format("aevalsrc='{}|{}':s=44100:d={}", click, click, seconds), {}, out);
}

std::vector<float> floats_of(const std::string& base64) {
    // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero
    // bytes. One float is 4 bytes, or 8 characters ending in "==": the call returns 6, and taking
    // off the 2 padding bytes leaves 4. Without that step the size would not be a whole number of
    // floats.
    std::string bytes(base64.size() / 4 * 3 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    EXPECT_GE(n, 0);
    size_t padding = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
    bytes.resize(static_cast<size_t>(n) - padding);
    EXPECT_EQ(bytes.size() % 4, 0u);
    std::vector<float> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t u = 0;
        // Puts the number together from its lowest byte up, so the result is the same whatever the
        // byte order of the machine: 00 00 80 3F gives 0x3F800000, which is 1.0.
        for (size_t k = 0; k < 4; ++k) u |= uint32_t(static_cast<unsigned char>(bytes[4 * i + k])) << (8 * k);
        out[i] = std::bit_cast<float>(u);
    }
    return out;
}

TEST(SoundEnvelope, HopsCarryTheLowPassAndTheDifferenceAcrossTheirEdges) {
    // A constant 1: the difference jumps only at the first sample, the low-pass climbs towards 1 over the hops.
    EnvelopeBuilder b;
    // 612 samples make two hops of 256; the 100 left over count in env.samples but give no third
    // hop.
    for (size_t i = 0; i < 2 * kEnvelopeHop + 100; ++i) b.add(1.0f);
    SoundEnvelope env = std::move(b).finish();
    EXPECT_EQ(env.samples, 2 * kEnvelopeHop + 100);
    ASSERT_EQ(env.rms.size(), 2u);  // whole hops only
    EXPECT_FLOAT_EQ(env.rms[0], 1.0f);
    // The sample before the first counts as 0, so hop 0 holds one squared difference of 1 among
    // 256. Hop 1 holds none, and the 1e-10 keeps its logarithm finite at about -23.03.
    EXPECT_FLOAT_EQ(env.diff[0], static_cast<float>(std::log(1e-10 + 1.0 / 256)));
    EXPECT_FLOAT_EQ(env.diff[1], static_cast<float>(std::log(1e-10)));
    // The expected low-pass is a one-pole filter with its corner at 150 Hz, where a is about
    // 0.0418. Its state y is not reset at sample 256; a reset would make both hops equal and break
    // the last check.
    double a = 1 - std::exp(-2 * std::numbers::pi * 150 / 22050);
    double y = 0, lo[2] = {0, 0};
    for (size_t i = 0; i < 2 * kEnvelopeHop; ++i) {
        y += a * (1 - y);
        lo[i / kEnvelopeHop] += y * y;
    }
    EXPECT_FLOAT_EQ(env.low[0], static_cast<float>(std::log(1e-10 + lo[0] / 256)));
    EXPECT_FLOAT_EQ(env.low[1], static_cast<float>(std::log(1e-10 + lo[1] / 256)));
    EXPECT_LT(env.low[0], env.low[1]);
}

TEST(SoundWaveform, BucketsTakeThePeakOfEveryFourthSample) {
    // 2400 samples in 600 buckets: four per bucket, so only the first sample of each bucket counts.
    PeakBuilder p;
    // Samples 0, 4, 8 and so on are the ones looked at, by absolute value. The -0.5 therefore
    // shows as 0.5, and the 1.0 at index 9 leaves no trace: bucket 2 covers samples 8 to 11 and
    // keeps the 0.125 of sample 8.
    for (int i = 0; i < 2400; ++i) p.add(i == 0 ? -0.5f : i == 4 ? 0.25f : i == 9 ? 1.0f : i == 8 ? 0.125f : 0.0f);
    auto peaks = p.buckets(600);
    ASSERT_EQ(peaks.size(), 600u);
    EXPECT_EQ(std::vector<float>(peaks.begin(), peaks.begin() + 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0f}));
    EXPECT_EQ(p.samples(), 2400u);
    EXPECT_EQ(PeakBuilder().buckets(4), std::vector<float>(4, 0.0f));
}

TEST(SoundWaveform, BucketsKeepEveryPeakWhateverTheLength) {
    // Each spike sits at a multiple of 4, since a spike on a skipped sample would not be seen. In
    // the last case it is the very last sample, 10'000'000 of 10'000'001.
    struct Case {
        uint64_t samples;
        uint64_t spike;  // where one sample of 0.9 sits among samples of 0.1
        size_t buckets;
    };
    // Fewer counted samples than buckets; long enough for the runs to be merged many times.
    const Case cases[] = {
        {12, 4, 6}, {10'000'000, 7'001'000, 600}, {10'000'000, 0, 600}, {10'000'001, 10'000'000, 600}};
    for (const auto& c : cases) {
        PeakBuilder p;
        for (uint64_t i = 0; i < c.samples; ++i) p.add(i == c.spike ? -0.9f : 0.1f);
        auto peaks = p.buckets(c.buckets);
        ASSERT_EQ(peaks.size(), c.buckets);
        // The bucket follows from the sample's share of the length, rounded down: 7'001'000 * 600
        // / 10'000'000 is 420, and the last case gives 599, still inside the list.
        size_t at = c.spike * c.buckets / c.samples;
        EXPECT_FLOAT_EQ(peaks[at], 0.9f) << c.samples;
        size_t filled = 0;
        for (size_t b = 0; b < c.buckets; ++b) {
            if (b != at) {
                EXPECT_TRUE(peaks[b] == 0.1f || peaks[b] == 0.0f) << b;
            }
            filled += peaks[b] > 0;
        }
        // Every fourth sample counts, rounded up, so 12 samples give 3 filled buckets out of 6 and
        // the others stay 0. The long cases must fill all 600, which rules out gaps left by
        // merging.
        EXPECT_EQ(filled, std::min<uint64_t>((c.samples + 3) / 4, c.buckets)) << c.samples;
    }
}

TEST(SoundEnvelope, ReadsAFileAsMonoAt22050HzUpToTheAskedLength) {
    testing::TestApp app;
    fs::path clicks = app.dir / "clicks.wav";
    make_clicks(app.host, 10, clicks);
    auto whole = sound_envelope(clicks.string(), std::nullopt);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->samples, 10u * 22050);
    ASSERT_EQ(whole->rms.size(), 10u * 22050 / 256);
    // A click every 500 ms (43.07 hops) from 250 ms: the loud hops are where the clicks are.
    size_t loud = 0;
    // A hop lasts 11.61 ms and is placed by its middle. The shift by 20 ms before and after fmod
    // makes a hop just ahead of a click come out slightly negative instead of near 500: hop 21
    // lies at 249.6 ms, so into is -0.4. The accepted range is the 40 ms click with about one hop
    // of room on each side.
    for (size_t h = 0; h < whole->rms.size(); ++h) {
        if (whole->rms[h] < 0.1f) continue;
        ++loud;
        double ms = (h + 0.5) * 256 * 1000.0 / 22050;
        double into = std::fmod(ms - 250 + 20, 500) - 20;  // from the nearest click's start
        EXPECT_TRUE(into > -12 && into < 52) << "hop " << h << " at " << ms << " ms";
    }
    // Twenty clicks start between 0.25 and 9.75 s, and 40 ms spans about 3.4 hops, so 57 loud hops
    // leave some room for the edges.
    EXPECT_GE(loud, 19u * 3);
    // Only the asked length is read, and never more than the file holds.
    auto head = sound_envelope(clicks.string(), 4000);
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->samples, 4u * 22050);
    // An exact comparison: stopping early must not change the hops that were already complete.
    EXPECT_EQ(head->low, std::vector<float>(whole->low.begin(), whole->low.begin() + head->low.size()));
    auto more = sound_envelope(clicks.string(), 60000);
    ASSERT_TRUE(more) << more.error();
    EXPECT_EQ(more->samples, whole->samples);
}

TEST(SoundEnvelope, SamplesThatAreNoNumberCountAsSilence) {
    testing::TestApp app;
    fs::path odd = app.dir / "odd.wav";
    // Half a second of NaN in a float file, then half a second of 0.5.
    make_sound(app.host, "aevalsrc='if(lt(t\\,0.5)\\,0/0\\,0.5)':s=22050:d=1", {"-c:a", "pcm_f32le"}, odd);
    auto env = sound_envelope(odd.string(), std::nullopt);
    ASSERT_TRUE(env) << env.error();
    ASSERT_EQ(env->rms.size(), 22050u / 256);
    EXPECT_FLOAT_EQ(env->rms.front(), 0.0f);
    EXPECT_FLOAT_EQ(env->rms.back(), 0.5f);
    // A NaN let into the low-pass would stay in its state and spoil each later hop, so the finite
    // checks run over the loud half too.
    for (size_t h = 0; h < env->rms.size(); ++h)
        EXPECT_TRUE(std::isfinite(env->low[h]) && std::isfinite(env->diff[h]) && std::isfinite(env->rms[h])) << h;
}

TEST(SoundEnvelope, StopsAtOnceWhenItsCallIsCancelled) {
    testing::TestApp app;
    fs::path hour = app.dir / "hour.wav";
    // An hour of silence: far longer to read than the test waits.
    make_sound(app.host, "anullsrc=r=8000:cl=mono", {"-t", "3600"}, hour);
    std::atomic<int> asked{0};
    auto started = std::chrono::steady_clock::now();
    // The callback says whether to go on: true on the first two calls, false from the third. The
    // count is atomic so that it holds on whichever thread asks.
    auto r = sound_envelope(hour.string(), std::nullopt, [&] { return ++asked < 3; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(SoundEnvelope, CommandsAnswerCompactListsAndSayWhatTheyCannotRead) {
    testing::TestApp app;
    fs::path clicks = app.dir / "clicks.wav";
    make_clicks(app.host, 3, clicks);
    // Already a quoted and escaped JSON string, so it is pasted into the arguments without quotes
    // of its own.
    const std::string path = json::Out(clicks.string()).dump();
    auto env = call(app.dispatcher, "audio_envelope", R"({"path":)" + path + R"(,"maxMs":2000})");
    ASSERT_TRUE(env.ok) << env.text;
    auto v = nlohmann::json::parse(env.text);
    EXPECT_EQ(v["rate"], 22050);
    EXPECT_EQ(v["hop"], 256);
    EXPECT_EQ(v["samples"], 2 * 22050);
    auto direct = sound_envelope(clicks.string(), 2000);
    ASSERT_TRUE(direct) << direct.error();
    // Compared bit for bit: the base64 form must lose nothing against a direct call with the same
    // 2000 ms limit.
    EXPECT_EQ(floats_of(v["low"]), direct->low);
    EXPECT_EQ(floats_of(v["diff"]), direct->diff);
    EXPECT_EQ(floats_of(v["rms"]), direct->rms);

    auto wave = call(app.dispatcher, "audio_waveform", R"({"path":)" + path + R"(,"buckets":6})");
    ASSERT_TRUE(wave.ok) << wave.text;
    auto w = nlohmann::json::parse(wave.text);
    EXPECT_EQ(w["durationMs"], 3000);
    ASSERT_EQ(w["peaks"].size(), 6u);
    // Each half second holds one click of 0.6, read to four decimals.
    for (const auto& p : w["peaks"]) EXPECT_NEAR(p.get<double>(), 0.6, 0.02) << wave.text;

    // Opening a pipe that has no writer blocks, so the refusal has to come before the file is
    // opened. The 20 second limit on the calls below turns a hang into a failure.
    fs::path fifo = app.dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* command;
        std::string args;
        std::string error;
    };
    const std::string quoted_fifo = json::Out(fifo.string()).dump();
    const Case cases[] = {
        {"audio_envelope", R"({"path":)" + quoted_fifo + "}",
         "could not read that audio: " + fifo.string() + " is not a regular file"},
        {"audio_waveform", R"({"path":)" + quoted_fifo + R"(,"buckets":600})",
         "could not read that audio: " + fifo.string() + " is not a regular file"},
        {"audio_envelope", "{}",
         "invalid args `path` for command `audio_envelope`: command audio_envelope missing required key path"},
        {"audio_waveform", R"({"path":)" + path + R"(,"buckets":0})",
         "invalid args `buckets` for command `audio_waveform`: expected 1 to 10000 buckets"},
    };
    for (const auto& c : cases) {
        auto answer = call(app.dispatcher, c.command, c.args, std::chrono::seconds(20));
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.text, c.error) << c.command;
    }
    // A file without sound: ffmpeg's own words end the sentence.
    fs::path text = app.dir / "notes.wav";
    testing::write_file(text, "not a sound");
    auto bad = call(app.dispatcher, "audio_envelope", R"({"path":)" + json::Out(text.string()).dump() + "}");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.text.starts_with("could not read that audio: ")) << bad.text;
}

TEST(SoundWaveform, FollowsTheFirstChannel) {
    testing::TestApp app;
    fs::path two = app.dir / "two.wav";
    // Left: silent for the first second, then loud; right: loud throughout.
    make_sound(app.host, "aevalsrc='0.8*gte(t\\,1)*sin(2*PI*300*t)|0.5*sin(2*PI*300*t)':s=22050:d=2", {}, two);
    auto w = sound_waveform(two.string(), 4);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->duration_ms, 2000u);
    ASSERT_EQ(w->peaks.size(), 4u);
    // Each bucket is half a second. Mixing in the right channel would lift these two well above
    // their limits; the second has more room because it ends where the left channel turns loud.
    EXPECT_LT(w->peaks[0], 0.01f);
    EXPECT_LT(w->peaks[1], 0.05f);
    EXPECT_NEAR(w->peaks[2], 0.8f, 0.02f);
    EXPECT_NEAR(w->peaks[3], 0.8f, 0.02f);
}

}  // namespace
}  // namespace lumarro
