import { describe, expect, it } from "vitest";
import * as ease from "./easing";
import { mulberry32 } from "./random";

describe("progress", () => {
    it.each([
        [50, 100, 200, 0],
        [200, 100, 200, 0.5],
        [400, 100, 200, 1],
        [99, 100, 0, 0],
        [100, 100, 0, 1],
        [100, 100, -5, 1],
    ])("t %s, start %s, dur %s -> %s", (t, start, dur, p) => {
        expect(ease.progress(t, start, dur)).toBe(p);
    });
});

describe("curves", () => {
    const curves = {
        easeOutCubic: [0.5, 0.875],
        easeInOutCubic: [0.25, 0.0625],
        easeOutBack: [0.5, 1.0876975],
        easeOutQuint: [0.5, 0.96875],
        easeInCubic: [0.5, 0.125],
        smoothstep: [0.5, 0.5],
        easeInOutSine: [0.5, 0.5],
    } as const;

    it.each(Object.entries(curves))("%s runs from 0 to 1 through its middle value", (name, [x, y]) => {
        const f = ease[name as keyof typeof curves];
        expect(f(0)).toBeCloseTo(0, 12);
        expect(f(1)).toBeCloseTo(1, 12);
        expect(f(x)).toBeCloseTo(y, 6);
    });

    it("ease-out back overshoots to about 1.1", () => {
        const peak = Math.max(...Array.from({ length: 101 }, (_, i) => ease.easeOutBack(i / 100)));
        expect(peak).toBeGreaterThan(1.09);
        expect(peak).toBeLessThan(1.11);
    });

    it("ease-in-out cubic is continuous at its middle", () => {
        expect(ease.easeInOutCubic(0.4999999)).toBeCloseTo(ease.easeInOutCubic(0.5), 5);
    });
});

describe("mulberry32", () => {
    const draw = (seed: number, n: number) => {
        const next = mulberry32(seed);
        return Array.from({ length: n }, () => next());
    };

    it("gives the same sequence for the same seed and another for another seed", () => {
        expect(draw(42, 50)).toEqual(draw(42, 50));
        expect(draw(42, 50)).not.toEqual(draw(43, 50));
        expect(draw(7 ^ 3, 5)).toEqual(draw(4, 5));
    });

    it("stays in [0, 1) and spreads over it", () => {
        const values = draw(123456789, 10000);
        expect(Math.min(...values)).toBeGreaterThanOrEqual(0);
        expect(Math.max(...values)).toBeLessThan(1);
        const mean = values.reduce((a, b) => a + b, 0) / values.length;
        expect(mean).toBeGreaterThan(0.48);
        expect(mean).toBeLessThan(0.52);
    });

    it("takes seeds beyond 32 bits and negative seeds as their 32-bit form", () => {
        expect(draw(2 ** 32 + 5, 3)).toEqual(draw(5, 3));
        expect(draw(-1, 3)).toEqual(draw(0xffffffff, 3));
    });
});
