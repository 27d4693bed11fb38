import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot, type WordTiming } from "../project/document";
import type { EditMemoryEntry } from "../render/editMemory";
import { hopEnergies } from "../timeline/beat.fixture";
import { musicBeatsOf } from "../timeline/musicBeat";
import { chooseFamily, clearCutShift, planEditorCuts, setShotTransition, type EditedProject } from "./editorCuts";

const clock = { now: () => 1_700_000_000_000, random: () => 0.25 };

/** Words every `step` ms (300 ms long), or at the given starts. */
function timings(text: string, starts?: number[], step = 400): WordTiming[] {
    return text.split(" ").map((word, i) => {
        const s = starts?.[i] ?? i * step;
        return { word, startMs: s, endMs: s + 300 };
    });
}

let counter = 0;
function shot(fromWord: number, extra: Partial<Shot> = {}): Shot {
    counter++;
    return { id: `sh${counter}`, footage: "ai-image", visualPrompt: "p", weight: 1, fromWord, ...extra };
}

function scene(
    id: string,
    text: string,
    anchors: number[] = [0],
    starts?: number[],
    shotExtra: Partial<Shot>[] = [],
): Scene {
    const words = timings(text, starts);
    const last = words[words.length - 1]!;
    return {
        id,
        index: 0,
        narration: text,
        visualPrompt: "",
        words,
        durationMs: last.endMs + 200,
        shots: anchors.map((a, i) => shot(a, shotExtra[i])),
    };
}

function project(scenes: Scene[], extra: Partial<EditedProject> = {}): EditedProject {
    return { ...newProject(clock), id: "proj_test", scenes: scenes.map((s, i) => ({ ...s, index: i })), ...extra };
}

const FILL = "and the long road went on past the fields and the farms for miles";

const shotsOf = (p: Project | undefined) => p!.scenes.flatMap((s) => s.shots ?? []);

describe("planEditorCuts: transitions", () => {
    it("with the clean style, a change of place stays a hard cut and a jump in time dissolves; the first shot never gets one", () => {
        const p = project(
            [
                scene("a", `Years later ${FILL}`),
                scene("b", `Thousands of miles away ${FILL}`),
                scene("c", `Ten years later ${FILL}`),
            ],
            { editStyle: "clean" },
        );
        p.scenes[0]!.shots![0]!.transition = "dissolve";
        p.scenes[0]!.shots![0]!.transitionBy = "editor";
        const r = planEditorCuts(p);
        const [first, second, third] = shotsOf(r.project);
        expect(first!.transition).toBeUndefined();
        expect(second).toMatchObject({
            transition: "none",
            transitionBy: "editor",
            cutWhy: "Hard cut: a change of scene",
        });
        expect(third).toMatchObject({
            transition: "dissolve",
            transitionBy: "editor",
            cutWhy: "Dissolve: a jump in time (“Ten years later”)",
        });
        expect(r).toMatchObject({ transitions: 1, kept: 0, family: "clean" });
        expect((r.project as EditedProject).editFamily).toBe("clean");
        // The input is left as it was.
        expect(p.scenes[1]!.shots![0]!.transition).toBeUndefined();
    });

    it("keeps a user's transition, picks kinds by family and leaves charts and cards to their own motion", () => {
        const p = project(
            [
                scene("a", `It began ${FILL}`),
                scene("b", `Suddenly the gates burst open ${FILL}`),
                scene("c", `The hackers broke in ${FILL}`, [0], undefined, [{ footage: "chart" }]),
                scene("d", `Meanwhile ${FILL}`, [0], undefined, [{ transition: "zoom", transitionBy: "user" }]),
            ],
            { editStyle: "documentary" },
        );
        const r = planEditorCuts(p);
        const [, b, c, d] = shotsOf(r.project);
        expect(b!.transition).toMatch(/^whip/);
        expect(b!.cutWhy).toMatch(/^Whip pan.*: action \(“Suddenly”\)$/);
        expect(c).toMatchObject({ transition: "none", cutWhy: "Hard cut: a chart, map or card brings its own motion" });
        expect(d).toMatchObject({ transition: "zoom", transitionBy: "user" });
        expect(d!.cutWhy).toBeUndefined();
        expect(r.kept).toBe(1);
    });

    it("editing off removes the editor's transitions and shifts and keeps the user's", () => {
        const p = project([scene("a", `One ${FILL}`), scene("b", `Two ${FILL}`, [0, 5])], {
            editing: "off",
            editFamily: "clean",
        });
        Object.assign(p.scenes[1]!.shots![0]!, { transition: "dissolve", transitionBy: "editor", cutWhy: "x" });
        Object.assign(p.scenes[1]!.shots![1]!, {
            transition: "slice",
            transitionBy: "user",
            cutShift: { ms: -300, why: "l" },
        });
        const r = planEditorCuts(p);
        const [, b1, b2] = shotsOf(r.project);
        expect(b1!.transition).toBeUndefined();
        expect(b1!.transitionBy).toBeUndefined();
        expect(b1!.cutWhy).toBeUndefined();
        expect(b2).toMatchObject({ transition: "slice", transitionBy: "user" });
        expect(b2!.cutShift).toBeUndefined();
        expect((r.project as EditedProject).editFamily).toBeUndefined();
        expect(r).toMatchObject({ transitions: 0, jl: 0, beat: 0, vary: 0, kept: 0 });
        expect(planEditorCuts(undefined)).toEqual({ transitions: 0, jl: 0, beat: 0, vary: 0, kept: 0 });
    });
});

describe("planEditorCuts: moved cuts", () => {
    const TEXT = "the river ran past the mill. the old road went on past the fields and farms for miles and miles";
    // The second shot starts at word 6 ("the", after "mill."): base 6 × 400 − 150 = 2250.
    it.each([
        ["an L cut onto the last word before", undefined, 0, { ms: -290, why: "l" }],
        [
            "a J cut when the word before is far",
            [0, 400, 800, 1200, 1600, 1700, 2900],
            0,
            { ms: 2900 + 400 - 60 - 2750, why: "j" },
        ],
        ["nothing when the first word is long", [0, 400, 800, 1200, 1600, 1700, 2900], 1, undefined],
    ])("%s", (_, early, longFirst, want) => {
        let text = TEXT;
        if (longFirst) text = text.replace("mill. the old", "mill. extraordinary old");
        const n = text.split(" ").length;
        const starts = early
            ? [...early, ...Array.from({ length: n - early.length }, (_, i) => 3300 + i * 400)]
            : undefined;
        const p = project([scene("a", text, [0, 6], starts)], { editing: "more" });
        const r = planEditorCuts(p);
        const moved = shotsOf(r.project)[1]!;
        expect(moved.cutShift).toEqual(want);
        if (want) expect(moved.cutWhy).toContain(want.why === "l" ? " · L cut:" : " · J cut:");
        expect(r.jl).toBe(want ? 1 : 0);
    });

    it("no L or J cut when a shot would keep under 1500 ms, nor on the first break at the normal level", () => {
        const short = project([scene("a", "one two three. four five six seven eight nine ten", [0, 3])], {
            editing: "more",
        });
        expect(shotsOf(planEditorCuts(short).project)[1]!.cutShift).toBeUndefined();
        const normal = project([scene("a", TEXT, [0, 6])]);
        expect(shotsOf(planEditorCuts(normal).project)[1]!.cutShift).toBeUndefined();
    });

    it("moves one cut of an even run of cuts to vary the rhythm", () => {
        const text = Array.from({ length: 30 }, (_, i) => `word${i}`).join(" ");
        const r = planEditorCuts(project([scene("a", text, [0, 6, 12, 18, 24])]));
        const moved = shotsOf(r.project).filter((s) => s.cutShift);
        expect(moved).toHaveLength(1);
        expect(moved[0]!.cutShift).toEqual({ ms: -290, why: "vary" });
        expect(moved[0]!.cutWhy).toBe("Hard cut: the line carries on · moved to vary the rhythm");
        expect(r).toMatchObject({ vary: 1, jl: 0 });
    });

    const beatProject = (beat: number, confidence = 0.9) =>
        project([scene("a", TEXT.replace("mill.", "mill"), [0, 6])], {
            music: { enabled: true, path: "/m.mp3", name: "m", volume: 1, duck: 0 },
            musicBeats: { key: "/m.mp3", bpm: 120, confidence, beats: [beat], durationMs: 60_000 },
        });
    it.each([
        ["a beat 100 ms later, at a word start", 2350, 0.9, { ms: 100, why: "beat" }],
        ["a beat 10 ms away", 2260, 0.9, undefined],
        ["a beat 200 ms away", 2450, 0.9, undefined],
        ["a beat inside a spoken word", 2190, 0.9, undefined],
        ["a confidence of 0.34", 2350, 0.34, undefined],
    ])("%s", (_, beat, confidence, want) => {
        const r = planEditorCuts(beatProject(beat, confidence));
        const moved = shotsOf(r.project)[1]!;
        expect(moved.cutShift).toEqual(want);
        expect(r.beat).toBe(want ? 1 : 0);
        if (want) expect(moved.cutWhy).toBe("Hard cut: the line carries on · on the music's beat");
    });

    it("music that is only noise moves no cut", () => {
        let seed = 5;
        const noise = Float32Array.from({ length: 22050 * 20 }, () => {
            seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
            return seed / 4294967296 - 0.5;
        });
        const p = beatProject(2350);
        p.musicBeats = musicBeatsOf("/m.mp3", hopEnergies(noise, 22050));
        expect(p.musicBeats.confidence).toBeLessThan(0.35);
        expect(planEditorCuts(p).beat).toBe(0);
    });

    it("ignores beats of another music file", () => {
        const p = beatProject(2350);
        p.musicBeats!.key = "/other.mp3";
        expect(planEditorCuts(p).beat).toBe(0);
    });
});

describe("chooseFamily", () => {
    const entry = (family: string): EditMemoryEntry => ({
        projectId: "x",
        at: 0,
        family,
        transitions: {},
        marks: "normal",
        style: "",
    });
    const base = () => project([]);
    it.each([
        ["nothing remembered", {}, [], "documentary"],
        ["the last video was documentary", {}, ["documentary"], "energetic"],
        ["energetic twice in the last three", {}, ["documentary", "energetic", "energetic"], "clean"],
        ["punchy pacing", { director: { ...base().director, pacing: "punchy" } }, [], "energetic"],
        [
            "calm pacing after a documentary",
            { director: { ...base().director, pacing: "calm" } },
            ["documentary"],
            "clean",
        ],
        ["a drawn style", { imageStyle: "sketch" }, [], "drawn"],
        [
            "a custom pencil style",
            { imageStyle: "c1", customStyle: { id: "c1", label: "Mine", prompt: "soft pencil lines" } },
            [],
            "drawn",
        ],
        ["the style chosen", { editStyle: "clean" }, ["clean"], "clean"],
        ["the family used before", { editFamily: "energetic" }, ["energetic"], "energetic"],
    ])("%s", (_, fields, memory, want) => {
        expect(chooseFamily({ ...base(), ...fields } as EditedProject, memory.map(entry))).toBe(want);
    });
});

describe("a user's cut choices", () => {
    it("sets or clears a transition as the user's own, and clears a shift", () => {
        const calls: unknown[] = [];
        const store = { updateShot: (...args: unknown[]) => calls.push(args) };
        setShotTransition(store, "s", "h", "dissolve");
        setShotTransition(store, "s", "h", undefined);
        clearCutShift(store, "s", "h");
        expect(calls).toEqual([
            ["s", "h", { transition: "dissolve", transitionBy: "user", cutWhy: undefined }],
            ["s", "h", { transition: undefined, transitionBy: undefined, cutWhy: undefined }],
            ["s", "h", { cutShift: undefined }],
        ]);
    });
});
