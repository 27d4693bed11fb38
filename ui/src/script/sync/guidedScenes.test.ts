import { describe, expect, it } from "vitest";
import { timed } from "../timedWords.fixture";
import { guideLimit, guideLine, guideSplitAt, guidedScenes, guideWords, joinGuide, splitGuide } from "./guidedScenes";

const seeded = () => {
    let x = 1;
    return () => (x = (x * 48271) % 2147483647) / 2147483647;
};
const times = (scenes: { startMs: number; endMs: number }[]) => scenes.map((s) => [s.startMs, s.endMs]);

// Three sentences of ten words, one word every 400 ms, a 1 s breath between sentences.
const TEN = (tag: string) => Array.from({ length: 10 }, (_, i) => `${tag}${i}`).join(" ") + ".";
const TRANSCRIPT = [TEN("A"), TEN("B"), TEN("C")].join(" ");
const WORDS = [
    ...timed(TEN("A"), 400, 300, 0),
    ...timed(TEN("B"), 400, 300, 5000),
    ...timed(TEN("C"), 400, 300, 10000),
];
const LENGTH = 14500;

describe("guided scenes", () => {
    it("one scene per sentence when asked for three: ends halfway through the breaths, first at 0, last at the end", () => {
        const scenes = guidedScenes(TRANSCRIPT, WORDS, LENGTH, 3, seeded());
        expect(times(scenes)).toEqual([
            [0, 4450],
            [4450, 9450],
            [9450, 14500],
        ]);
        expect(scenes[1]!.text).toBe(TEN("B"));
        expect(scenes.every((s) => s.id.startsWith("gs_"))).toBe(true);
    });

    it("splits the longest sentence at the gap nearest its middle, a clause mark counting closer", () => {
        // Nine words over 3.5 s: the gaps after A3 and A4 are both 200 ms from the middle.
        const nine = "A0 A1 A2 A3 A4 A5 A6 A7 A8.";
        const plain = guidedScenes(nine, timed(nine, 400, 300), 4000, 2, seeded());
        expect(times(plain)).toEqual([
            [0, 1550],
            [1550, 4000],
        ]);
        const withComma = nine.replace("A4", "A4,");
        const comma = guidedScenes(withComma, timed(withComma, 400, 300), 4000, 2, seeded());
        expect(comma.map((s) => s.text)).toEqual(["A0 A1 A2 A3 A4,", "A5 A6 A7 A8."]);
    });

    it.each([
        ["one per 1.5 s", 6000, 100, 4],
        ["one per word", 60000, 3, 3],
        ["at least one", 1000, 0, 1],
    ])("the count is limited: %s", (_, length, words, limit) => {
        expect(guideLimit(length, words)).toBe(limit);
    });

    it("never asks for more scenes than the limit, and stops when nothing more can be split", () => {
        expect(guidedScenes(TRANSCRIPT, WORDS, LENGTH, 50, seeded()).length).toBeLessThanOrEqual(9);
        // A 2.8 s sentence cannot be split 1.5 s from both ends.
        const short = "one two three four five six seven.";
        expect(guidedScenes(short, timed(short, 400, 300), 2800, 2, seeded())).toHaveLength(1);
    });

    it("split and join by hand give back the scenes", () => {
        const words = guideWords(TRANSCRIPT, WORDS, LENGTH);
        const scenes = guidedScenes(TRANSCRIPT, WORDS, LENGTH, 3, seeded());
        const split = splitGuide(scenes, 0, words, seeded());
        expect(times(split)).toEqual([
            [0, 2350],
            [2350, 4450],
            [4450, 9450],
            [9450, 14500],
        ]);
        expect(split[1]!.text).toBe("A6 A7 A8 A9.");
        const joined = joinGuide(split, 0);
        expect(joined.map((s) => [s.startMs, s.endMs, s.text])).toEqual(
            scenes.map((s) => [s.startMs, s.endMs, s.text]),
        );
        expect(guideSplitAt(words, { id: "x", startMs: 0, endMs: 2900, text: "" })).toBeUndefined();
    });

    it("sums the scenes up", () => {
        expect(guideLine(guidedScenes(TRANSCRIPT, WORDS, LENGTH, 3, seeded()))).toBe(
            "3 scenes · avg 4.8 s · shortest 4.5 s · longest 5.0 s",
        );
    });
});
