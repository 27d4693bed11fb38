// The music's beat for cutting to it: the music file is made readable, decoded at 22,050 Hz, mixed to mono, analysed
// and tracked, and the result kept on the project under the file's path so that it is found only once. The decoding
// is a small seam of its own, so that everything after it runs on plain sample arrays.

import type { Project } from "../project/document";
import type { MusicBeats } from "../plan/editorCuts";
import { analyseBeat, trackBeats } from "./beat";

export const BEAT_RATE = 22050;

export const BEAT_NOT_FOUND = "The music's beat could not be found; cuts are left where the words put them.";

export interface DecodedAudio {
    channels: Float32Array[];
    sampleRate: number;
}

export interface MusicBeatDeps {
    /** Beats are found only in the desktop app, where the music file can be read. */
    inWindow: () => boolean;
    /** Makes the music file readable by the page; answers the path to read it from. */
    allowMusicFile: (path: string) => Promise<string>;
    /** Decodes a readable file, at 22,050 Hz where the page can. */
    decode: (path: string) => Promise<DecodedAudio>;
    warn: (text: string) => void;
}

/** The channels averaged into one. */
export function mixToMono(channels: readonly Float32Array[]): Float32Array {
    if (channels.length === 1) return channels[0]!;
    const n = Math.min(...channels.map((c) => c.length));
    const out = new Float32Array(Math.max(0, n));
    for (const c of channels) for (let i = 0; i < n; i++) out[i] = out[i]! + c[i]!;
    for (let i = 0; i < n; i++) out[i] = out[i]! / channels.length;
    return out;
}

/** Samples at another rate: each output sample averages the input it covers when slowing down, else interpolates. */
export function resample(samples: Float32Array, from: number, to: number): Float32Array {
    if (from === to) return samples;
    const ratio = from / to;
    const n = Math.floor(samples.length / ratio);
    const out = new Float32Array(n);
    if (ratio > 1) {
        for (let i = 0; i < n; i++) {
            const a = Math.floor(i * ratio);
            const b = Math.min(samples.length, Math.max(a + 1, Math.floor((i + 1) * ratio)));
            let s = 0;
            for (let k = a; k < b; k++) s += samples[k]!;
            out[i] = s / (b - a);
        }
    } else {
        for (let i = 0; i < n; i++) {
            const x = i * ratio;
            const k = Math.floor(x);
            const f = x - k;
            out[i] = samples[k]! * (1 - f) + (samples[k + 1] ?? samples[k]!) * f;
        }
    }
    return out;
}

/** Tempo, confidence and beats of mono samples at 22,050 Hz, in the form kept on the project. */
export function musicBeatsOf(key: string, samples: Float32Array): MusicBeats {
    const analysis = analyseBeat(samples, BEAT_RATE);
    const track = trackBeats(analysis);
    return {
        key,
        bpm: Math.round(track.bpm * 10) / 10,
        confidence: Math.round(analysis.confidence * 1000) / 1000,
        beats: track.beats.map(Math.round),
        durationMs: Math.round(analysis.durationMs),
    };
}

/**
 * The beat of the project's music: none when music is off, has no file or the page is not in the desktop app; the
 * stored analysis when it is of the same file; else a new one. A failure warns and answers an empty record, so that
 * the same file is not tried again.
 */
export async function findMusicBeat(project: Project, deps: MusicBeatDeps): Promise<MusicBeats | undefined> {
    const music = project.music;
    const path = music?.enabled ? music.path.trim() : "";
    if (!path || !deps.inWindow()) return undefined;
    const stored = (project as Project & { musicBeats?: MusicBeats }).musicBeats;
    if (stored && stored.key === music.path) return stored;
    try {
        const readable = await deps.allowMusicFile(music.path);
        const audio = await deps.decode(readable);
        const mono = resample(mixToMono(audio.channels), audio.sampleRate, BEAT_RATE);
        if (mono.length === 0) throw new Error("no samples");
        return musicBeatsOf(music.path, mono);
    } catch {
        deps.warn(BEAT_NOT_FOUND);
        return { key: music.path, bpm: 0, confidence: 0, beats: [], durationMs: 0 };
    }
}

type OfflineContext = new (channels: number, length: number, rate: number) => BaseAudioContext;

/** Decodes an audio file read from an address, at 22,050 Hz, or at the page's own rate when that is refused. */
export async function decodeAudioFile(url: string): Promise<DecodedAudio> {
    const answer = await fetch(url);
    if (!answer.ok) throw new Error(`could not read the music (${answer.status})`);
    const bytes = await answer.arrayBuffer();
    const scope = globalThis as unknown as {
        OfflineAudioContext?: OfflineContext;
        webkitOfflineAudioContext?: OfflineContext;
    };
    const Context = scope.OfflineAudioContext ?? scope.webkitOfflineAudioContext;
    if (!Context) throw new Error("audio decoding is not available");
    let context: BaseAudioContext;
    try {
        context = new Context(1, 1, BEAT_RATE);
    } catch {
        // Some engines refuse a context this slow; decode at a common rate and resample afterwards.
        context = new Context(1, 1, 44100);
    }
    const buffer = await context.decodeAudioData(bytes);
    const channels = Array.from({ length: buffer.numberOfChannels }, (_, i) => buffer.getChannelData(i));
    return { channels, sampleRate: buffer.sampleRate };
}
