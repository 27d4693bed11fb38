import { describe, expect, it } from "vitest";
import { newProject, type Project } from "../project/document";
import { BEAT_NOT_FOUND, findMusicBeat, mixToMono, resample, type DecodedAudio, type MusicBeatDeps } from "./musicBeat";

const clock = { now: () => 1_700_000_000_000, random: () => 0.25 };

function withMusic(enabled: boolean, path: string, extra: Record<string, unknown> = {}): Project {
    const p = newProject(clock);
    return { ...p, music: { ...p.music, enabled, path }, ...extra };
}

/** Clicks at 120 bpm for 20 s, in two channels at the given rate. */
function clicks(rate: number): DecodedAudio {
    const n = 20 * rate;
    const left = new Float32Array(n);
    for (let beat = 0; beat * 0.5 * rate < n; beat++) {
        const at = Math.round((0.25 + beat * 0.5) * rate);
        for (let k = 0; k < 0.04 * rate && at + k < n; k++) {
            left[at + k] = 0.6 * Math.sin((2 * Math.PI * 900 * k) / rate) * Math.exp((-k / rate) * 90);
        }
    }
    return { channels: [left, left.map((v) => v * 0.5)], sampleRate: rate };
}

function deps(over: Partial<MusicBeatDeps> = {}) {
    const calls: string[] = [];
    const d: MusicBeatDeps = {
        inWindow: () => true,
        allowMusicFile: async (path) => {
            calls.push(`allow ${path}`);
            return `/granted${path}`;
        },
        decode: async (path) => {
            calls.push(`decode ${path}`);
            return clicks(44100);
        },
        warn: (text) => calls.push(`warn ${text}`),
        ...over,
    };
    return { d, calls };
}

describe("findMusicBeat", () => {
    it("decodes, mixes, resamples and analyses the music, keyed by its path", async () => {
        const { d, calls } = deps();
        const beats = await findMusicBeat(withMusic(true, "/m/song.mp3"), d);
        expect(calls).toEqual(["allow /m/song.mp3", "decode /granted/m/song.mp3"]);
        expect(beats!.key).toBe("/m/song.mp3");
        expect(Math.abs(beats!.bpm - 120)).toBeLessThanOrEqual(0.5);
        expect(beats!.confidence).toBeGreaterThanOrEqual(0.35);
        expect(beats!.durationMs).toBe(20_000);
        expect(beats!.beats.every((b) => Number.isInteger(b))).toBe(true);
        expect(Math.round(beats!.bpm * 10)).toBe(beats!.bpm * 10);
    });

    it.each([
        ["music off", withMusic(false, "/m/song.mp3"), true],
        ["no file", withMusic(true, " "), true],
        ["outside the desktop app", withMusic(true, "/m/song.mp3"), false],
    ])("finds nothing with %s", async (_, project, inWindow) => {
        const { d, calls } = deps({ inWindow: () => inWindow });
        expect(await findMusicBeat(project, d)).toBeUndefined();
        expect(calls).toEqual([]);
    });

    it("answers the stored analysis of the same file without decoding", async () => {
        const stored = { key: "/m/song.mp3", bpm: 100, confidence: 0.5, beats: [1], durationMs: 5 };
        const { d, calls } = deps();
        expect(await findMusicBeat(withMusic(true, "/m/song.mp3", { musicBeats: stored }), d)).toBe(stored);
        expect(calls).toEqual([]);
        const other = await findMusicBeat(withMusic(true, "/m/new.mp3", { musicBeats: stored }), d);
        expect(other!.key).toBe("/m/new.mp3");
    });

    it("warns and keeps an empty record when the file cannot be read or decoded", async () => {
        const { d, calls } = deps({
            decode: async () => {
                throw new Error("EncodingError");
            },
        });
        expect(await findMusicBeat(withMusic(true, "/m/bad.mp3"), d)).toEqual({
            key: "/m/bad.mp3",
            bpm: 0,
            confidence: 0,
            beats: [],
            durationMs: 0,
        });
        expect(calls.at(-1)).toBe(`warn ${BEAT_NOT_FOUND}`);
    });
});

describe("mixToMono and resample", () => {
    it("averages the channels", () => {
        expect(Array.from(mixToMono([Float32Array.of(1, 0.5, 9), Float32Array.of(0, 0.5)]))).toEqual([0.5, 0.5]);
    });

    it.each([
        ["halving averages pairs", [1, 3, 5, 7, 9, 11], 44100, 22050, [2, 6, 10]],
        ["doubling interpolates", [0, 2, 4], 11025, 22050, [0, 1, 2, 3, 4, 4]],
        ["the same rate is unchanged", [1, 2], 22050, 22050, [1, 2]],
    ])("%s", (_, input, from, to, want) => {
        expect(Array.from(resample(Float32Array.from(input), from, to))).toEqual(want);
    });

    it("keeps the length in time at 48 kHz", () => {
        expect(resample(new Float32Array(48000 * 3), 48000, 22050).length).toBe(22050 * 3);
    });
});
