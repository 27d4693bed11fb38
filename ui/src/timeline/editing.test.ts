import { describe, expect, it } from "vitest";
import { newClip, newProject, type Clip, type Track } from "../project/document";
import { createAppStore } from "../store/appStore";
import { projectTimeline } from "../project/timing";
import {
    dropTrack,
    movedClipStart,
    movedCutWord,
    neighbourKey,
    sceneAtTime,
    shotFirstWords,
    trimLeft,
    trimRight,
    trimmedSceneMs,
    typedSceneMs,
} from "./editing";
import { systemClock } from "../store/clock";

const clip = (id: string, startMs: number, durationMs: number, extra: Partial<Clip> = {}): Clip => ({
    ...newClip({ kind: "image", path: `/m/${id}.png`, startMs, durationMs }, systemClock),
    id,
    ...extra,
});

const track = (id: string, clips: Clip[], extra: Partial<Track> = {}): Track => ({
    id,
    kind: "overlay",
    name: id,
    muted: false,
    locked: false,
    clips,
    ...extra,
});

describe("moving a clip", () => {
    // A: 0–2000, B: 5000–7000; C (1000 ms) is dragged.
    const layer = track("t", [clip("A", 0, 2000), clip("B", 5000, 2000), clip("C", 9000, 1000)]);
    const c = layer.clips[2]!;
    it.each([
        { name: "onto B, nearer its start: into the gap before", pointer: 5400, grab: 0, want: 4000 },
        { name: "onto B, equally far: the first gap", pointer: 5500, grab: 0, want: 4000 },
        { name: "onto B, nearer its end: after it", pointer: 6100, grab: 0, want: 7000 },
        { name: "onto A: the gap after it", pointer: 1000, grab: 0, want: 2000 },
        { name: "held by its middle, before 0", pointer: 300, grab: 500, want: 2000 },
        { name: "into free space", pointer: 8000, grab: 0, want: 8000 },
        { name: "past a day: a day", pointer: 1e308, grab: 0, want: 86_400_000 },
        { name: "far before 0", pointer: -1e308, grab: 0, want: 2000 },
        { name: "to no number: where it was", pointer: NaN, grab: 0, want: 9000 },
        { name: "grabbed at no number: where it was", pointer: 8000, grab: NaN, want: 9000 },
    ])("$name", ({ pointer, grab, want }) => {
        expect(movedClipStart(layer, c, pointer, grab)).toBe(want);
    });

    it("stays where it is when the nearest gap starts after a day, the latest a clip is read to start", () => {
        const full = track("full", [clip("D", 0, 86_400_000), clip("E", 86_400_000, 5000), c]);
        expect(movedClipStart(full, c, 86_400_000, 0)).toBe(9000);
    });

    it("goes to the unlocked layer of its kind under the pointer, else stays", () => {
        const here = track("here", []);
        const tracks = [
            here,
            track("locked", [], { locked: true }),
            track("audio", [], { kind: "audio" }),
            track("free", []),
        ];
        expect(["locked", "audio", "free", undefined].map((id) => dropTrack(tracks, id, here).id)).toEqual([
            "here",
            "here",
            "free",
            "here",
        ]);
    });

    it("lands in the gap when the store commits it, and keeps the layer in order", () => {
        const store = createAppStore({ invoke: async () => undefined as never, inWindow: () => false });
        store.setState({ project: { ...newProject(systemClock), tracks: [layer] } });
        const target = store.getState().project!.tracks[0]!;
        const start = movedClipStart(target, c, 5400, 0);
        store.getState().updateClip("t", "C", { startMs: start });
        const spans = store.getState().project!.tracks[0]!.clips.map((x) => [x.id, x.startMs, x.durationMs]);
        expect(spans).toEqual([
            ["A", 0, 2000],
            ["C", 4000, 1000],
            ["B", 5000, 2000],
        ]);
        store.stopAutosave();
    });
});

describe("trimming", () => {
    it.each([
        {
            name: "left edge pulled past the file's start",
            c: { startMs: 3000, durationMs: 2000, sourceInMs: 500 },
            move: -2000,
            want: { startMs: 2500, durationMs: 2500, sourceInMs: 0 },
        },
        {
            name: "left edge pushed in",
            c: { startMs: 3000, durationMs: 2000, sourceInMs: 500 },
            move: 700,
            want: { startMs: 3700, durationMs: 1300, sourceInMs: 1200 },
        },
        {
            name: "left edge stops 200 ms before the end",
            c: { startMs: 0, durationMs: 2000, sourceInMs: 0 },
            move: 5000,
            want: { startMs: 1800, durationMs: 200, sourceInMs: 1800 },
        },
        {
            name: "left edge of a clip from the file's start",
            c: { startMs: 1000, durationMs: 2000, sourceInMs: 0 },
            move: -400,
            want: { startMs: 1000, durationMs: 2000, sourceInMs: 0 },
        },
        {
            name: "left edge stops at a day's length",
            c: { startMs: 90_000_000, durationMs: 86_000_000, sourceInMs: 5_000_000 },
            move: -1_000_000,
            want: { startMs: 89_600_000, durationMs: 86_400_000, sourceInMs: 4_600_000 },
        },
    ])("$name", ({ c, move, want }) => {
        expect(trimLeft(c, move)).toEqual(want);
    });

    it("keeps a right trim at 200 ms or more and a day or less", () => {
        expect([
            trimRight({ durationMs: 2000 }, 500),
            trimRight({ durationMs: 2000 }, -5000),
            trimRight({ durationMs: 86_000_000 }, 1_000_000),
        ]).toEqual([{ durationMs: 2500 }, { durationMs: 200 }, { durationMs: 86_400_000 }]);
    });

    it.each([
        { name: "never shorter than its narration", audio: 5000, start: 6000, move: -3000, want: 5000 },
        { name: "held longer", audio: 5000, start: 6000, move: 1234.4, want: 7234 },
        { name: "no narration: 300 ms at least", audio: undefined, start: 3000, move: -9000, want: 300 },
        { name: "never longer than a day", audio: 5000, start: 86_000_000, move: 1_000_000, want: 86_400_000 },
        { name: "a move of no number: the shortest", audio: 5000, start: 6000, move: NaN, want: 5000 },
    ])("scene trim: $name", ({ audio, start, move, want }) => {
        const scene = audio === undefined ? {} : { audio: { path: "/a.mp3", durationMs: audio } };
        expect(trimmedSceneMs(scene, start, move)).toBe(want);
    });

    // The side panel's length box, in seconds, of a scene with 5 s of narration and of one without: what it stores
    // lies within what opening keeps (300 ms to a day, never under the narration); a box holding no number changes
    // nothing.
    it.each<[string, number | undefined, number | undefined]>([
        ["12.5", 12_500, 12_500],
        ["3", 5000, 3000],
        ["", 5000, 300],
        ["86400", 86_400_000, 86_400_000],
        ["1e308", 86_400_000, 86_400_000],
        ["-1e308", 5000, 300],
        [String(2 ** 53), 86_400_000, 86_400_000],
        ["1e-300", 5000, 300],
        ["Infinity", undefined, undefined],
        ["-Infinity", undefined, undefined],
        ["NaN", undefined, undefined],
        ["ten", undefined, undefined],
    ])("scene length typed as %j stores %s (%s without narration)", (typed, narrated, silent) => {
        expect(typedSceneMs({ audio: { path: "/a.mp3", durationMs: 5000 } }, typed)).toBe(narrated);
        expect(typedSceneMs({}, typed)).toBe(silent);
    });
});

describe("cuts and scenes", () => {
    it.each([
        { name: "a word earlier", first: [0, 5, 9], shot: 1, step: -1, want: 4 },
        { name: "a word later", first: [0, 5, 9], shot: 1, step: 1, want: 6 },
        { name: "never onto the previous shot's first word", first: [0, 1, 9], shot: 1, step: -1, want: undefined },
        { name: "never onto the next shot's first word", first: [0, 5, 6], shot: 1, step: 1, want: undefined },
        { name: "never past the scene's last word", first: [0, 5, 9], shot: 2, step: 1, want: undefined },
        { name: "the scene's own start does not move", first: [0, 5], shot: 0, step: 1, want: undefined },
    ] as const)("$name", ({ first, shot, step, want }) => {
        expect(movedCutWord(first, shot, step, 10)).toBe(want);
    });

    it("reads a shot's first word from its anchor, else from its start", () => {
        const starts = [0, 400, 800, 1200, 1600];
        expect(shotFirstWords([{ offsetMs: 0 }, { fromWord: 2, offsetMs: 700 }, { offsetMs: 1100 }], starts)).toEqual([
            0, 2, 3,
        ]);
    });

    it("finds the scene under a time", () => {
        const scenes = [3000, 2000].map((d, i) => ({
            id: `s${i}`,
            index: i,
            narration: "",
            visualPrompt: "",
            durationMs: d,
        }));
        const tl = projectTimeline(scenes, 4000);
        expect([0, 6999, 7000, 99999].map((ms) => sceneAtTime(tl, ms))).toEqual([0, 0, 1, 1]);
    });

    it("steps to the neighbouring cut or caption", () => {
        const list = [{ key: "a" }, { key: "b" }, { key: "c" }];
        expect([neighbourKey(list, "b", -1)?.key, neighbourKey(list, "b", 1)?.key, neighbourKey(list, "c", 1)]).toEqual(
            ["a", "c", undefined],
        );
    });
});
