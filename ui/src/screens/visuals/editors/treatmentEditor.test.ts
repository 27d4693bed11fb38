import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project, type Shot } from "../../../project/document";
import { treatmentKind } from "../../../plan/treatmentKinds";
import type { Treatment } from "../../../plan/treatments";
import {
    aiUnreachable,
    chooseTreatment,
    editTreatment,
    kindNotes,
    nextSuggestion,
    NOTHING_TO_SUGGEST,
    readingWarning,
    storyMarkNote,
    suggestionFields,
    treatmentOnAll,
    treatmentWarnings,
    type Suggestions,
} from "./treatmentEditor";

const clock = { now: () => 1, random: () => 0.5 };
const photo = (path: string) => ({ kind: "image", source: "ai", path });

function shot(id: string, fields: Partial<Shot> = {}): Shot {
    return { id, footage: "ai-image", visualPrompt: "a harbour", weight: 1, visual: photo(`/v/${id}.png`), ...fields };
}

function project(scenes: { narration: string; shots: Shot[] }[]): Project {
    const p = newProject(clock);
    p.sourceMode = "ai-director";
    p.scenes = scenes.map((s, i) => {
        const scene = newScene(s.narration, "prompt", i, clock);
        scene.id = `scene_${i + 1}`;
        scene.audio = { path: `/a/${i}.mp3`, durationMs: 8000 };
        scene.shots = s.shots;
        return scene;
    });
    return p;
}

const kind = (id: string) => treatmentKind(id)!;
const WORDS = "In 1969 the crew landed on the Moon, and the world watched.".split(" ");

describe("choosing a kind", () => {
    const p = project([{ narration: WORDS.join(" "), shots: [shot("a"), shot("b")] }]);
    it.each<[string, Treatment | undefined, string, Partial<Treatment> | undefined]>([
        // None takes the treatment off
        ["none clears", { kind: "headline", text: "the crew landed" }, "none", undefined],
        // a kind with a text slot picks its text from the shot's words
        ["picked headline", undefined, "headline", { kind: "headline", text: "In 1969 the crew landed on the Moon" }],
        // texts the new kind's slots take are kept
        [
            "kept text",
            { kind: "headline", text: "the crew", sub: "the world watched" },
            "boxed-words",
            {
                kind: "boxed-words",
                text: "the crew",
            },
        ],
        // a chapter is numbered by the chapters before it
        // (the first clause of at most six words)
        ["chapter number", undefined, "chapter", { kind: "chapter", kicker: "01", text: "and the world watched" }],
        // a chapter number does not become a label above
        [
            "numeral kicker dropped",
            { kind: "chapter", text: "the crew", kicker: "01" },
            "headline",
            {
                kind: "headline",
                text: "the crew",
            },
        ],
        [
            "sketch defaults",
            undefined,
            "sketch-reveal",
            {
                kind: "sketch-reveal",
                sketch: { pen: "marker", colour: "wash", draws: "tool", skin: "light" },
            },
        ],
        ["a photo kind without texts", undefined, "print", { kind: "print" }],
    ])("%s", (_name, old, id, want) => {
        const s = shot("b", { photoTreatment: old, treatmentClip: { path: "/c.webm", key: "k" } });
        const patch = chooseTreatment(p, s, id, WORDS);
        expect(patch.photoTreatment).toEqual(want);
        expect(patch).toHaveProperty("treatmentClip", undefined);
    });

    it("an edit clears the drawn clip and removes emptied texts", () => {
        const s = shot("a", { photoTreatment: { kind: "headline", text: "the crew", sub: "x" } });
        expect(editTreatment(s, { sub: "  " })).toEqual({
            photoTreatment: { kind: "headline", text: "the crew" },
            treatmentClip: undefined,
        });
        expect(editTreatment(shot("a"), { text: "x" })).toEqual({});
    });
});

describe("notes and warnings", () => {
    it("the pictures a kind takes from the shots around", () => {
        expect(kindNotes(kind("scrapbook"))).toEqual([
            "Three prints land one after another, taped down",
            "Uses up to 3 pictures from the shots around this one.",
        ]);
        expect(kindNotes(kind("print"))).toHaveLength(1);
    });

    it("texts that break the rules are said to be left off", () => {
        expect(treatmentWarnings({ kind: "headline", text: "the dog barked" }, WORDS.join(" "))).toEqual([
            "\"the dog barked\" isn't said in this scene's narration. It will be left off.",
        ]);
    });

    it.each([
        // 4 + 3 words need 800 + 300 × 7 = 2900 ms
        [
            { kind: "headline", text: "the crew landed here", sub: "the world watched" },
            2400,
            "This picture is on for 2.4 s — 7 words need about 2.9 s to read. Shorten the words, or put them on a longer shot.",
        ],
        [{ kind: "headline", text: "the crew landed here", sub: "the world watched" }, 2900, undefined],
        // 3 words need 1700 ms: a shot of 1680 ms reads as 1.7 s, no shorter than the words need.
        [{ kind: "headline", text: "the crew landed" }, 1680, undefined],
        [
            { kind: "headline", text: "the crew landed" },
            1640,
            "This picture is on for 1.6 s — 3 words need about 1.7 s to read. Shorten the words, or put them on a longer shot.",
        ],
        [{ kind: "print" }, 300, undefined],
    ])("reading time of %j in %i ms", (t, ms, warning) => {
        expect(readingWarning(t, ms)).toBe(warning);
    });

    it("a story mark's treatment says the Director placed it", () => {
        expect(storyMarkNote({ kind: "chapter", mark: "chapter" })).toBe(
            "Chapter title, placed by the Director. Edit it like any heading; Story marks above the scenes places them all again.",
        );
        expect(storyMarkNote({ kind: "chapter" })).toBeUndefined();
    });
});

describe("heading suggestions", () => {
    const narration = WORDS.join(" ");
    const empty: Suggestions = { queue: [], shown: [] };

    it("the model's choices that are said come first, then the narration's phrases, each press the next", async () => {
        const asked: (readonly string[])[] = [];
        const ask = async (shown: readonly string[]) => {
            asked.push(shown);
            return [
                { text: "the crew landed", sub: "the world watched" },
                { text: "a giant leap" }, // not said: never offered
                { text: "The crew landed" }, // the same again
            ];
        };
        const first = await nextSuggestion(kind("headline"), narration, WORDS, empty, ask);
        expect(first.choice).toEqual({ text: "the crew landed", sub: "the world watched" });
        expect(first.note).toBeUndefined();
        const texts = [first.choice!.text];
        let state = first.state;
        while (state.queue.length > 0) {
            const next = await nextSuggestion(kind("headline"), narration, WORDS, state, ask);
            texts.push(next.choice!.text);
            state = next.state;
        }
        expect(texts).not.toContain("a giant leap");
        expect(texts.length).toBeGreaterThan(1);
        expect(new Set(texts.map((t) => t.toLowerCase())).size).toBe(texts.length);
        // once every queued choice was shown the model is asked again, told what to avoid
        await nextSuggestion(kind("headline"), narration, WORDS, state, ask);
        expect(asked).toEqual([[], texts]);
    });

    it("a failed ask offers the narration's phrases and says why", async () => {
        const r = await nextSuggestion(kind("headline"), narration, WORDS, empty, async () => {
            throw new Error("no key");
        });
        expect(r.note).toBe(aiUnreachable("no key"));
        expect(r.choice?.text).toBeTruthy();
        expect(narration).toContain(r.choice!.text);
    });

    it("nothing short enough said gives the note and no choice", async () => {
        const r = await nextSuggestion(
            kind("big-stat"),
            "They sailed on.",
            ["They", "sailed", "on."],
            empty,
            async () => [],
        );
        expect(r).toEqual({ state: { queue: [], shown: [] }, note: NOTHING_TO_SUGGEST });
    });

    it("a suggestion keeps a numbered kicker", () => {
        expect(suggestionFields(kind("chapter"), { text: "the crew", kicker: "landed", sub: "the world" })).toEqual({
            text: "the crew",
            sub: "the world",
        });
    });
});

describe("on every picture", () => {
    it("stills get the kind, chapters counted in order; cards and clips are left alone", () => {
        const card = shot("c", { footage: "motion-graphic", visual: undefined, graphicText: "The Moon" });
        const video = shot("v", {
            footage: "stock-video",
            visual: { kind: "video", source: "pexels", path: "/v.mp4" },
        });
        const bare = shot("n", { visual: undefined });
        const p = project([
            { narration: narration1(), shots: [shot("a", { treatmentClip: { path: "/t.webm", key: "k" } }), card] },
            { narration: "The world watched as they walked.", shots: [video, shot("b"), bare] },
        ]);
        const scenes = treatmentOnAll(p, "chapter");
        const all = scenes.flatMap((s) => s.shots!.map((x) => ({ scene: s, shot: x })));
        expect(all.map(({ shot: x }) => [x.id, x.photoTreatment?.kind, x.photoTreatment?.kicker])).toEqual([
            ["a", "chapter", "01"],
            ["c", undefined, undefined],
            ["v", undefined, undefined],
            ["b", "chapter", "02"],
            ["n", undefined, undefined],
        ]);
        for (const { scene, shot: x } of all) {
            expect(x.treatmentClip).toBeUndefined();
            // a picked text is one the scene says
            const text = (x.photoTreatment as Treatment | undefined)?.text;
            if (text) expect(scene.narration).toContain(text);
        }
    });
});

function narration1(): string {
    return WORDS.join(" ");
}
