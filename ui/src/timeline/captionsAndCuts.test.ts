import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot, type WordTiming } from "../project/document";
import { captionCues, cutList, cutTransition, placedShots } from "./captionsAndCuts";
import { assembleRequest } from "../render/assemble";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

const shot = (id: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: id,
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/p/${id}.png` },
    ...extra,
});

function scene(n: number, durationMs: number, shots: Shot[], extra: Partial<Scene> = {}): Scene {
    return { id: `scene_${n}`, index: n - 1, narration: "", visualPrompt: "", durationMs, shots, ...extra };
}

const project = (scenes: Scene[], extra: Partial<Project> = {}): Project => ({
    ...newProject(clock),
    scenes,
    ...extra,
});

// Two shots of 3000 ms each; "seven" starts in shot 1 and ends after its cut; word 8 is blank.
const WORDS: WordTiming[] = [
    ["One", 0, 300],
    ["two.", 400, 700],
    ["Three", 800, 1100],
    ["four", 1200, 1500],
    ["five!", 1600, 1900],
    ["Six", 2000, 2400],
    ["seven", 2800, 3200],
    ["eight.", 3100, 3400],
    [" ", 3500, 3600],
    ["nine?", 3700, 3900],
].map(([word, startMs, endMs]) => ({ word: word as string, startMs: startMs as number, endMs: endMs as number }));

function spoken(wordsPerCaption: number, hook = false): Project {
    const first = shot("a", hook ? { hook: { punch: "Look!" } } : {});
    return project([scene(1, 6000, [first, shot("b")], { words: WORDS })], {
        caption: { ...newProject(clock).caption, wordsPerCaption },
    });
}

describe("caption cues", () => {
    it.each([
        {
            name: "0 words per caption: after . ! ? and at the shot's end",
            p: spoken(0),
            cues: [
                ["scene_1:0", "One two.", 0, 700],
                ["scene_1:2", "Three four five!", 800, 1900],
                ["scene_1:5", "Six seven", 2000, 3000],
                ["scene_1:7", "eight.", 3100, 3400],
                ["scene_1:9", "nine?", 3700, 3900],
            ],
        },
        {
            name: "2 words per caption, blank words skipped",
            p: spoken(2),
            cues: [
                ["scene_1:0", "One two.", 0, 700],
                ["scene_1:2", "Three four", 800, 1500],
                ["scene_1:4", "five! Six", 1600, 2400],
                ["scene_1:6", "seven", 2800, 3000],
                ["scene_1:7", "eight. nine?", 3100, 3900],
            ],
        },
        {
            name: "after the opening hook's lead-in",
            p: spoken(0, true),
            cues: [
                ["scene_1:0", "One two.", 4000, 4700],
                ["scene_1:2", "Three four five!", 4800, 5900],
                ["scene_1:5", "Six seven", 6000, 7000],
                ["scene_1:7", "eight.", 7100, 7400],
                ["scene_1:9", "nine?", 7700, 7900],
            ],
        },
    ])("$name", ({ p, cues }) => {
        expect(captionCues(p).map((c) => [c.key, c.text, c.startMs, c.endMs])).toEqual(cues);
    });
});

describe("cut list", () => {
    it("has every shot start but the first, and one cut for a board scene", () => {
        const p = project([
            scene(1, 6000, [shot("a"), shot("b")]),
            scene(2, 6000, [shot("c"), shot("d"), shot("e")], { board: { on: true } }),
            scene(3, 3000, [shot("f", { transition: "dissolve" })]),
        ]);
        const cuts = cutList(p);
        expect(cuts.map((c) => [c.key, c.cutMs, c.sceneChange, c.kind, c.transitionMs, c.auto])).toEqual([
            ["b", 3000, false, "fade", 350, true],
            ["c", 6000, true, "fade", 350, true],
            ["f", 12000, true, "dissolve", 600, false],
        ]);
    });

    it("gives the same transitions as the render request of the same video", () => {
        const p = project([
            scene(1, 6000, [shot("a"), shot("b", { transition: "whip" })]),
            scene(2, 900, [shot("c")]),
            scene(3, 200, [shot("d", { transition: "dissolve" })]),
            scene(4, 3000, [shot("e", { transition: "slide" })]),
        ]);
        const rendered = assembleRequest(p, { width: 1920, height: 1080 }).scenes.slice(1);
        expect(cutList(p).map((c) => [c.kind, c.transitionMs])).toEqual(
            rendered.map((r) => [r.transition!.kind, r.transition!.durationMs]),
        );
    });

    it.each([
        { tr: undefined, prev: 3000, next: 900, on: true, want: ["fade", 300] },
        { tr: "slide", prev: 3000, next: 3000, on: true, want: ["slide", 350] },
        { tr: "rise", prev: 3000, next: 2, on: true, want: ["none", 0] },
        { tr: "dissolve", prev: 5000, next: 3000, on: true, want: ["dissolve", 600] },
        { tr: "dissolve", prev: 200, next: 3000, on: true, want: ["dissolve", 200] },
        { tr: "dissolve", prev: 5000, next: 200, on: true, want: ["none", 0] },
        { tr: "whip", prev: 3000, next: 3000, on: true, want: ["whip", 280] },
        { tr: "scribble", prev: 1000, next: 3000, on: true, want: ["scribble", 800] },
        { tr: "scribble", prev: 5000, next: 1200, on: true, want: ["none", 0] },
        { tr: "none", prev: 3000, next: 3000, on: true, want: ["none", 0] },
        { tr: "dissolve", prev: 5000, next: 3000, on: false, want: ["none", 0] },
    ])("$tr between $prev and $next ms (transitions on: $on)", ({ tr, prev, next, on, want }) => {
        const director = { ...newProject(clock).director, transitionsEnabled: on };
        const { kind, transitionMs } = cutTransition({ director }, { transition: tr }, prev, next);
        expect([kind, transitionMs]).toEqual(want);
    });

    it("places shots after the hook's lead-in", () => {
        const p = project([scene(1, 6000, [shot("a", { hook: { punch: "Look!" } }), shot("b")])]);
        expect(placedShots(p).map((s) => [s.shot.id, s.startMs, s.durationMs])).toEqual([
            ["a", 4000, 3000],
            ["b", 7000, 3000],
        ]);
    });
});
