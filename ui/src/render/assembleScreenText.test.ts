import { describe, expect, it } from "vitest";
import { assembleRequest } from "./assemble";
import { newProject, type Project } from "../project/document";
import { wordsSig } from "../project/screenText";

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
