import { describe, expect, it } from "vitest";
import type { WordTiming } from "../project/document";
import { captionGroups, groupAt, wordAt, type CaptionGroup } from "./captionGroups";

/** Words of 300 ms every 400 ms from 0. */
const timed = (text: string, step = 400): WordTiming[] =>
    text.split(" ").map((word, i) => ({ word, startMs: i * step, endMs: i * step + 300 }));

const sizes = (groups: CaptionGroup[]) => groups.map((g) => g.words.length);
const texts = (groups: CaptionGroup[]) => groups.map((g) => g.words.map((w) => w.word).join(" "));

describe("captionGroups", () => {
    it.each([
        ["3 words at a time over 7 words", 3, "a b c d e f g", [3, 3, 1]],
        ["sentence ends when 0", 0, "One two. Three four five! Six? seven", [2, 3, 1, 1]],
        ["one word at a time", 1, "a b c", [1, 1, 1]],
    ])("%s", (_, per, text, want) => {
        const groups = captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 10_000 }], per, () => timed(text));
        expect(sizes(groups)).toEqual(want);
    });

    it("breaks at the end of every clip, moves words to the clip and squeezes them into it", () => {
        const words = timed("a b c d e");
        const groups = captionGroups(
            [
                { sceneId: "one", startMs: 1000, lengthMs: 5000 },
                { sceneId: "two", startMs: 6000, lengthMs: 950 },
            ],
            4,
            (id) => (id === "one" ? words.slice(0, 2) : words),
        );
        expect(texts(groups)).toEqual(["a b", "a b c d", "e"]);
        expect(groups[0]!.startMs).toBe(1000);
        // The second clip's words end at 1900 ms; squeezed by half into its 950 ms.
        expect(groups[1]!.words[1]).toEqual({ word: "b", startMs: 6200, endMs: 6350 });
        expect(groups[2]!.words[0]!.endMs).toBe(6950);
    });

    it("leaves out words spoken in a blocked span and cuts words at the next one", () => {
        const groups = captionGroups(
            [{ sceneId: "s", startMs: 0, lengthMs: 10_000 }],
            3,
            () => timed("hook words here then the story goes on"),
            [
                { startMs: 0, endMs: 1100 },
                { startMs: 2200, endMs: 2500 },
            ],
        );
        // "here" starts at 800, inside the first span; "goes" at 2400, inside the second.
        expect(texts(groups)).toEqual(["then the story", "on"]);
        expect(groups[0]!.startMs).toBe(1200);
        expect(groups[0]!.words[2]!.endMs).toBe(2200);
        expect(groups[0]!.endMs).toBe(2200);
    });

    it("gives a group at least 100 ms, never into the next one, then 10 ms or nothing", () => {
        const words: WordTiming[] = [
            { word: "a", startMs: 0, endMs: 20 },
            { word: "b", startMs: 50, endMs: 60 },
            { word: "c", startMs: 1000, endMs: 1010 },
        ];
        const groups = captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 5000 }], 1, () => words);
        expect(groups.map((g) => [g.startMs, g.endMs])).toEqual([
            [0, 50],
            [50, 150],
            [1000, 1100],
        ]);

        const same = (b: number): WordTiming[] => [
            { word: "a", startMs: 500, endMs: 500 },
            { word: "b", startMs: 500, endMs: b },
        ];
        const kept = captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 5000 }], 1, () => same(900));
        expect(kept.map((g) => [g.startMs, g.endMs])).toEqual([
            [500, 510],
            [510, 900],
        ]);
        const dropped = captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 5000 }], 1, () => [
            { word: "a", startMs: 500, endMs: 500 },
            { word: "b", startMs: 500, endMs: 505 },
            { word: "c", startMs: 505, endMs: 900 },
        ]);
        expect(texts(dropped)).toEqual(["b", "c"]);
    });

    it("skips empty words", () => {
        const words = [
            ...timed("a b"),
            { word: " ", startMs: 900, endMs: 950 },
            { word: "c", startMs: 1000, endMs: 1100 },
        ];
        expect(texts(captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 5000 }], 3, () => words))).toEqual(["a b c"]);
    });
});

describe("groupAt and wordAt", () => {
    const groups = captionGroups([{ sceneId: "s", startMs: 0, lengthMs: 10_000 }], 3, () => timed("a b c d e f g"));

    it.each([
        [-1, undefined],
        [0, "a b c"],
        [1099, "a b c"],
        [1100, undefined],
        [1200, "d e f"],
        [2299, "d e f"],
        [2400, "g"],
        [2700, undefined],
    ])("group at %d", (t, want) => {
        const g = groupAt(groups, t);
        expect(g ? g.words.map((w) => w.word).join(" ") : undefined).toBe(want);
    });

    it.each([
        [0, 0],
        [399, 0],
        [400, 1],
        [1100, 2],
    ])("word at %d", (t, want) => {
        expect(wordAt(groups[0]!, t)).toBe(want);
    });

    it("a one-word group highlights no single word; a word before the group counts from its start", () => {
        expect(wordAt(groups[2]!, 2500)).toBe(-1);
        const g: CaptionGroup = {
            startMs: 100,
            endMs: 900,
            words: [
                { word: "x", startMs: 50, endMs: 300 },
                { word: "y", startMs: 400, endMs: 800 },
            ],
        };
        expect(wordAt(g, 100)).toBe(0);
    });
});
