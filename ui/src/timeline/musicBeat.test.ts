import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../project/document";
import type { HopEnergies } from "./beat";
import { hopEnergies } from "./beat.fixture";
import { BEAT_MARGIN_MS, BEAT_NOT_FOUND, findMusicBeat, type MusicBeatDeps } from "./musicBeat";

const clock = { now: () => 1_700_000_000_000, random: () => 0.25 };

/** A project of scenes of the given lengths with its music on or off. */
function withMusic(enabled: boolean, path: string, extra: Record<string, unknown> = {}, scenesMs = [60_000]): Project {
    const p = newProject(clock);
    const scenes = scenesMs.map(
        (durationMs, i) => ({ id: `s${i}`, durationMs, narration: "", shots: [] }) as unknown as Scene,
    );
    return { ...p, scenes, music: { ...p.music, enabled, path }, ...extra };
}

/** Clicks at 120 bpm for `seconds`, mono at 22,050 Hz, as the native side reads their loudness. */
function clicks(seconds = 20): HopEnergies {
    const rate = 22050;
    const n = seconds * rate;
    const mono = new Float32Array(n);
    for (let beat = 0; beat * 0.5 * rate < n; beat++) {
        const at = Math.round((0.25 + beat * 0.5) * rate);
        for (let k = 0; k < 0.04 * rate && at + k < n; k++) {
            mono[at + k] = 0.45 * Math.sin((2 * Math.PI * 900 * k) / rate) * Math.exp((-k / rate) * 90);
        }
    }
    return hopEnergies(mono, rate);
}

function deps(over: Partial<MusicBeatDeps> = {}, music = clicks()) {
    const calls: string[] = [];
    const d: MusicBeatDeps = {
        inWindow: () => true,
        allowMusicFile: async (path) => {
            calls.push(`allow ${path}`);
            return `/granted${path}`;
        },
        envelope: async (path, maxMs) => {
            calls.push(`envelope ${path} ${maxMs}`);
            return music;
        },
        warn: (text) => calls.push(`warn ${text}`),
        ...over,
    };
    return { d, calls };
}

describe("findMusicBeat", () => {
    it("analyses the loudness of the music the video plays, keyed by its path", async () => {
        const { d, calls } = deps();
        const beats = await findMusicBeat(withMusic(true, "/m/song.mp3"), d);
        // A minute of video plays a minute of the music: no more is read.
        expect(calls).toEqual(["allow /m/song.mp3", `envelope /granted/m/song.mp3 ${60_000 + BEAT_MARGIN_MS}`]);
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

    it("answers the stored analysis of the same file without reading it again", async () => {
        const stored = { key: "/m/song.mp3", bpm: 100, confidence: 0.5, beats: [1], durationMs: 60_000 };
        const { d, calls } = deps();
        expect(await findMusicBeat(withMusic(true, "/m/song.mp3", { musicBeats: stored }), d)).toBe(stored);
        const failed = { key: "/m/song.mp3", bpm: 0, confidence: 0, beats: [], durationMs: 0 };
        expect(await findMusicBeat(withMusic(true, "/m/song.mp3", { musicBeats: failed }), d)).toBe(failed);
        expect(calls).toEqual([]);
        const other = await findMusicBeat(withMusic(true, "/m/new.mp3", { musicBeats: stored }), d);
        expect(other!.key).toBe("/m/new.mp3");
    });

    it("reads the music again when the video now plays more of it than was analysed", async () => {
        // Analysed while the video was a minute long; the video is now three minutes.
        const stored = { key: "/m/song.mp3", bpm: 120, confidence: 0.9, beats: [250], durationMs: 70_000 };
        const { d, calls } = deps({}, clicks(20));
        const project = withMusic(true, "/m/song.mp3", { musicBeats: stored }, [60_000, 60_000, 60_000]);
        const beats = await findMusicBeat(project, d);
        expect(calls).toEqual(["allow /m/song.mp3", `envelope /granted/m/song.mp3 ${180_000 + BEAT_MARGIN_MS}`]);
        // A track shorter than the video is analysed whole; the video repeats its beats.
        expect(beats!.durationMs).toBe(20_000);
    });

    it("reads only what a video that opens with a hook plays after it", async () => {
        const hook = { enabled: true, punch: "Nobody saw it coming" };
        const project = withMusic(true, "/m/song.mp3", {}, [30_000]);
        project.scenes[0]!.shots = [{ id: "h", hook }] as unknown as Scene["shots"];
        const { d, calls } = deps();
        await findMusicBeat(project, d);
        expect(calls.filter((c) => c.startsWith("envelope"))).toEqual([
            `envelope /granted/m/song.mp3 ${30_000 + BEAT_MARGIN_MS}`,
        ]);
    });

    it.each<[string, MusicBeatDeps["envelope"]]>([
        [
            "the file cannot be read",
            async () => {
                throw new Error("could not read that audio: Invalid data found when processing input");
            },
        ],
        [
            "it holds no sound",
            async () => ({
                rate: 22050,
                samples: 0,
                low: new Float32Array(),
                diff: new Float32Array(),
                rms: new Float32Array(),
            }),
        ],
    ])("warns and keeps an empty record when %s", async (_, envelope) => {
        const { d, calls } = deps({ envelope });
        expect(await findMusicBeat(withMusic(true, "/m/bad.mp3"), d)).toEqual({
            key: "/m/bad.mp3",
            bpm: 0,
            confidence: 0,
            beats: [],
            durationMs: 0,
        });
        expect(calls.at(-1)).toBe(`warn ${BEAT_NOT_FOUND}`);
    });

    it("finds no tempo, no beat and no confidence in silent music", async () => {
        // A minute of silence as the native side reads it: every hop at the floor of its log energies.
        const hops = Math.floor((60 * 22050) / 256);
        const silence: HopEnergies = {
            rate: 22050,
            samples: 60 * 22050,
            low: new Float32Array(hops).fill(Math.log(1e-10)),
            diff: new Float32Array(hops).fill(Math.log(1e-10)),
            rms: new Float32Array(hops),
        };
        const { d } = deps({}, silence);
        expect(await findMusicBeat(withMusic(true, "/m/quiet.wav"), d)).toEqual({
            key: "/m/quiet.wav",
            bpm: 0,
            confidence: 0,
            beats: [],
            durationMs: 60_000,
        });
    });
});
