import { describe, expect, it } from "vitest";
import { newClip, newProject, type Project } from "../project/document";
import {
    advancePlayhead,
    fadeAt,
    filePositionMs,
    mixSources,
    mixStep,
    musicFadeMs,
    playFrom,
    type MixSource,
} from "./mixer";
import { systemClock } from "../store/clock";

const source = (extra: Partial<MixSource> = {}): MixSource => ({
    id: "s",
    path: "/a.wav",
    startMs: 10_000,
    lengthMs: 5_000,
    sourceInMs: 0,
    volume: 0.8,
    fadeInMs: 0,
    fadeOutMs: 0,
    loop: false,
    ...extra,
});

describe("mixer frame", () => {
    // [what, playhead, playing, element seconds, action]
    it.each<[string, number, boolean, number, unknown]>([
        ["released long before its start", 8_499, true, 0, { kind: "release" }],
        ["kept ready 1.5 s before its start", 8_500, true, 0, { kind: "hold" }],
        ["kept 4 s after its end", 19_000, true, 5, { kind: "hold" }],
        ["released after that", 19_001, true, 5, { kind: "release" }],
        ["paused and 50 ms off: left alone", 12_000, false, 2.05, { kind: "hold" }],
        ["paused and 51 ms off: seeked", 12_000, false, 2.051, { kind: "hold", seekTo: 2 }],
        ["before its start: held at the file's start", 9_000, true, 0.3, { kind: "hold", seekTo: 0 }],
        ["playing and 120 ms off: left alone", 12_000, true, 2.12, { kind: "play", volume: 0.4 }],
        ["playing and 121 ms off: seeked", 12_000, true, 2.121, { kind: "play", volume: 0.4, seekTo: 2 }],
    ])("%s", (_, playhead, playing, current, action) => {
        expect(mixStep(source(), playhead, playing, { currentTime: current, paused: !playing }, 0.5)).toEqual(action);
    });

    it("ramps fades of at most half the span", () => {
        expect([0, 200, 400, 2500, 4800, 5000].map((t) => fadeAt(t, 5000, 400, 400))).toEqual([0, 0.5, 1, 1, 0.5, 0]);
        // A 600 ms clip with 400 ms fades: each ramp is cut to 300 ms.
        expect([150, 300, 450].map((t) => fadeAt(t, 600, 400, 400))).toEqual([0.5, 1, 0.5]);
        // A cue with only a fade-out.
        expect([0, 4900].map((t) => fadeAt(t, 5000, 0, 200))).toEqual([1, 0.5]);
    });

    it("wraps a looped source within the file after its trimmed head", () => {
        const looped = source({ loop: true, sourceInMs: 1000, fileMs: 3000 });
        expect([0, 1999, 2000, 4500].map((t) => filePositionMs(looped, t, 3000))).toEqual([1000, 2999, 1000, 1500]);
        expect(filePositionMs(source({ sourceInMs: 1000 }), 9000, 3000)).toBe(6000);
        // The file's length comes from the element when the source does not know it.
        const music = source({ loop: true });
        expect(mixStep(music, 10_000 + 4_500, true, { currentTime: 0.5, paused: false, duration: 2 }, 1)).toEqual({
            kind: "play",
            volume: 0.8,
        });
    });

    it.each<[number, number]>([
        [0, 100],
        [1_000, 100],
        [10_000, 500],
        [30_000, 1500],
        [600_000, 1500],
    ])("music of %i ms fades over %i ms", (length, fade) => {
        expect(musicFadeMs(length)).toBeCloseTo(fade);
    });

    it("runs the playhead to the end and starts again from 0", () => {
        expect(advancePlayhead(1000, 16, 5000)).toEqual({ at: 1016, ended: false });
        expect(advancePlayhead(4990, 16, 5000)).toEqual({ at: 5000, ended: true });
        expect([playFrom(5000, 5000), playFrom(1200, 5000)]).toEqual([0, 1200]);
    });
});

describe("mixer sources", () => {
    function project(): Project {
        const p = newProject({ now: () => 1, random: () => 0.5 });
        p.scenes = [
            {
                id: "a",
                index: 0,
                narration: "x",
                visualPrompt: "",
                audio: { path: "/a1.wav", durationMs: 3000 },
                durationMs: 4000,
            },
            {
                id: "b",
                index: 1,
                narration: "x",
                visualPrompt: "",
                audioVolume: 0.5,
                audio: { path: "/a2.wav", durationMs: 2000, sourceInMs: 700 },
            },
            { id: "c", index: 2, narration: "x", visualPrompt: "" },
        ];
        const clip = (path: string, startMs: number, durationMs: number, sourceMs?: number, volume = 0.8) => ({
            ...newClip({ kind: "audio", path, startMs, durationMs, sourceMs }, systemClock),
            id: path,
            volume,
        });
        p.tracks = [
            {
                id: "t1",
                kind: "audio",
                name: "Audio 1",
                muted: false,
                locked: false,
                clips: [
                    clip("/loop.wav", 0, 5000, 2000),
                    clip("/fits.wav", 5000, 2040, 2000),
                    clip("/silent.wav", 7100, 500, 500, 0),
                    clip("/late.wav", 8500, 4000),
                    clip("/after.wav", 9000, 1000),
                ],
            },
            {
                id: "t2",
                kind: "audio",
                name: "Audio 2",
                muted: true,
                locked: false,
                clips: [clip("/muted.wav", 0, 1000)],
            },
        ];
        p.music = { ...p.music, enabled: true, path: "/music.mp3", name: "Song", volume: 0.3 };
        return p;
    }

    it("plays narration, unmuted clips cut at the end, and the music with its fades", () => {
        // Scenes: 4000 + 2000 + 3000 (no take) = 9000 ms.
        const byId = Object.fromEntries(mixSources(project()).map((s) => [s.id, s]));
        expect(Object.keys(byId)).toEqual([
            "narration:a",
            "narration:b",
            "clip:/loop.wav",
            "clip:/fits.wav",
            "clip:/late.wav",
            "music",
        ]);
        expect(byId["narration:a"]).toMatchObject({ startMs: 0, lengthMs: 3000, volume: 1 });
        expect(byId["narration:b"]).toMatchObject({ startMs: 4000, lengthMs: 2000, sourceInMs: 700, volume: 0.5 });
        expect(byId["clip:/loop.wav"]).toMatchObject({ loop: true, fadeInMs: 400 });
        expect(byId["clip:/fits.wav"]).toMatchObject({ loop: false });
        expect(byId["clip:/late.wav"]).toMatchObject({ lengthMs: 500 });
        expect(byId.music).toMatchObject({ startMs: 0, lengthMs: 9000, loop: true, volume: 0.3, fadeInMs: 450 });
    });
});
