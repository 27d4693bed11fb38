import { describe, expect, it } from "vitest";
import { analyse } from "./analyse";
import { classifyPicture } from "./classify";
import { alphaBlocks, flatThree, lightOnDark, noisyGradient, ringOnWhite, whiteBorderDark } from "./strokes.fixture";
import { applyOrderHints } from "./orderHints";
import { orderAsWriting } from "./trace";
import type { Stroke } from "./types";

const xs = (s: Stroke) => s.p.map((q) => q[0]);

describe("picture classification", () => {
    it.each([
        { name: "ring on white", px: ringOnWhite(), recipe: "onwhite" },
        { name: "light bars on dark", px: lightOnDark(), recipe: "ondark" },
        { name: "three flat colours", px: flatThree(), recipe: "flat" },
        { name: "noisy gradient", px: noisyGradient(), recipe: "painted" },
        // Its border is white but most of it is dark: not line art on white.
        { name: "white border, dark inside", px: whiteBorderDark(), recipe: "painted" },
    ])("$name → $recipe", ({ px, recipe }) => {
        expect(classifyPicture(px).recipe).toBe(recipe);
    });
});

describe("stroke analysis", () => {
    it("gives no strokes for a blank transparent canvas", () => {
        const res = analyse({ alpha: true, pixels: alphaBlocks(40, 20, []), text: true, rtl: false, lines: 1 });
        expect(res.strokes).toEqual([]);
    });

    it("keys a ring off white paper and traces it as one object along the ring", () => {
        const px = ringOnWhite(64);
        const res = analyse({ recipe: "onwhite", pixels: px, pen: "marker", colour: "hand" });
        expect(res.lineAfter).toBe(1);
        expect(res.strokes.length).toBeGreaterThan(0);
        for (const s of res.strokes) {
            expect(s.o).toBe(0);
            for (const [x, y] of s.p) expect(Math.abs(Math.hypot(x - 32, y - 32) - 64 * 0.3)).toBeLessThan(3);
        }
        // Paper is transparent, ink opaque.
        expect(res.full!.data[3]).toBe(0);
        const onRing = (32 * 64 + 32 + Math.round(64 * 0.3)) * 4;
        expect(res.full!.data[onRing + 3]).toBeGreaterThan(200);
    });

    it("tints light line art on dark paper for a chalk pen and keeps it white for neon", () => {
        const chalk = analyse({ recipe: "ondark", pixels: lightOnDark(), pen: "chalk", colour: "wash" });
        const neon = analyse({ recipe: "ondark", pixels: lightOnDark(), pen: "neon", colour: "wash" });
        expect(chalk.strokes.length).toBeGreaterThan(0);
        const bar = (20 * 96 + 17) * 4;
        expect(neon.full!.data[bar + 3]).toBeGreaterThan(200);
        // Chalk thins the ink with grain.
        const alphaSum = (d: Uint8ClampedArray) => d.filter((_, i) => i % 4 === 3).reduce((a, b) => a + b, 0);
        expect(alphaSum(chalk.full!.data)).toBeLessThan(0.9 * alphaSum(neon.full!.data));
    });

    it("finds colour borders in a flat picture and lines in a painted one, with their line shares", () => {
        const flat = analyse({ recipe: "flat", pixels: flatThree(), pen: "marker", colour: "hand" });
        expect(flat.lineAfter).toBe(0.3);
        expect(flat.full).toBeUndefined();
        // The borders between the bands are vertical lines near x 32 and 64.
        const columns = new Set(flat.strokes.flatMap((s) => xs(s).map((x) => Math.round(x / 32))));
        expect([...columns].sort()).toEqual([1, 2]);
        expect(flat.colourStrokes!.every((s) => s.kind === "colour")).toBe(true);
        const painted = analyse({ recipe: "painted", pixels: noisyGradient(), pen: "pencil", colour: "wash" });
        expect(painted.lineAfter).toBe(0.1);
        expect(painted.colourStrokes).toBeUndefined();
    });

    it("writes 'ab' left to right, and right to left for right-to-left text", () => {
        // A square letter with a dot above it, and a taller "L" to its right.
        const px = alphaBlocks(60, 30, [
            [6, 12, 12, 2],
            [6, 22, 12, 2],
            [6, 12, 2, 12],
            [16, 12, 2, 12],
            [10, 4, 2, 2],
            [36, 4, 3, 20],
            [36, 22, 10, 2],
        ]);
        const ltr = analyse({ alpha: true, pixels: px, text: true, rtl: false, lines: 1 });
        const rtl = analyse({ alpha: true, pixels: px, text: true, rtl: true, lines: 1 });
        const firstX = (s: Stroke[]) => s.map((st) => Math.round(Math.min(...xs(st)) / 30));
        // Left letter, its dot, then the right letter; mirrored for right to left.
        expect(firstX(ltr.strokes)[0]).toBe(0);
        expect(firstX(ltr.strokes).at(-1)).toBe(1);
        expect(firstX(rtl.strokes)[0]).toBe(1);
        expect(firstX(rtl.strokes).at(-1)).toBe(0);
        expect(ltr.strokes.filter((st) => Math.max(...st.p.map((q) => q[1])) < 8)).toHaveLength(1);
        expect(ltr.strokes.findIndex((st) => Math.max(...st.p.map((q) => q[1])) < 8)).toBe(1);
    });

    it("splits two lines at the single largest gap even when the lines overlap in height", () => {
        // Four letters: two tall ones on the first line, two on the second, overlapping in height.
        const w = 80;
        const h = 60;
        const px = alphaBlocks(w, h, [
            [4, 2, 4, 30],
            [20, 6, 4, 30],
            [40, 24, 4, 30],
            [56, 28, 4, 30],
        ]);
        const mask = Uint8Array.from({ length: w * h }, (_, i) => (px.data[i * 4 + 3]! > 80 ? 1 : 0));
        const strokes: Stroke[] = [4, 20, 40, 56].map((x, k) => ({
            p: [
                [x + 2, [2, 6, 24, 28][k]! + 2, 2],
                [x + 2, [2, 6, 24, 28][k]! + 28, 2],
            ],
        }));
        // Given right to left so that x order alone cannot explain the result.
        const order = orderAsWriting([...strokes].reverse(), mask, w, h, false, 2).map((s) => s.p[0]![0]);
        expect(order).toEqual([6, 22, 42, 58]);
    });
});

describe("order hints", () => {
    // Three small objects far apart, one stroke each, in object order.
    const strokes: Stroke[] = [0, 1, 2].map((o) => ({
        p: [
            [10 + o * 100, 10, 1],
            [20 + o * 100, 10, 1],
        ],
        o,
    }));
    const loose: Stroke = { p: [[150, 90, 1]] };
    const firstXs = (list: Stroke[]) => list.map((s) => s.p[0]![0]);

    it.each([
        ["first", { first: [[212, 10]] as [number, number][] }, [210, 10, 110, 150]],
        ["last", { last: [[12, 10]] as [number, number][] }, [110, 210, 10, 150]],
        ["first and last on the same object: first wins", { first: [[12, 10]], last: [[12, 10]] }, [10, 110, 210, 150]],
        ["reverse", { reverse: [[12, 10]] as [number, number][] }, [20, 110, 210, 150]],
    ] as const)("%s", (_, hints, expected) => {
        expect(firstXs(applyOrderHints([...strokes, loose], 300, 100, hints))).toEqual(expected);
    });

    it("reversed strokes take each other's places in mirrored order", () => {
        const near: Stroke[] = [0, 1].map((o) => ({
            p: [
                [10 + o * 8, 10, 1],
                [12 + o * 8, 10, 1],
            ],
            o,
        }));
        const out = applyOrderHints(near, 300, 100, { reverse: [[11, 10]] });
        expect(out.map((s) => s.p[0]![0])).toEqual([20, 12]);
    });
});
