import { describe, expect, it } from "vitest";
import { assembleRequest, assembleSources } from "./assemble";
import { CLIP_KINDS, clipKind, listDrawnClipJobs } from "../draw/clips/clipKinds";
import { withRecordWrite } from "../draw/testing/drawnRecords";
import { newProject, type Project } from "../project/document";
import { screenProject, wordsSig } from "../project/screenText";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };
const SIZE = { width: 1920, height: 1080 };
const spoken = [
    { word: "नमस्ते", startMs: 0, endMs: 400 },
    { word: "दुनिया", startMs: 500, endMs: 900 },
];

function project(madeFor: string, sig = wordsSig(spoken)): Project {
    return {
        ...newProject(clock),
        title: "T",
        scenes: [
            {
                id: "scene_1",
                index: 0,
                narration: "नमस्ते दुनिया",
                visualPrompt: "",
                durationMs: 2000,
                words: spoken,
                shots: [
                    {
                        id: "s1",
                        footage: "ai-image",
                        visualPrompt: "",
                        weight: 1,
                        visual: { kind: "image", source: "ai", path: "/p/s1.png" },
                    },
                ],
            },
        ],
        tracks: [
            {
                id: "t",
                kind: "overlay",
                name: "Overlay 1",
                muted: false,
                locked: false,
                clips: [
                    {
                        id: "c",
                        kind: "text",
                        text: "नमस्ते",
                        label: "Text",
                        startMs: 0,
                        durationMs: 1000,
                        sourceInMs: 0,
                        volume: 1,
                        fadeMs: 0,
                        x: 0.5,
                        y: 0.5,
                        scale: 1,
                        opacity: 1,
                    },
                ],
            },
        ],
        screenText: {
            mode: "roman",
            madeFor,
            strings: { नमस्ते: "Namaste" },
            captions: {
                scene_1: {
                    sig,
                    words: [
                        { word: "Namaste", startMs: 0, endMs: 400 },
                        { word: "duniya", startMs: 500, endMs: 900 },
                    ],
                },
            },
        },
    };
}

describe("the render request shows the converted words", () => {
    it.each([
        ["current conversion", "roman", undefined, ["Namaste", "duniya"], "Namaste"],
        ["made for another conversion", "translate:German", undefined, ["नमस्ते", "दुनिया"], "नमस्ते"],
        ["captions made from other words", "roman", "2:abc", ["नमस्ते", "दुनिया"], "Namaste"],
    ])("%s", (_, madeFor, sig, captions, layer) => {
        const r = assembleRequest(project(madeFor, sig), SIZE);
        expect(r.scenes[0]!.words.map((w) => w.word)).toEqual(captions);
        expect(r.graphics[0]!.text).toBe(layer);
    });
});

describe("drawn clips of converted words", () => {
    // A card whose words show converted: the clip is drawn from the words as shown, so the request must judge it
    // current by those words too, or the video would leave the drawn card out.
    const card = (madeFor: string): Project => {
        const p = project(madeFor);
        const shot = { ...p.scenes[0]!.shots![0]!, footage: "motion-graphic" as const, graphicText: "नमस्ते" };
        return { ...p, scenes: [{ ...p.scenes[0]!, shots: [shot] }] };
    };
    /** Records every clip as the drawing does: keyed by the inputs of the project as shown on screen. */
    const drawnAsShown = (p: Project): Project => {
        const shown = screenProject(p);
        let out = p;
        for (const job of listDrawnClipJobs(shown)) {
            const row = clipKind(job.kind, CLIP_KINDS)!;
            out = withRecordWrite(
                out,
                row.write(job.scene, job.shot, { path: "/clips/card.mp4", key: row.key(row.inputs(shown, job)) }),
            );
        }
        return out;
    };

    it.each([["roman"], ["translate:German"]])("a card drawn as shown is current (%s)", (madeFor) => {
        const p = drawnAsShown(card(madeFor));
        const sources = assembleSources(p);
        expect(listDrawnClipJobs(screenProject(p)).every((j) => j.drawn)).toBe(true);
        expect(JSON.stringify(assembleRequest(p, { ...SIZE, sources }))).toContain("/clips/card.mp4");
    });
});
