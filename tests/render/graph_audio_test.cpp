// The final audio mix command and the folding of long input lists.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>

#include "render/audio_mix.hpp"
#include "render/layers.hpp"

namespace lumarro::render {
namespace {

// Returns the filter graph, the argument right after -filter_complex, or an empty string when the
// command has no graph. The flag has to be followed by its value, since the next element is read
// directly.
std::string graph_of(const std::vector<std::string>& args) {
    auto it = std::find(args.begin(), args.end(), "-filter_complex");
    return it == args.end() ? "" : *(it + 1);
}

// Without sound sources the mix consists of generated silence alone. Input 0 is the picture and
// input 1 the silence, whose length duration=first gives to the result. The 300 ms video is raised
// to 0.500 s in both -t values.
TEST(AudioMix, SilentBaseOnlyWithLoudness) {
    AudioMixInputs in;
    in.picture_path = "stage.mp4";
    in.output_path = "out.mp4.part";
    // The output name ends in .part, which tells ffmpeg nothing about the container, so the format
    // is passed with -f.
    in.output_format = "mp4";
    in.video_ms = 300;
    in.loudness = true;
    auto args = build_audio_mix(in);
    EXPECT_EQ(
        args,
        (std::vector<std::string>{
            "-y",
            "-i",
            "stage.mp4",
            "-f",
            "lavfi",
            "-t",
            "0.500",
            "-i",
            "anullsrc=r=44100:cl=stereo",
            "-filter_complex",
            "[1:a]amix=inputs=1:duration=first:normalize=0,loudnorm=I=-14:TP=-1:LRA=11,asetnsamples=n=1024:p=0[aout]",
            "-map",
            "0:v",
            "-map",
            "[aout]",
            "-c:v",
            "copy",
            "-c:a",
            "aac",
            "-b:a",
            "192k",
            "-ar",
            "44100",
            "-ac",
            "2",
            "-t",
            "0.500",
            "-f",
            "mp4",
            "out.mp4.part"}));
}

TEST(AudioMix, NarrationMusicAndPensWithBothKeys) {
    AudioMixInputs in;
    in.picture_path = "stage.mp4";
    in.output_path = "out.mp4";
    in.video_ms = 12000;
    // Read from 0.500 s into the file and delayed by 1000 ms. The volume of 3.0 is capped at
    // 2.000, and a second volume filter halves the span from 2000 to 3000 ms.
    in.narration = NarrationSpec{"voice.wav", 500, 1000, 3.0, {{2000, 3000, 0.5}}};
    // A single narration takes precedence: clips given beside it do not reach the command.
    in.narration_clips = {{"ignored.wav", 0, 0, 1, ""}};
    // Starting at 11000 of 12000 ms leaves 1000 of its 5000 ms. The fades of 4000 ms are cut to
    // half of that, 0.500 s each, so they meet without overlapping.
    in.audio_clips = {AudioClipSpec{"hit.wav", 11000, 5000, 0, 1.0, 4000, true}};
    in.music = MusicSpec{"bed.mp3", 1.7, 5, 0};
    in.pen_clips = {{"p1.wav", 0, 0, 1}, {"p2.wav", 3000, 100, 0.5}};
    auto args = build_audio_mix(in);
    EXPECT_EQ(std::count(args.begin(), args.end(), "ignored.wav"), 0);
    // Narration: seek, then read for at most the video's length.
    auto v = std::find(args.begin(), args.end(), "voice.wav");
    // ffmpeg applies input options to the next -i, so their place directly before the file matters
    // and not just their presence.
    EXPECT_EQ(std::vector<std::string>(v - 5, v + 1),
              (std::vector<std::string>{"-ss", "0.500", "-t", "12.000", "-i", "voice.wav"}));
    // The clip starting 1 s before the end is read for 1 s, looped.
    auto h = std::find(args.begin(), args.end(), "hit.wav");
    EXPECT_EQ(std::vector<std::string>(h - 5, h + 1),
              (std::vector<std::string>{"-stream_loop", "-1", "-t", "1.000", "-i", "hit.wav"}));
    std::string g = graph_of(args);
    // A filter label can be consumed once, so asplit makes three copies of the narration: one to
    // be heard, one that ducks the music and one that ducks the pens. Both keys are padded to 12 s
    // to last as long as the sound they control. The pens are joined first and share one
    // compressor.
    EXPECT_EQ(
        g,
        "[2:a]volume=2.000,volume=0.500:enable='between(t,2.000,3.000)',adelay=1000:all=1,apad=whole_dur=12.000[narr];"
        "[narr]asplit=3[voice][voicekey0][penkey0];[voicekey0]apad=whole_dur=12.000[voicekey];"
        "[penkey0]apad=whole_dur=12.000[penkey];"
        "[3:a]volume=1.000,afade=t=in:st=0:d=0.500,afade=t=out:st=0.500:d=0.500,adelay=11000:all=1[a3];"
        "[4:a]volume=1.000,afade=t=in:st=0:d=0.600,afade=t=out:st=11.400:d=0.600[bgdry];"
        "[bgdry][voicekey]sidechaincompress=threshold=0.015:ratio=20:attack=20:release=400:mix=1.000[bg];"
        "[5:a]aformat=sample_rates=44100:channel_layouts=stereo,highpass=f=250,lowpass=f=5500,volume=1.000,"
        "adelay=0:all=1,apad=whole_dur=12.000,atrim=0:12.000[pen5];"
        "[6:a]aformat=sample_rates=44100:channel_layouts=stereo,highpass=f=250,lowpass=f=5500,volume=0.500,"
        "adelay=3000:all=1,apad=whole_dur=12.000,atrim=0:12.000[pen6];"
        "[pen5][pen6]amix=inputs=2:duration=longest:normalize=0[pens];"
        "[pens][penkey]sidechaincompress=threshold=0.08:ratio=2.5:attack=20:release=300[pen];"
        "[1:a][voice][a3][bg][pen]amix=inputs=5:duration=first:normalize=0[aout]");
}

TEST(AudioMix, ClipsWithoutDuckingAndMusicAfterTheEnd) {
    AudioMixInputs in;
    in.picture_path = "s.mp4";
    in.output_path = "o.mp4";
    in.video_ms = 4000;
    // The blank path is skipped and uses up no input number, so b.wav becomes input 3. Its volume
    // of 2.5 is capped at 2.000, while a.wav needs neither volume nor delay and passes through
    // anull.
    in.narration_clips = {{"a.wav", 0, 0, 1.0, ""}, {"  ", 5, 0, 1, ""}, {"b.wav", 2000, 1500, 2.5, ""}};
    // The music would start at 9000 ms, after the 4 s video. Its fade-out start is held at 0.000
    // instead of going negative, and duration=first keeps the long delay from lengthening the mix.
    in.music = MusicSpec{"m.mp3", 0.3, 0.005, 9000};
    in.pen_clips = {{"p.wav", 100, 0, 1}};
    in.sfx_track = std::make_pair(std::string("sfx.wav"), 1.5);
    std::string g = graph_of(build_audio_mix(in));
    // These narration clips yield a key for the pens alone: asplit=2 has no voicekey, and the
    // music reaches [bg] without a compressor.
    EXPECT_EQ(g,
              "[2:a]anull[narr2];[3:a]volume=2.000,adelay=2000:all=1[narr3];"
              "[narr2][narr3]amix=inputs=2:duration=longest:normalize=0[voicejoin];"
              "[voicejoin]asplit=2[voice][penkey0];[penkey0]apad=whole_dur=4.000[penkey];"
              "[4:a]volume=0.300,afade=t=in:st=0:d=0.100,afade=t=out:st=0.000:d=0.100,adelay=9000:all=1[bg];"
              "[5:a]volume=1.000[sfx];"
              "[6:a]aformat=sample_rates=44100:channel_layouts=stereo,highpass=f=250,lowpass=f=5500,volume=1.000,"
              "adelay=100:all=1,apad=whole_dur=4.000,atrim=0:4.000[pen6];"
              "[pen6][penkey]sidechaincompress=threshold=0.08:ratio=2.5:attack=20:release=300[pen];"
              "[1:a][voice][bg][sfx][pen]amix=inputs=5:duration=first:normalize=0[aout]");
    in.narration_clips.clear();
    // Without narration there is no key, so the pens skip the compressor. Two inputs are gone as
    // well, which moves the pen from number 6 to 4.
    EXPECT_NE(graph_of(build_audio_mix(in)).find("[pen4]anull[pen]"), std::string::npos);
}

// A sound layer that lasts "for ever" plays from its start to the end of the
// video, whether mixed directly or folded first.
TEST(AudioMix, EndlessClipsPlayToTheEndOfTheVideo) {
    AudioMixInputs in;
    in.picture_path = "s.mp4";
    in.output_path = "o.mp4";
    in.video_ms = 4000;
    // Adding the start to UINT64_MAX would wrap around to 999, so the end cannot come from a plain
    // sum. Limited to the video, the clip plays for 4000 − 1000 = 3000 ms.
    in.audio_clips = {{"c.wav", 1000, UINT64_MAX, 0, 1.0, 0, false}};
    auto args = build_audio_mix(in);
    auto input = std::find(args.begin(), args.end(), "c.wav");
    ASSERT_NE(input, args.end());
    EXPECT_EQ(*(input - 2), "3.000");
    auto folded = audio_clip_mix_inputs(in.audio_clips, 4000);
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0].end, std::optional<uint64_t>(4000));
    EXPECT_EQ(folded[0].input_args, (std::vector<std::string>{"-t", "3.000"}));
}

TEST(AudioFolding, GroupsFilesAndConversionBack) {
    std::vector<AudioClipSpec> clips;
    // Filled backwards, so that the order found in the groups must come from sorting. Clip i
    // covers i × 100 to i × 100 + 200 ms.
    for (int i = 39; i >= 0; --i)
        clips.push_back(AudioClipSpec{fmt::format("c{}.wav", i), uint64_t(i) * 100, 200, 0, 1, 0, false});
    auto list = audio_clip_mix_inputs(clips, 3950);
    EXPECT_TRUE(needs_folding(list));
    auto groups = fold_groups(list);
    ASSERT_EQ(groups.size(), 2u);
    // Forty clips give one group of 32 and one of 8. The second begins with c32 at 3200 ms; its
    // last clip, c39, would run to 4100 ms.
    EXPECT_EQ(groups[0].entries.size(), 32u);
    EXPECT_EQ(groups[1].entries.size(), 8u);
    EXPECT_EQ(groups[0].entries[0].path, "c0.wav");  // sorted by start
    EXPECT_EQ(groups[1].start, 3200u);
    EXPECT_EQ(groups[1].end, 3950u);  // the last clip is cut at the video end
    EXPECT_EQ(fold_file_name("layers", 0, 1), "layers_0_00001.wav");

    auto cmd = fold_group_command(groups[1], "layers_0_00001.wav");
    std::string g = graph_of(cmd);
    // Delays count from the group's own start: c33 gets 3300 − 3200 = 100 ms and c32 none. The
    // group's start is therefore needed again when the folded file is placed.
    EXPECT_TRUE(g.starts_with("[0:a]volume=1.000[s0];[1:a]volume=1.000,adelay=100:all=1[s1];")) << g;
    EXPECT_TRUE(g.ends_with("[s0][s1][s2][s3][s4][s5][s6][s7]amix=inputs=8:duration=longest:normalize=0[out]"));
    // The sum is not normalized and may exceed full scale; float samples carry such peaks to the
    // next mix intact. With rf64 set to auto the WAV file may grow past 4 GB.
    EXPECT_EQ(std::vector<std::string>(cmd.end() - 11, cmd.end()),
              (std::vector<std::string>{"-map", "[out]", "-c:a", "pcm_f32le", "-ar", "44100", "-ac", "2", "-rf64",
                                        "auto", "layers_0_00001.wav"}));
    EXPECT_EQ(std::vector<std::string>(cmd.begin(), cmd.begin() + 6),
              (std::vector<std::string>{"-y", "-t", "0.200", "-i", "c32.wav", "-t"}));

    FoldGroup one;
    // A group of one needs no amix. Its start equals the clip's, so the delay vanishes too, and
    // with the filters cleared just two anull steps remain.
    one.entries = {pen_clip_mix_inputs({{"p.wav", 500, 0, 1}})[0]};
    one.entries[0].filters.clear();
    one.start = 500;
    EXPECT_EQ(graph_of(fold_group_command(one, "x.wav")), "[0:a]anull[s0];[s0]anull[out]");

    MixInput folded;
    folded.path = "layers_0_00000.wav";
    folded.start_ms = 3000;
    // An end before the start would wrap in unsigned arithmetic; the length becomes 1 ms instead.
    // Without an end the clip runs to the end of the video, 9000 − 3000 = 6000 ms.
    folded.end = 2000;
    auto back = premixed_audio_clips({folded}, 9000);
    EXPECT_EQ(back[0].duration_ms, 1u);
    folded.end.reset();
    EXPECT_EQ(premixed_audio_clips({folded}, 9000)[0].duration_ms, 6000u);

    std::vector<PenClipSpec> pens(600, PenClipSpec{"p.wav", 0, 0, 1});
    auto pass0 = fold_groups(pen_clip_mix_inputs(pens));
    // 600 = 18 × 32 + 24, hence 19 groups with 24 entries in the last.
    EXPECT_EQ(pass0.size(), 19u);
    EXPECT_EQ(pass0.back().entries.size(), 24u);
    EXPECT_FALSE(pass0[0].end);  // pens are never bounded

    std::vector<NarrationClipSpec> sixteen(16, NarrationClipSpec{"n.wav", 0, 0, 1, ""});
    // Sixteen inputs are still mixed directly; the seventeenth makes folding necessary.
    EXPECT_FALSE(needs_folding(narration_mix_inputs(sixteen)));
    sixteen.push_back(NarrationClipSpec{"n.wav", 0, 0, 1, ""});
    EXPECT_TRUE(needs_folding(narration_mix_inputs(sixteen)));
}

}  // namespace
}  // namespace lumarro::render
