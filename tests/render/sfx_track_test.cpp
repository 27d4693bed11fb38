// The sound-effect track: which effect files are read, where each cue sounds
// and how the cues are summed into the track file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "render/sfx_track.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
std::string chunk(std::string_view id, std::string_view body) {
    std::string s(id);
    put32(s, uint32_t(body.size()));
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}
std::string fmt_body(uint16_t format = 1, uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16) {
    std::string b;
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, uint16_t(channels * bits / 8));
    put16(b, bits);
    return b;
}
std::string data_body(const std::vector<int16_t>& samples) {
    std::string b;
    for (auto v : samples) put16(b, uint16_t(v));
    return b;
}
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}
// A stereo effect whose every sample (both channels) has the given value.
std::string effect(size_t frames, int16_t value) {
    return riff(chunk("fmt ", fmt_body()) + chunk("data", data_body(std::vector<int16_t>(2 * frames, value))));
}
// A stereo effect whose frame i holds i on the left and -i on the right.
std::string ramp(size_t frames) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(int16_t(i));
        s.push_back(int16_t(-int(i)));
    }
    return riff(chunk("fmt ", fmt_body()) + chunk("data", data_body(s)));
}

TEST(EffectWav, AcceptsOnlyStereo16BitAt44100) {
    auto ok = read_effect_wav(
        riff(chunk("fmt ", fmt_body()) + chunk("LIST", "odd") + chunk("data", data_body({1, -2, 3, -4, 5}))));
    ASSERT_TRUE(ok);  // the odd LIST chunk is padded; the partial last frame dropped
    EXPECT_EQ(*ok, (std::vector<int16_t>{1, -2, 3, -4}));
    struct Case {
        const char* what;
        std::string bytes;
    } rejected[] = {
        {"data before fmt", riff(chunk("data", data_body({1, 2})) + chunk("fmt ", fmt_body()))},
        {"22050 Hz", riff(chunk("fmt ", fmt_body(1, 2, 22050)) + chunk("data", data_body({1, 2})))},
        {"mono", riff(chunk("fmt ", fmt_body(1, 1)) + chunk("data", data_body({1, 2})))},
        {"24-bit", riff(chunk("fmt ", fmt_body(1, 2, 44100, 24)) + chunk("data", data_body({1, 2})))},
        {"float", riff(chunk("fmt ", fmt_body(3)) + chunk("data", data_body({1, 2})))},
        {"no data", riff(chunk("fmt ", fmt_body()))},
        {"short fmt only", riff(chunk("fmt ", "12345678") + chunk("data", data_body({1, 2})))},
        {"not RIFF", "RIFX" + std::string(40, '\0')},
        {"too short", "RIFF\0\0\0\0WAVE"},
    };
    for (const auto& c : rejected) EXPECT_FALSE(read_effect_wav(c.bytes)) << c.what;
}

TEST(EffectWav, FileNamesStayInsideTheLibrary) {
    for (auto name : {"boom.wav", "Whoosh_2-b.wav"}) EXPECT_TRUE(is_effect_file_name(name)) << name;
    for (auto name : {"../boom.wav", "boom.WAV", "sub/boom.wav", "boom sound.wav", "/etc/boom.wav", "a..b.wav",
                      "boom.mp3", "bööm.wav"})
        EXPECT_FALSE(is_effect_file_name(name)) << name;
}

SfxCueSpec cue(const char* file, uint64_t start_ms, std::optional<uint64_t> duration_ms = std::nullopt) {
    SfxCueSpec c;
    c.file = file;
    c.start_ms = start_ms;
    c.duration_ms = duration_ms;
    return c;
}

TEST(SfxPlacements, LengthsOffsetsLoopsAndGains) {
    EffectCache cache{{"one.wav", std::vector<int16_t>(2 * 44100, 100)}};
    auto a = cue("one.wav", 0), b = cue("one.wav", 0, 500), c = cue("one.wav", 0, 3000), d = cue("one.wav", 0),
         e = cue("one.wav", 10000), f = cue("gone.wav", 0), g = cue("one.wav", 100), h = cue("one.wav", 0);
    a.source_in_ms = b.source_in_ms = c.source_in_ms = d.source_in_ms = 250;
    c.looped = d.looped = true;  // d has no duration: played once
    g.gain = 1.5f;
    h.gain = -0.2f;
    h.source_in_ms = 2000;  // past the end: nothing to play
    auto nan = cue("one.wav", 0);
    nan.gain = std::numeric_limits<float>::quiet_NaN();
    auto p = sfx_placements({a, b, c, d, e, f, g, h, nan}, 10000, cache);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].length, 33075u);
    EXPECT_EQ(p[0].offset, 11025u);
    EXPECT_EQ(p[1].length, 22050u);
    EXPECT_EQ(p[2].length, 3u * 44100);
    EXPECT_TRUE(p[2].looped);
    EXPECT_EQ(p[3].length, 33075u);
    EXPECT_FALSE(p[3].looped);
    EXPECT_EQ(p[4].start, 4410u);
    EXPECT_EQ(p[4].gain, 1.0f);
    EXPECT_EQ(p[5].gain, 1.0f);
}

struct Library {
    testing::TempDir dir;
    fs::path out = dir / "sfx.wav";
    void add(const std::string& name, const std::string& bytes) { testing::write_file(dir / name, bytes); }
    std::vector<int16_t> track() {
        auto samples = read_effect_wav(testing::read_file(out));
        EXPECT_TRUE(samples);
        return samples.value_or(std::vector<int16_t>{});
    }
};

TEST(SfxTrack, NothingToPlaceWritesNoFile) {
    Library lib;
    lib.add("mono.wav", riff(chunk("fmt ", fmt_body(1, 1)) + chunk("data", data_body({1, 2}))));
    EXPECT_EQ(sfx_track_job(lib.dir.path(), {}, lib.out, 1000), SfxTrack::NothingToPlace);
    EXPECT_EQ(sfx_track_job(lib.dir.path(), {cue("mono.wav", 0), cue("gone.wav", 0)}, lib.out, 1000),
              SfxTrack::NothingToPlace);
    EXPECT_FALSE(fs::exists(lib.out));
}

TEST(SfxTrack, CuesArePlacedFadedLoopedAndCutAtTheEnd) {
    Library lib;
    lib.add("ramp.wav", ramp(1000));
    lib.add("loud.wav", effect(44100, 1000));
    // 1500 ms of video: 66150 frames whatever the cues.
    auto fade_in = cue("loud.wav", 0);
    fade_in.fade_in_ms = 100;
    auto looped = cue("ramp.wav", 1000, 100);  // 4410 frames from 44100, the ramp over and over
    looped.looped = true;
    looped.source_in_ms = 10;           // 441 into the ramp, then from its start
    auto late = cue("loud.wav", 1400);  // cut at the end
    late.fade_out_ms = 10000;           // fades over its whole (cut) length
    ASSERT_EQ(sfx_track_job(lib.dir.path(), {late, looped, fade_in}, lib.out, 1500), SfxTrack::Written);
    EXPECT_EQ(fs::file_size(lib.out), 44u + 4 * 66150);
    auto t = lib.track();
    ASSERT_EQ(t.size(), 2u * 66150);
    auto left = [&](size_t frame) { return t[2 * frame]; };
    EXPECT_EQ(left(0), 0);        // the fade-in starts silent
    EXPECT_EQ(left(2205), 500);   // half way
    EXPECT_EQ(left(4410), 1000);  // done
    EXPECT_EQ(left(44099), 1000);
    // The loop: frame 44100 reads ramp frame 441; after frame 999 it starts again at 0.
    EXPECT_EQ(left(44100), 441 + 0);
    EXPECT_EQ(left(44100 + 558), 999);
    EXPECT_EQ(left(44100 + 559), 0);
    EXPECT_EQ(t[2 * (44100 + 600) + 1], -41);
    EXPECT_EQ(left(44100 + 4410), 0);  // the loop's 100 ms are over
    // The late cue: 44100 frames long, fading out over all of them; only 4410 fit.
    EXPECT_EQ(left(61740), 1000);
    EXPECT_EQ(left(66149), int16_t(std::round(1000.0f * float(44100 - 4409) / 44100.0f)));
    EXPECT_FALSE(fs::exists(lib.dir / "sfx.wav.tmp"));
}

TEST(SfxTrack, SumsSaturateAndRoundHalvesAwayFromZero) {
    Library lib;
    lib.add("loud.wav", effect(10, 30000));
    lib.add("neg.wav", riff(chunk("fmt ", fmt_body()) + chunk("data", data_body({-5, 5, -5, 5}))));
    auto half = cue("neg.wav", 0);
    half.gain = 0.5f;  // -2.5 and 2.5
    ASSERT_EQ(sfx_track_job(lib.dir.path(), {cue("loud.wav", 1), cue("loud.wav", 1), half}, lib.out, 1),
              SfxTrack::Written);
    EXPECT_EQ(lib.track().size(), 88u);  // 1 ms: 44 frames
    auto t = lib.track();
    EXPECT_EQ(t[0], -3);
    EXPECT_EQ(t[1], 3);
    // The cues at 1 ms start at the end of the 1 ms video and are left out.
    // Ten frames of 30000 twice saturate.
    ASSERT_EQ(sfx_track_job(lib.dir.path(), {cue("loud.wav", 0), cue("loud.wav", 0)}, lib.out, 100), SfxTrack::Written);
    t = lib.track();
    EXPECT_EQ(t[0], 32767);
    EXPECT_EQ(t[20], 0);
}

TEST(SfxTrack, RefusesTracksTooLongForOneFile) {
    Library lib;
    lib.add("loud.wav", effect(10, 1));
    auto r = sfx_track_job(lib.dir.path(), {cue("loud.wav", 0)}, lib.out, 24347887);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the video is too long for a single sound-effect track");
    auto unwritable = sfx_track_job(lib.dir.path(), {cue("loud.wav", 0)}, lib.dir / "no" / "sfx.wav", 100);
    ASSERT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().starts_with("failed to create the sound-effect track: ")) << unwritable.error();
}

}  // namespace
}  // namespace lumarro::render
