import { describe, expect, it } from "vitest";
import type { Scene, Shot } from "../../project/document";
import { listEntryCards, listEntryPictures, namesEntry } from "./listEntries";

const entry = { rank: 4, title: "The Leaning Tower", header: "Number four, the leaning tower", scene: 1 };

describe("cards that name a list entry", () => {
    it.each([
        ["#4 The Leaning Tower", true],
        ["Number 4", true],
        ["No. 4: Leaning Tower", true],
        ["4", true],
        ["#3 The Leaning Tower", false],
        ["Leaning Tower", true],
        ["Tower", false],
        ["The tower of Pisa leans", false],
    ])("%s", (text, names) => expect(namesEntry(text, entry)).toBe(names));
});

function scene(index: number, narration: string, shots: Partial<Shot>[]): Scene {
    return {
        id: `s${index}`,
        index,
        narration,
        visualPrompt: "",
        shots: shots.map((s, k) => ({ id: `k${k}`, footage: "ai-image", visualPrompt: "p", weight: 1, ...s })),
    };
}

describe("list entries", () => {
    it("turns an announcing card into a picture of the entry", () => {
        const scenes = [
            scene(0, "Intro.", [{ footage: "motion-graphic", graphicText: "Number 4" }]),
            scene(1, "Number four, the leaning tower.", [
                {
                    footage: "motion-graphic",
                    graphicText: "Number 4",
                    graphicTemplate: "rank",
                    cardClip: { path: "c", key: "k" },
                },
                { footage: "motion-graphic", graphicText: "Built in 1173" },
            ]),
        ];
        const r = listEntryPictures(["stock-image", "motion-graphic"], scenes, [entry]);
        expect(r.changed).toBe(1);
        expect(r.scenes[0]).toBe(scenes[0]);
        expect(r.scenes[1]!.shots![0]).toEqual({
            id: "k0",
            footage: "stock-image",
            visualPrompt: "The Leaning Tower",
            weight: 1,
        });
        expect(r.scenes[1]!.shots![1]!.footage).toBe("motion-graphic");
    });

    it("adds a rank card where the entry's header is said, unless a picture is already there", () => {
        const s = scene(1, "Next up. Number four, the leaning tower of Pisa.", [{ fromWord: 0 }, { fromWord: 2 }]);
        const r = listEntryCards([s], [entry]);
        expect(r.changed).toBe(1);
        expect(r.scenes[0]!.shots![1]).toMatchObject({
            footage: "motion-graphic",
            graphicTemplate: "rank",
            graphicText: "#4 The Leaning Tower",
            graphicEmphasis: "#4",
        });
        const filled = scene(1, s.narration, [
            { fromWord: 0 },
            { fromWord: 2, visual: { kind: "image", source: "ai", path: "x" } },
        ]);
        expect(listEntryCards([filled], [entry]).changed).toBe(0);
    });
});
