import { describe, expect, it } from "vitest";
import { newClip, newProject, type Project } from "../project/document";
import { advancePlayhead, filePositionMs, mixSources, mixStep, playFrom, type MixSource } from "./mixer";
import { systemClock } from "../store/clock";
import { BOARD_ROW } from "../draw/board/boardClip";
import { withDrawnRecords } from "../draw/testing/drawnRecords";
import { assembleRequest, assembleSources } from "../render/assemble";
import { LiveMixer, type MixElement } from "./liveMixer";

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
        // An element that has ended would start again from the top if played.
        ["playing past the end of its 1.5 s file: held there", 12_000, true, 1.5, { kind: "hold" }],
    ])("%s", (_, playhead, playing, current, action) => {
        const el = { currentTime: current, paused: !playing, duration: current === 1.5 ? 1.5 : undefined };
        expect(mixStep(source(), playhead, playing, el, 0.5)).toEqual(action);
    });

    it("plays a source at its faded volume, as the export fades it", () => {
        const volumeAt = (src: MixSource, atMs: number) => {
            const el = { currentTime: (src.sourceInMs + atMs) / 1000, paused: false };
            const action = mixStep(src, src.startMs + atMs, true, el, 1);
            return action.kind === "play" ? action.volume / src.volume : undefined;
        };
        const faded = source({ fadeInMs: 400, fadeOutMs: 400 });
        expect([0, 200, 400, 2500, 4800].map((t) => volumeAt(faded, t))).toEqual([0, 0.5, 1, 1, 0.5]);
        // A 600 ms clip with 400 ms fades: each ramp is cut to 300 ms.
        const short = source({ lengthMs: 600, fadeInMs: 400, fadeOutMs: 400 });
        expect([150, 300, 450].map((t) => volumeAt(short, t))).toEqual([0.5, 1, 0.5]);
        // A cue with only a fade-out; a fade of 10 ms or less is no fade, as in the export.
        expect([0, 4900].map((t) => volumeAt(source({ fadeOutMs: 200 }), t))).toEqual([1, 0.5]);
        expect([0, 4995].map((t) => volumeAt(source({ fadeInMs: 10, fadeOutMs: 10 }), t))).toEqual([1, 1]);
    });

    it("wraps a looped source within the file after its trimmed head", () => {
        const looped = source({ loop: true, sourceInMs: 1000, fileMs: 3000 });
        expect([0, 1999, 2000, 4500].map((t) => filePositionMs(looped, t, 3000))).toEqual([1000, 2999, 1000, 1500]);
        expect(filePositionMs(source({ sourceInMs: 1000 }), 9000, 3000)).toBe(6000);
        // A source that wraps to the file's start rather than to its trimmed head.
        const bed = source({ loop: true, sourceInMs: 1000, loopFromMs: 0, fileMs: 3000 });
        expect([0, 1999, 2000, 4500].map((t) => filePositionMs(bed, t, 3000))).toEqual([1000, 2999, 0, 2500]);
        // The file's length comes from the element when the source does not know it.
        const music = source({ loop: true });
        expect(mixStep(music, 10_000 + 4_500, true, { currentTime: 0.5, paused: false, duration: 2 }, 1)).toEqual({
            kind: "play",
            volume: 0.8,
        });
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

    /** Two board scenes of 2 s after a 1 s plain scene, each drawn from one picture. */
    function boards(sounds?: string): Project {
        const p = newProject({ now: () => 1, random: () => 0.5 });
        if (sounds) p.whiteboard = { sounds };
        const board = (id: string, index: number) => ({
            id,
            index,
            narration: "A rocket rises",
            visualPrompt: "",
            durationMs: 2000,
            board: { on: true },
            shots: [
                {
                    id: `${id}k`,
                    footage: "ai-image" as const,
                    visualPrompt: "a rocket",
                    weight: 1,
                    fromWord: 0,
                    visual: { kind: "image" as const, source: "ai", path: "/v/rocket.png" },
                },
            ],
        });
        p.scenes = [
            { id: "plain", index: 0, narration: "x", visualPrompt: "", durationMs: 1000 },
            board("b1", 1),
            board("b2", 2),
        ];
        return p;
    }

    it.each<[string | undefined, number[]]>([
        [undefined, [0.48, 0.48]],
        ["subtle", [0.48, 0.48]],
        ["normal", [0.96, 0.96]],
        ["off", []],
    ])("plays the drawing sound set to %s under each board at its live level", (sounds, volumes) => {
        const pens = mixSources(boards(sounds), undefined, (scene) => ({
            path: `/c/${scene.id}.mp4`,
            sound: `/c/${scene.id}.wav`,
        })).filter((s) => s.id.startsWith("pen:"));
        expect(pens.map((s) => [s.path, s.startMs, s.lengthMs])).toEqual(
            volumes.map((_, i) => [`/c/b${i + 1}.wav`, 1000 + i * 2000, 2000]),
        );
        pens.forEach((s, i) => expect(s.volume).toBeCloseTo(volumes[i]!));
    });

    it("plays the sound of a current board clip only", () => {
        const drawn = withDrawnRecords(boards(), { kinds: [BOARD_ROW] });
        const withSound = (p: Project, id: string): Project => ({
            ...p,
            scenes: p.scenes.map((s) =>
                s.id === id ? { ...s, boardClip: { ...s.boardClip!, sound: `/c/${id}.wav` } } : s,
            ),
        });
        const current = withSound(withSound(drawn, "b1"), "b2");
        expect(mixSources(current).map((s) => s.id)).toEqual(["pen:b1", "pen:b2"]);
        // A board whose picture changed since it was drawn no longer has a current clip.
        const changed = {
            ...current,
            scenes: current.scenes.map((s) =>
                s.id === "b2"
                    ? { ...s, shots: s.shots!.map((k) => ({ ...k, visual: { ...k.visual!, path: "/v/boat.png" } })) }
                    : s,
            ),
        };
        expect(mixSources(changed).map((s) => s.id)).toEqual(["pen:b1"]);
    });

    /**
     * A plain scene, then two rainy ones under the editor's cutting: sounds on the cuts, the editor's own sounds,
     * and an ambience bed from 2.2 s that runs past the end of its 12 s file.
     */
    function effects(): Project {
        const p = newProject({ now: () => 1, random: () => 0.5 });
        const scene = (i: number, durationMs: number, atmos?: string) => ({
            id: `e${i}`,
            index: i,
            narration: "",
            visualPrompt: "",
            durationMs,
            shots: [
                {
                    id: `e${i}k`,
                    footage: "ai-image" as const,
                    visualPrompt: "",
                    weight: 1,
                    transition: "whip",
                    visual: { kind: "image" as const, source: "ai", path: `/v/${i}.png` },
                    ...(atmos ? { atmos: [{ kind: atmos, strength: "heavy" }] } : {}),
                },
            ],
        });
        p.scenes = [scene(0, 3000), scene(1, 6000, "rain"), scene(2, 6000, "rain")];
        p.sfx = { enabled: true, volume: 0.5, cuts: "all", style: "auto" };
        return { ...p, editFamily: "documentary", editing: "normal" } as Project;
    }
    const SFX = "/lib/sfx/";
    const cuesOf = (sources: MixSource[]) => sources.filter((s) => s.id.startsWith("sfx:"));

    it("plays every sound-effect cue the export mixes, once the library folder is known", () => {
        const p = effects();
        const cues = cuesOf(mixSources(p, SFX));
        const exported = assembleRequest(p, { width: 640, height: 360, sources: assembleSources(p) }).sfx!;
        expect(exported.cues.length).toBeGreaterThan(1);
        expect(cues.map((c) => [c.path, c.startMs, c.lengthMs, c.sourceInMs, c.fadeInMs, c.fadeOutMs, c.loop])).toEqual(
            exported.cues.map((c) => [
                `/lib/sfx/${c.file}`,
                c.startMs,
                c.durationMs,
                c.sourceInMs,
                c.looped ? c.fadeInMs : 0,
                c.fadeOutMs,
                c.looped === true,
            ]),
        );
        cues.forEach((c, i) => expect(c.volume).toBeCloseTo(0.5 * exported.cues[i]!.gain));
        const bed = cues.find((c) => c.loop)!;
        expect(bed).toMatchObject({ path: "/lib/sfx/made-rain.wav", startMs: 2200, sourceInMs: 2200, fadeInMs: 800 });
        // Without the folder, or with sound effects off, no cue plays.
        expect(cuesOf(mixSources(p))).toEqual([]);
        expect(cuesOf(mixSources({ ...p, sfx: { ...p.sfx!, enabled: false } }, SFX))).toEqual([]);
    });

    it("plays the cues through the live mixer: at the effect volume, beds looped over the whole file", () => {
        const p = effects();
        const made = new Map<string, MixElement>();
        const mixer = new LiveMixer((path) => {
            const el: MixElement = {
                currentTime: 0,
                paused: true,
                duration: NaN,
                volume: 1,
                loop: false,
                play() {
                    this.paused = false;
                    return Promise.resolve();
                },
                pause() {
                    this.paused = true;
                },
                release() {
                    made.delete(path);
                },
            };
            made.set(path, el);
            return el;
        });
        const sources = cuesOf(mixSources(p, SFX));
        const hit = sources.find((c) => !c.loop)!;
        const bed = sources.find((c) => c.loop)!;
        mixer.frame(mixSources(p, SFX), hit.startMs + 300, true, 0.5);
        const el = made.get(hit.path)!;
        expect(el).toMatchObject({ paused: false, loop: false });
        expect(el.volume).toBeCloseTo(hit.volume * 0.5);
        expect(el.currentTime).toBeCloseTo((hit.sourceInMs + 300) / 1000);
        // 10.5 s into the bed its file (12 s, entered 2.2 s in) has wrapped to its start, as the export plays it.
        mixer.frame(mixSources(p, SFX), bed.startMs + 10_500, true, 1);
        const rain = made.get(bed.path)!;
        expect(rain).toMatchObject({ paused: false, loop: true });
        expect(rain.currentTime).toBeCloseTo(0.7);
        expect(rain.volume).toBeCloseTo(bed.volume);
        // Its fade-in at the start, its fade-out at the end.
        mixer.frame(mixSources(p, SFX), bed.startMs + 400, true, 1);
        expect(rain.volume).toBeCloseTo(bed.volume / 2);
        mixer.frame(mixSources(p, SFX), bed.startMs + bed.lengthMs - 400, true, 1);
        expect(rain.volume).toBeCloseTo(bed.volume / 2);
        mixer.stop();
        expect(made.size).toBe(0);
    });

    it("fades a cue in and out over up to its whole length, as the effect track does", () => {
        const p = effects();
        const hit = cuesOf(mixSources(p, SFX)).find((c) => !c.loop)!;
        const bed = cuesOf(mixSources(p, SFX)).find((c) => c.loop)!;
        const gainAt = (src: MixSource, atMs: number) => {
            const el = { currentTime: (src.sourceInMs + atMs) / 1000, paused: false };
            const action = mixStep(src, src.startMs + atMs, true, el, 1);
            return action.kind === "play" ? action.volume / src.volume : undefined;
        };
        // A fade-out as long as the cue falls from its first moment; a longer one is cut to the cue's length.
        const L = hit.lengthMs;
        for (const fadeOutMs of [L, 3 * L]) expect(gainAt({ ...hit, fadeOutMs }, L / 4)).toBeCloseTo(0.75, 6);
        // The ramps multiply where they meet: a bed of 1 s faded in and out over 800 ms each.
        const short = { ...bed, lengthMs: 1000, fadeInMs: 800, fadeOutMs: 800 };
        expect(gainAt(short, 400)).toBeCloseTo(0.5 * 0.75, 6);
        expect(gainAt(short, 600)).toBeCloseTo(0.75 * 0.5, 6);
    });
});
