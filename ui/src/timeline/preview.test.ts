import { describe, expect, it } from "vitest";
import {
    captionMetrics,
    fadeEnvelope,
    fadeLength,
    overlayEntrance,
    punchZoom,
    slowDrift,
    wordPop,
    wordRise,
} from "./preview";

describe("small zooms", () => {
    it.each([
        [0, 0.1, 300, 1.1],
        [150, 0.1, 300, 1.025],
        [300, 0.1, 300, 1],
        [-1, 0.1, 300, 1],
        [100, 0, 300, 1],
    ])("punchZoom(%d, %d, %d) = %d", (t, amount, length, want) => {
        expect(punchZoom(t, amount, length)).toBeCloseTo(want, 10);
    });

    it.each([
        ["before the span", 500, 1000, 5000, 1],
        ["halfway", 3000, 1000, 5000, 1.02],
        ["after the span", 9000, 1000, 5000, 1.04],
        ["from the video's start", 2000, 0, 5000, 1],
        ["exactly 2000 ms", 3000, 1000, 3000, 1.04],
        ["shorter than 2000 ms", 2000, 1000, 2999, 1],
    ])("slowDrift %s", (_, t, start, end, want) => {
        expect(slowDrift(t, start, end)).toBeCloseTo(want, 10);
    });
});

describe("captionMetrics", () => {
    it.each([
        [
            "9:16 at the bottom",
            "9:16",
            960,
            "bottom",
            { fontSize: 40, outline: 3, margin: 45, sideMargin: 20, align: "flex-end" },
        ],
        [
            "16:9 at the top",
            "16:9",
            540,
            "top",
            { fontSize: 40, outline: 3, margin: 30, sideMargin: 20, align: "flex-start" },
        ],
        [
            "16:9 in the centre",
            "16:9",
            1080,
            "center",
            { fontSize: 80, outline: 6, margin: 0, sideMargin: 40, align: "center" },
        ],
    ])("%s", (_, aspect, height, position, want) => {
        expect(captionMetrics({ size: 80, outlineSize: 6, position }, aspect, height)).toEqual(want);
    });
});

describe("word motion", () => {
    it.each([
        [0, 400, 1],
        [75, 400, 1.25],
        [150, 400, 1],
        [50, 100, 1.25],
        [500, 0, 1],
    ])("wordPop(%d, %d) = %d", (t, length, want) => {
        expect(wordPop(t, length)).toBeCloseTo(want, 10);
    });

    it.each([
        [0, 100, 3],
        [75, 100, 1.5],
        [150, 100, 0],
    ])("wordRise(%d, %d) = %d", (t, size, want) => {
        expect(wordRise(t, size)).toBeCloseTo(want, 10);
    });
});

describe("fades", () => {
    it.each([
        ["before the item", -1, 1000, 200, 0],
        ["after the item", 1001, 1000, 200, 0],
        ["ramping in", 100, 1000, 200, 0.5],
        ["held", 500, 1000, 200, 1],
        ["ramping out", 950, 1000, 200, 0.25],
        ["fade of half the item at most", 250, 1000, 5000, 0.5],
        ["a fade of 10 ms shows at once", 0, 1000, 10, 1],
    ])("fadeEnvelope %s", (_, t, length, fade, want) => {
        expect(fadeEnvelope(t, length, fade)).toBeCloseTo(want, 10);
    });

    it("fades out alone when the fade in is none", () => {
        expect([0, 500, 900, 1000].map((t) => fadeEnvelope(t, 1000, 0, 200))).toEqual([1, 1, 0.5, 0]);
    });

    it.each([
        [0, 100],
        [4000, 200],
        [10_000, 500],
        [60_000, 1500],
    ])("fadeLength(%d) = %d ms", (clip, want) => {
        expect(fadeLength(clip)).toBeCloseTo(want, 6);
    });
});

describe("overlayEntrance", () => {
    const W = 1000;
    const H = 500;
    it.each([
        ["fade-up at the start", "fade-up", 0, { opacity: 0, dx: 0, dy: 40 }],
        ["fade-up halfway in", "fade-up", 200, { opacity: 0.4, dx: 0, dy: 20 }],
        ["fade-down at the start", "fade-down", 0, { opacity: 0, dx: 0, dy: -40 }],
        ["slide-left at the start", "slide-left", 0, { opacity: 0, dx: 140, dy: 0 }],
        ["slide-right halfway in", "slide-right", 200, { opacity: 0.4, dx: -70, dy: 0 }],
        ["pop halfway in", "pop", 200, { opacity: 0.4, dx: 0, dy: -25 }],
        ["zoom-in halfway in", "zoom-in", 200, { opacity: 0.4, dx: 40, dy: 0 }],
        ["unknown animation, settled", "spin", 1000, { opacity: 0.8, dx: 0, dy: 0 }],
        ["fading out at the end", "fade-up", 2900, { opacity: 0.4, dx: 0, dy: 0 }],
    ])("%s", (_, animation, t, want) => {
        const got = overlayEntrance(animation, t, 3000, 200, 0.8, W, H);
        expect(got.opacity).toBeCloseTo(want.opacity, 10);
        expect(got.dx).toBeCloseTo(want.dx, 10);
        expect(got.dy).toBeCloseTo(want.dy, 10);
    });

    it("a short item enters over half its length and ignores a fade out of 10 ms", () => {
        expect(overlayEntrance("fade-up", 100, 400, 10, 1, W, H).opacity).toBeCloseTo(0.5, 10);
        expect(overlayEntrance("fade-up", 399, 400, 10, 1, W, H).opacity).toBe(1);
    });
});
