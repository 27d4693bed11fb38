import { describe, expect, it } from "vitest";
import { glowBackground } from "./backdrops";
import { frameBox } from "./frameBox";
import { fitText } from "./text/fit";
import { SCRAMBLE_GLYPHS, scrambledWord, scrambleOpacity } from "./text/scramble";
import { recordingContext } from "./testing/recordingContext";

describe("fitText", () => {
    it.each([
        ["fits", "abcd", 100, 500, 100, "700 100px Inter"],
        ["shrinks to the width", "abcdefghij", 100, 50, 50, "700 50px Inter"],
        ["never below 8 px", "x".repeat(1000), 100, 10, 8, "700 8px Inter"],
    ])("%s", (_, text, size, maxWidth, fitted, font) => {
        // 10 px of width per character at 100 px
        const { ctx } = recordingContext((t, f) => t.length * 0.1 * Number(/(\d+(?:\.\d+)?)px/.exec(f)?.[1] ?? 0));
        expect(fitText(ctx, text, 700, size, maxWidth, "Inter")).toBeCloseTo(fitted, 9);
        expect(ctx.font).toBe(font);
    });
});

describe("glowBackground", () => {
    it("fills the background, then a radial glow above the middle", () => {
        const { ctx, log } = recordingContext();
        glowBackground(ctx, 1920, 1080, { bg: "#101010", ink: "#ffffff" });
        expect(log).toEqual([
            ["fillStyle=", "#101010"],
            ["fillRect", 0, 0, 1920, 1080],
            ["createRadialGradient", 960, 453.59999999999997, 0, 960, 453.59999999999997, 1344],
            ["addColorStop", 0, "#2d2d2d"],
            ["addColorStop", 1, "rgba(16,16,16,0)"],
            ["fillStyle=", expect.anything()],
            ["fillRect", 0, 0, 1920, 1080],
        ]);
    });
});

describe("frameBox", () => {
    it.each([
        [1920, 1080, { x: 192, y: 108, width: 1536, height: 691.2, u: 1, portrait: false }],
        [1080, 1920, { x: 86.4, y: 307.2, width: 907.2, height: 960, u: 1, portrait: true }],
        [960, 540, { x: 96, y: 54, width: 768, height: 345.6, u: 0.5, portrait: false }],
    ])("%s × %s", (w, h, box) => {
        const got = frameBox(w, h);
        for (const [key, value] of Object.entries(box)) {
            if (typeof value === "number") expect(got[key as keyof typeof got]).toBeCloseTo(value, 9);
            else expect(got[key as keyof typeof got]).toBe(value);
        }
    });
});

describe("scramble", () => {
    it("fades in over 150 ms", () => {
        expect([0, 75, 150, 400].map(scrambleOpacity)).toEqual([0, 0.5, 1, 1]);
    });

    it("is the same for the same frame time and changes with the 60 ms step", () => {
        const a = scrambledWord("WONDERS", 2, 1234, 130, 3);
        expect(scrambledWord("WONDERS", 2, 1234, 170, 3)).toBe(a);
        expect(a.slice(0, 2)).toBe("WO");
        expect([...a.slice(2)].every((ch) => SCRAMBLE_GLYPHS.includes(ch))).toBe(true);
        const frames = new Set([0, 60, 120, 180, 240].map((t) => scrambledWord("WONDERS", 0, 1234, t, 3)));
        expect(frames.size).toBeGreaterThan(3);
        expect(scrambledWord("WONDERS", 0, 1234, 130, 4)).not.toBe(scrambledWord("WONDERS", 0, 1234, 130, 3));
        expect(scrambledWord("WONDERS", 7, 1234, 130, 3)).toBe("WONDERS");
    });
});
