import { describe, expect, it } from "vitest";
import type { Project } from "../../project/document";
import { arriveSig, shotSpokenWords } from "./figureClip";

const project = (words: [string, number][], host?: { on: boolean; place?: string }, aspectRatio = "16:9") =>
    ({
        id: "p",
        aspectRatio,
        scenes: [
            {
                id: "s1",
                index: 0,
                narration: words.map((w) => w[0]).join(" "),
                visualPrompt: "",
                durationMs: 4000,
                words: words.map(([word, startMs]) => ({ word, startMs, endMs: startMs + 200 })),
                host,
                shots: [{ id: "f", footage: "figures", visualPrompt: "", weight: 1 }],
            },
        ],
    }) as unknown as Project;

describe("figures clip signature", () => {
    const base: [string, number][] = [
        ["Nine", 100],
        ["soldiers", 420],
    ];
    const shot = (p: Project) => p.scenes[0]!.shots![0]!;

    it("reads the shot's spoken words", () => {
        const p = project(base);
        expect(shotSpokenWords(p, shot(p)).map((w) => [w.word, w.startMs])).toEqual([
            ["Nine", 100],
            ["soldiers", 420],
        ]);
    });

    it.each([
        [
            "a word 30 ms later",
            project([
                ["Nine", 100],
                ["soldiers", 440],
            ]),
            false,
        ],
        [
            "a word 150 ms later",
            project([
                ["Nine", 100],
                ["soldiers", 570],
            ]),
            true,
        ],
        ["the host on the left", project(base, { on: true, place: "left" }), true],
        ["a portrait video", project(base, undefined, "9:16"), true],
    ])("changes with %s: %s", (_, changed, differs) => {
        const p = project(base);
        expect(arriveSig(changed, shot(changed), 4000) !== arriveSig(p, shot(p), 4000)).toBe(differs);
    });

    it("changes with the shot length", () => {
        const p = project(base);
        expect(arriveSig(p, shot(p), 4000)).not.toBe(arriveSig(p, shot(p), 4200));
    });
});
