/*
 * Builds ffmpeg argument lists that mix the sound of a render, and the lists that first fold many
 * inputs into intermediate WAV files. build_audio_mix hands one MixGraph through its steps; a step
 * adds inputs, writes filter chains that name them by number, and passes stream labels on to the
 * final amix. ffmpeg numbers inputs in the order of their -i, so the counter has to advance with
 * each input added. For folding, specs become MixInput entries, fold_groups cuts them into groups,
 * fold_group_command renders a group, and the premixed functions turn rendered entries back into
 * specs for the final mix.
 */
#include "render/audio_mix.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "render/layers.hpp"

namespace lumarro::render {

namespace {

// Three decimals keep whole milliseconds: 12345 ms is passed in as 12.345 and written as "12.345".
std::string s3(double v) { return fmt::format("{:.3f}", v); }

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Never shorter than half a second, so a video length of 0 still gives a mix that can be encoded;
// 200 ms becomes 0.5.
double mix_seconds(uint64_t video_ms) { return std::max(double(video_ms) / 1000.0, 0.5); }

// Compares before subtracting because the times are unsigned: an end before the start would wrap
// to a huge length. Such a clip counts as 0 ms and is raised to 0.05 s.
double clip_len(uint64_t start, uint64_t end) { return std::max(double(end > start ? end - start : 0) / 1000.0, 0.05); }

}  // namespace

namespace {

// The mix command as its steps build it: the inputs' arguments, the filter
// chains, the streams the final mix adds up, and the number of the next input.
struct MixGraph {
    double seconds = 0;  // the mix's length
    // True when input 0 is the picture; it shifts the sound inputs by one and decides what
    // finish_mix maps.
    bool picture = false;
    std::vector<std::string> args{"-y"};
    // Joined with ";" in finish_mix, so an entry carries no trailing separator.
    std::vector<std::string> chains;
    // The silence has to stay the first entry: the final amix ends with its first stream.
    std::vector<std::string> mix;
    int next = 0;
};

// The picture (when there is one) and the silence of the mix's whole length
// that every other stream is mixed onto. Without a picture the sound is mixed
// on its own, its inputs numbered from 0.
MixGraph start_mix(const AudioMixInputs& in) {
    MixGraph g;
    g.seconds = mix_seconds(in.video_ms);
    g.picture = !in.picture_path.empty();
    if (g.picture) g.args.insert(g.args.end(), {"-i", in.picture_path});
    // anullsrc never ends by itself; the -t before its -i is what gives it the mix's length.
    g.args.insert(g.args.end(), {"-f", "lavfi", "-t", s3(g.seconds), "-i", "anullsrc=r=44100:cl=stereo"});
    g.mix.push_back(g.picture ? "[1:a]" : "[0:a]");
    g.next = g.picture ? 2 : 1;
    return g;
}

// The narration: one file with its gain windows, or its clips each at its
// start. Answers the voice streams.
std::vector<std::string> add_narration(MixGraph& g, const AudioMixInputs& in) {
    // A narration file takes precedence: when it is set, the function returns before the clips are
    // looked at.
    std::vector<std::string> voices;
    if (in.narration) {
        const auto& n = *in.narration;
        // Seek and -t stand before -i so that they apply to this input and not to the output.
        append(g.args, seek_args(n.source_in_ms));
        g.args.insert(g.args.end(), {"-t", s3(g.seconds), "-i", n.path});
        std::vector<std::string> f{fmt::format("volume={:.3f}", std::clamp(n.volume, 0.0, 2.0))};
        // The gain windows are volume filters in series: outside its window a filter passes the
        // sound unchanged, and overlapping windows multiply, so 0.5 over 0.5 gives 0.25. They come
        // before adelay, so their times count from the first sample read, not from the start of
        // the mix.
        for (const auto& gain : n.gains)
            f.push_back(fmt::format("volume={:.3f}:enable='between(t,{:.3f},{:.3f})'", std::clamp(gain.gain, 0.0, 2.0),
                                    gain.start_ms / 1000.0, gain.end_ms / 1000.0));
        // adelay takes milliseconds; all=1 applies the one value to all channels, where otherwise
        // only the first would be delayed.
        if (n.start_ms != 0) f.push_back(fmt::format("adelay={}:all=1", n.start_ms));
        f.push_back(fmt::format("apad=whole_dur={:.3f}", g.seconds));
        g.chains.push_back(fmt::format("[{}:a]{}[narr]", g.next, join(f, ",")));
        voices.push_back("[narr]");
        ++g.next;
        return voices;
    }
    // narration_inputs drops clips with a blank path, so the answer can be empty even when clips
    // were given.
    for (const auto& c : narration_inputs(in.narration_clips)) {
        append(g.args, c.seek);
        g.args.insert(g.args.end(), {"-i", c.path});
        std::vector<std::string> f;
        if (c.volume_filter) f.push_back(*c.volume_filter);
        if (c.start_ms != 0) f.push_back(fmt::format("adelay={}:all=1", c.start_ms));
        // A chain needs at least one filter between its labels; anull passes the sound through
        // unchanged.
        if (f.empty()) f.push_back("anull");
        // The input number in the label keeps the clips' labels distinct, as in
        // "[3:a]anull[narr3]".
        g.chains.push_back(fmt::format("[{0}:a]{1}[narr{0}]", g.next, join(f, ",")));
        voices.push_back(fmt::format("[narr{}]", g.next));
        ++g.next;
    }
    return voices;
}

// The voice streams into the mix; when the music ducks under the voice or the
// pens are keyed by it, the voice is joined and split into the mix's stream
// and the keys "[voicekey]" and "[penkey]", padded to the mix's length.
void add_voices(MixGraph& g, const std::vector<std::string>& voices, bool voicekey, bool penkey) {
    if (!voicekey && !penkey) {
        append(g.mix, voices);
        return;
    }
    // Needs at least one voice; build_audio_mix raises either flag only when there is one.
    std::string stream = voices.front();
    if (voices.size() > 1) {
        // normalize=0 adds the voices at their own levels; by default amix would scale them down
        // by their number.
        g.chains.push_back(
            fmt::format("{}amix=inputs={}:duration=longest:normalize=0[voicejoin]", join(voices, ""), voices.size()));
        stream = "[voicejoin]";
    }
    std::vector<std::string> keys;
    if (voicekey) keys.push_back("voicekey");
    if (penkey) keys.push_back("penkey");
    // A labelled stream can be used only once, so asplit makes one copy for the mix and one for
    // each key. The padding keeps a key from running out before the sound it controls.
    std::string outs, pads;
    for (auto& k : keys) {
        outs += fmt::format("[{}0]", k);
        pads += fmt::format(";[{0}0]apad=whole_dur={1:.3f}[{0}]", k, g.seconds);
    }
    // With both keys this gives "asplit=3[voice][voicekey0][penkey0]", followed by one apad chain
    // for each key.
    g.chains.push_back(fmt::format("{}asplit={}[voice]{}{}", stream, 1 + keys.size(), outs, pads));
    g.mix.push_back("[voice]");
}

// The extra clips, each cut to the mix, with its volume and fades, at its start.
void add_audio_clips(MixGraph& g, const std::vector<AudioClipSpec>& clips) {
    for (const auto& c : clips) {
        // The part of the clip that lies inside the mix: a start of 8000 ms and a duration of 5000
        // ms in a 10 s mix leave 2 s. The saturating sum keeps a huge duration from wrapping
        // round, and a clip starting past the end still gets 0.05 s.
        double len = std::max(
            std::min(double(saturating_add(c.start_ms, c.duration_ms)) / 1000.0, g.seconds) - c.start_ms / 1000.0,
            0.05);
        // An input option, so it must precede the clip's -i; the -t below then bounds the endless
        // loop.
        if (c.repeat) g.args.insert(g.args.end(), {"-stream_loop", "-1"});
        append(g.args, seek_args(c.source_in_ms));
        g.args.insert(g.args.end(), {"-t", s3(len), "-i", c.path});
        std::vector<std::string> f{fmt::format("volume={:.3f}", std::clamp(c.volume, 0.0, 2.0))};
        // Held to half the clip so that fade-in and fade-out never overlap: a 3 s fade on a 2 s
        // clip becomes 1 s at each end. Fades of 10 ms or less are left out.
        double fade = std::min(c.fade_ms / 1000.0, len * 0.5);
        if (fade > 0.01) {
            f.push_back(fmt::format("afade=t=in:st=0:d={:.3f}", fade));
            f.push_back(fmt::format("afade=t=out:st={:.3f}:d={:.3f}", std::max(len - fade, 0.0), fade));
        }
        // Comes after the fades, whose times count from the clip's own start.
        if (c.start_ms != 0) f.push_back(fmt::format("adelay={}:all=1", c.start_ms));
        g.chains.push_back(fmt::format("[{0}:a]{1}[a{0}]", g.next, join(f, ",")));
        g.mix.push_back(fmt::format("[a{}]", g.next));
        ++g.next;
    }
}

// The music, looped from its start to the end with fades at both ends, and
// ducked under the voice when `voicekey`.
void add_music(MixGraph& g, const MusicSpec& m, bool voicekey) {
    // The loop has no length of its own; the final amix, which stops with the silence, ends it.
    g.args.insert(g.args.end(), {"-stream_loop", "-1", "-i", m.path});
    double volume = std::clamp(m.volume, 0.0, 1.0);
    double start = m.start_ms / 1000.0;
    double rest = std::max(g.seconds - std::min(start, g.seconds), 0.0);
    // A twentieth of the time the music plays, held between 0.1 and 1.5 s: 10 s left gives 0.5 s
    // with the fade-out starting at 9.5 s, and from 30 s on the fade stays at 1.5 s.
    double fade = std::min(std::max(0.05 * rest, 0.1), 1.5);
    double out_start = std::max(rest - fade, 0.0);
    std::string delay = m.start_ms != 0 ? fmt::format(",adelay={}:all=1", m.start_ms) : "";
    g.chains.push_back(
        fmt::format("[{0}:a]volume={1:.3f},afade=t=in:st=0:d={2:.3f},afade=t=out:st={3:.3f}:d={2:.3f}{4}[bg{5}]",
                    g.next, volume, fade, out_start, delay, voicekey ? "dry" : ""));
    // sidechaincompress lowers its first input by the level of its second. The duck value is the
    // share of the compressed sound in the result, so 0 would leave the music as it was.
    if (voicekey)
        g.chains.push_back(fmt::format(
            "[bgdry][voicekey]sidechaincompress=threshold=0.015:ratio=20:attack=20:release=400:mix={:.3f}[bg]",
            std::clamp(m.duck, 0.0, 1.0)));
    g.mix.push_back("[bg]");
    ++g.next;
}

// The sound-effect track at its volume.
void add_sfx_track(MixGraph& g, const std::pair<std::string, double>& sfx) {
    g.args.insert(g.args.end(), {"-i", sfx.first});
    g.chains.push_back(fmt::format("[{}:a]volume={:.3f}[sfx]", g.next, std::clamp(sfx.second, 0.0, 1.0)));
    g.mix.push_back("[sfx]");
    ++g.next;
}

// The pen sounds, band-limited, each at its start, joined and, when `penkey`,
// pressed down under the voice.
void add_pen_clips(MixGraph& g, const std::vector<PenClipSpec>& clips, bool penkey) {
    // Needs at least one clip, as pens.front() is read below; build_audio_mix checks this.
    std::vector<std::string> pens;
    for (const auto& p : clips) {
        append(g.args, seek_args(p.source_in_ms));
        g.args.insert(g.args.end(), {"-i", p.path});
        // apad and atrim together bring each pen stream to exactly the mix's length, whatever its
        // start and its own duration.
        g.chains.push_back(
            fmt::format("[{0}:a]aformat=sample_rates=44100:channel_layouts=stereo,highpass=f=250,lowpass=f=5500,"
                        "volume={1:.3f},adelay={2}:all=1,apad=whole_dur={3:.3f},atrim=0:{3:.3f}[pen{0}]",
                        g.next, std::clamp(p.volume, 0.0, 2.0), p.start_ms, g.seconds));
        pens.push_back(fmt::format("[pen{}]", g.next));
        ++g.next;
    }
    std::string stream = pens.front();
    if (pens.size() > 1) {
        g.chains.push_back(
            fmt::format("{}amix=inputs={}:duration=longest:normalize=0[pens]", join(pens, ""), pens.size()));
        stream = "[pens]";
    }
    // A higher threshold and a ratio of 2.5 instead of 20 press the pens down much less than the
    // music. Both branches end in "[pen]", so the mix entry is the same.
    if (penkey)
        g.chains.push_back(
            fmt::format("{}[penkey]sidechaincompress=threshold=0.08:ratio=2.5:attack=20:release=300[pen]", stream));
    else
        g.chains.push_back(fmt::format("{}anull[pen]", stream));
    g.mix.push_back("[pen]");
}

// Adds the streams up (levelled when `loudness`) and writes the mix: beside
// the copied picture, alone, or as raw samples.
std::vector<std::string> finish_mix(MixGraph g, const AudioMixInputs& in) {
    // The loudness filter gives out its first 3 s and its last at once, in
    // frames of its 192 kHz: cut into small frames (the last one not padded)
    // before the resampler, the same sound costs the mix 50 MB less at its end.
    g.chains.push_back(fmt::format("{}amix=inputs={}:duration=first:normalize=0{}[aout]", join(g.mix, ""), g.mix.size(),
                                   in.loudness ? ",loudnorm=I=-14:TP=-1:LRA=11,asetnsamples=n=1024:p=0" : ""));
    auto& args = g.args;
    args.insert(args.end(), {"-filter_complex", join(g.chains, ";")});
    // "0:v" is the picture's video stream, copied without encoding it again; its own sound is not
    // mapped.
    if (g.picture)
        args.insert(args.end(), {"-map", "0:v", "-map", "[aout]", "-c:v", "copy"});
    else
        args.insert(args.end(), {"-map", "[aout]"});
    // Raw samples have no header, so the reader must be told the same format; sound_encode_args
    // names these values for its input.
    if (in.raw_samples) {
        args.insert(args.end(), {"-c:a", "pcm_f32le", "-ar", "44100", "-ac", "2", "-t", s3(g.seconds), "-f", "f32le"});
    } else {
        args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-ar", "44100", "-ac", "2", "-t", s3(g.seconds)});
        if (in.output_format) args.insert(args.end(), {"-f", *in.output_format});
    }
    args.push_back(in.output_path);
    // args is a reference into g, so without the move the whole list would be copied.
    return std::move(args);
}

}  // namespace

// Both key flags are worked out once and shared by the step that makes a key and the step that
// uses it. If the two disagreed, a label would be left unconnected or undefined and ffmpeg would
// refuse the graph.
std::vector<std::string> build_audio_mix(const AudioMixInputs& in) {
    MixGraph g = start_mix(in);
    const std::vector<std::string> voices = add_narration(g, in);
    // Ducking of 0.01 or less counts as none, which saves the split and the compressor.
    const bool voicekey = in.music && std::clamp(in.music->duck, 0.0, 1.0) > 0.01 && !voices.empty();
    const bool penkey = !in.pen_clips.empty() && !voices.empty();
    add_voices(g, voices, voicekey, penkey);
    add_audio_clips(g, in.audio_clips);
    if (in.music) add_music(g, *in.music, voicekey);
    if (in.sfx_track) add_sfx_track(g, *in.sfx_track);
    if (!in.pen_clips.empty()) add_pen_clips(g, in.pen_clips, penkey);
    return finish_mix(std::move(g), in);
}

// The options before "-i" describe the incoming samples and must match the raw branch of
// finish_mix; those after it choose the encoding. The length comes from mix_seconds, as in the mix
// itself.
std::vector<std::string> sound_encode_args(uint64_t video_ms, const std::string& output) {
    return {"-y",  "-f",   "f32le", "-ar",    "44100",
            "-ac", "2",    "-i",    "pipe:0", "-c:a",
            "aac", "-b:a", "192k",  "-t",     s3(mix_seconds(video_ms)),
            output};
}

// The end stays unset because a narration clip's length isn't known here; a group holding one
// therefore has no end either.
std::vector<MixInput> narration_mix_inputs(const std::vector<NarrationClipSpec>& clips) {
    std::vector<MixInput> out;
    for (auto& n : narration_inputs(clips)) {
        MixInput m;
        m.input_args = n.seek;
        m.path = n.path;
        if (n.volume_filter) m.filters.push_back(*n.volume_filter);
        m.start_ms = n.start_ms;
        out.push_back(std::move(m));
    }
    return out;
}

// Volume, fades and length go into the entry's own filters and arguments, so they are already in
// the sound once it is folded. A start of 4000 ms and a duration of 3000 ms in a 6000 ms video
// give an end of 6000 and a length of 2 s.
std::vector<MixInput> audio_clip_mix_inputs(const std::vector<AudioClipSpec>& clips, uint64_t video_ms) {
    std::vector<MixInput> out;
    for (const auto& c : clips) {
        MixInput m;
        m.end = std::min(saturating_add(c.start_ms, c.duration_ms), video_ms);
        double len = clip_len(c.start_ms, *m.end);
        if (c.repeat) m.input_args.insert(m.input_args.end(), {"-stream_loop", "-1"});
        append(m.input_args, seek_args(c.source_in_ms));
        m.input_args.insert(m.input_args.end(), {"-t", s3(len)});
        m.path = c.path;
        m.filters.push_back(fmt::format("volume={:.3f}", std::clamp(c.volume, 0.0, 2.0)));
        double fade = std::min(c.fade_ms / 1000.0, len * 0.5);
        if (fade > 0.01) {
            m.filters.push_back(fmt::format("afade=t=in:st=0:d={:.3f}", fade));
            m.filters.push_back(fmt::format("afade=t=out:st={:.3f}:d={:.3f}", std::max(len - fade, 0.0), fade));
        }
        m.start_ms = c.start_ms;
        out.push_back(std::move(m));
    }
    return out;
}

// Only the volume is applied here; the band limits belong to add_pen_clips, which gives them to
// whatever pen clips reach the final mix.
std::vector<MixInput> pen_clip_mix_inputs(const std::vector<PenClipSpec>& clips) {
    std::vector<MixInput> out;
    for (const auto& p : clips) {
        MixInput m;
        m.input_args = seek_args(p.source_in_ms);
        m.path = p.path;
        m.filters.push_back(fmt::format("volume={:.3f}", std::clamp(p.volume, 0.0, 2.0)));
        m.start_ms = p.start_ms;
        out.push_back(std::move(m));
    }
    return out;
}

// A rough count of command-line characters, with a small allowance for each argument; filters are
// not counted. A path of 40 characters with "-ss" and "1.500" gives 48 + 6 + 8 = 62.
uint64_t mix_input_estimate(const std::vector<MixInput>& list) {
    uint64_t total = 0;
    for (const auto& m : list) {
        total += m.path.size() + 8;
        for (const auto& a : m.input_args) total += a.size() + 3;
    }
    return total;
}

// Either limit is enough: 17 short inputs are folded, and so are a few whose paths and arguments
// add up to more than 6000.
bool needs_folding(const std::vector<MixInput>& list) { return list.size() >= 17 || mix_input_estimate(list) > 6000; }

std::vector<FoldGroup> fold_groups(std::vector<MixInput> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const MixInput& a, const MixInput& b) { return a.start_ms < b.start_ms; });
    std::vector<FoldGroup> groups;
    size_t i = 0;
    while (i < list.size()) {
        std::vector<MixInput> g;
        // The first entry is taken without a size check, so even one over the limit gets a group
        // and the loop always advances.
        g.push_back(list[i++]);
        while (i < list.size() && g.size() < 32) {
            g.push_back(list[i]);
            // The entry is added on trial and taken out again when the group grows too long. The
            // index hasn't moved, so that entry opens the next group. With short paths, 70 entries
            // make groups of 32, 32 and 6.
            if (mix_input_estimate(g) > 12000) {
                g.pop_back();
                break;
            }
            ++i;
        }
        FoldGroup fg;
        fg.start = g.front().start_ms;
        // One entry without an end leaves the whole group's end unset; otherwise the latest end
        // counts.
        bool bounded = true;
        uint64_t end = 0;
        for (const auto& m : g) {
            fg.start = std::min(fg.start, m.start_ms);
            if (!m.end)
                bounded = false;
            else
                end = std::max(end, *m.end);
        }
        if (bounded) fg.end = end;
        fg.entries = std::move(g);
        groups.push_back(std::move(fg));
    }
    return groups;
}

std::vector<std::string> fold_group_command(const FoldGroup& group, const std::string& output) {
    std::vector<std::string> args{"-y"};
    std::vector<std::string> chains;
    std::string labels;
    for (size_t j = 0; j < group.entries.size(); ++j) {
        const auto& m = group.entries[j];
        append(args, m.input_args);
        args.insert(args.end(), {"-i", m.path});
        std::vector<std::string> f = m.filters;
        // Delays count from the group's start, so the file holds no leading silence: in a group
        // starting at 5000 ms, an entry at 7200 ms is delayed by 2200. The file must later be
        // placed at the group's start.
        if (m.start_ms != group.start) f.push_back(fmt::format("adelay={}:all=1", m.start_ms - group.start));
        if (f.empty()) f.push_back("anull");
        chains.push_back(fmt::format("[{0}:a]{1}[s{0}]", j, join(f, ",")));
        labels += fmt::format("[s{}]", j);
    }
    if (group.entries.size() == 1)
        chains.push_back("[s0]anull[out]");
    else
        chains.push_back(
            fmt::format("{}amix=inputs={}:duration=longest:normalize=0[out]", labels, group.entries.size()));
    // Float samples keep sums above full scale without clipping them before the final mix, and
    // "-rf64 auto" lets the file outgrow the 4 GB limit of plain WAV.
    args.insert(args.end(), {"-filter_complex", join(chains, ";"), "-map", "[out]", "-c:a", "pcm_f32le", "-ar", "44100",
                             "-ac", "2", "-rf64", "auto", output});
    return args;
}

// Label "pen", pass 1 and group 7 give "pen_1_00007.wav"; the padding keeps names in group order
// when sorted.
std::string fold_file_name(std::string_view label, uint64_t pass, uint64_t group) {
    return fmt::format("{}_{}_{:05}.wav", label, pass, group);
}

// Expects entries whose path is a rendered file: only path and start are carried over. Offset 0
// and volume 1.0 keep the seek and gain already in that file from being applied twice.
std::vector<NarrationClipSpec> premixed_narration_clips(const std::vector<MixInput>& list) {
    std::vector<NarrationClipSpec> out;
    for (const auto& m : list) out.push_back(NarrationClipSpec{m.path, m.start_ms, 0, 1.0, ""});
    return out;
}

std::vector<AudioClipSpec> premixed_audio_clips(const std::vector<MixInput>& list, uint64_t video_ms) {
    std::vector<AudioClipSpec> out;
    for (const auto& m : list) {
        // An entry without an end is taken to last until the video ends: a start of 3000 ms in a
        // 10000 ms video gives 7000. The duration is at least 1 ms, also when the start lies past
        // the end.
        uint64_t end = m.end.value_or(video_ms);
        AudioClipSpec c;
        c.path = m.path;
        c.start_ms = m.start_ms;
        c.duration_ms = end > m.start_ms ? end - m.start_ms : 1;
        c.volume = 1.0;
        out.push_back(std::move(c));
    }
    return out;
}

// As with narration, offset 0 and volume 1.0 leave the folded sound as it is.
std::vector<PenClipSpec> premixed_pen_clips(const std::vector<MixInput>& list) {
    std::vector<PenClipSpec> out;
    for (const auto& m : list) out.push_back(PenClipSpec{m.path, m.start_ms, 0, 1.0});
    return out;
}

}  // namespace lumarro::render
