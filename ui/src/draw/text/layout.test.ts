import { describe, expect, it } from "vitest";
import { layoutCardText, minimumTextSize, type MeasureText, type TextStyle } from "./layout";

// Every character is half the size wide, a space included.
const mono: MeasureText = (text, size) => text.length * 0.5 * size;
const frame = { w: 1920, h: 1080 };
const style: TextStyle = { tracking: 0, lineHeight: 1.2, upper: false, balance: true };

describe("layoutCardText", () => {
    it("keeps the start size when the text fits", () => {
        const block = layoutCardText({ text: "Hello  world", startSize: 100, maxWidth: 1000 }, style, frame, mono);
        expect(block.size).toBe(100);
        expect(block.lines).toEqual([{ words: ["Hello", "world"], firstWord: 0, width: 550 }]);
        expect(block).toMatchObject({ lineHeight: 120, spaceWidth: 50, width: 550, height: 120, wordCount: 2 });
    });

    it("shrinks until the lines fit in count, width and height", () => {
        const text = "the quick brown fox jumps over the lazy dog near the river bank";
        const block = layoutCardText({ text, startSize: 200, maxWidth: 1700 }, style, frame, mono);
        expect(block.size).toBeLessThan(200);
        expect(block.lines.length).toBeLessThanOrEqual(3);
        expect(block.width).toBeLessThanOrEqual(1700);
        expect(block.height).toBeLessThanOrEqual(0.46 * frame.h);
        // one step larger would not have fitted
        const larger = block.size / 0.94;
        expect(layoutCardText({ text, startSize: larger, maxWidth: 1700 }, style, frame, mono).size).toBeLessThan(
            larger,
        );
        expect(block.lines.flatMap((line) => line.words).join(" ")).toBe(text);
    });

    it("holds the minimum size for text that never fits", () => {
        const text = Array.from({ length: 120 }, (_, i) => `word${i}`).join(" ");
        const block = layoutCardText({ text, startSize: 200, maxWidth: 1700 }, style, frame, mono);
        const min = minimumTextSize(200, frame);
        expect(min).toBeCloseTo(32.4, 6);
        expect(block.size).toBeGreaterThanOrEqual(min);
        expect(block.size * 0.94).toBeLessThan(min);
        expect(minimumTextSize(20, { w: 300, h: 200 })).toBe(12);
    });

    it("balances lines unless told not to", () => {
        const req = { text: "aaaaaaaa bb cc dd", startSize: 100, maxWidth: 600, firstWord: 5 };
        const balanced = layoutCardText(req, style, frame, mono);
        expect(balanced.lines).toEqual([
            { words: ["aaaaaaaa"], firstWord: 5, width: 400 },
            { words: ["bb", "cc", "dd"], firstWord: 6, width: 400 },
        ]);
        const greedy = layoutCardText(req, { ...style, balance: false }, frame, mono);
        expect(greedy.lines.map((line) => line.width)).toEqual([550, 250]);
        expect(greedy.lines[1]?.firstWord).toBe(7);
    });

    it("upper-cases in the text's locale and falls back to a quarter size for an unmeasurable space", () => {
        const noSpace: MeasureText = (text, size) => (text === " " ? Number.NaN : mono(text, size));
        const block = layoutCardText(
            { text: "istanbul now", startSize: 100, maxWidth: 1500 },
            { ...style, upper: true },
            { ...frame, locale: "tr" },
            noSpace,
        );
        expect(block.lines[0]?.words).toEqual(["İSTANBUL", "NOW"]);
        expect(block.spaceWidth).toBe(25);
    });

    it("lays out nothing for blank text", () => {
        const block = layoutCardText({ text: "  ", startSize: 100, maxWidth: 1000 }, style, frame, mono);
        expect(block).toMatchObject({ lines: [], wordCount: 0, width: 0, height: 0, size: 100 });
    });
});
