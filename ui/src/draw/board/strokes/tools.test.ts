import { describe, expect, it } from "vitest";
import { blur, boxSizes, distanceMap, thin } from "./tools";

const maskOf = (rows: string[]) => ({
    w: rows[0]!.length,
    h: rows.length,
    mask: Uint8Array.from(rows.join(""), (c) => (c === "#" ? 1 : 0)),
});

describe("image tools", () => {
    it.each([
        [1, [1, 1, 3]],
        [2, [3, 3, 5]],
        [5, [9, 9, 11]],
    ])("three box sizes for sigma %d", (sigma, sizes) => {
        expect(boxSizes(sigma)).toEqual(sizes);
    });

    it("blurs keep the total of a row of values and spread a spike", () => {
        const src = new Float32Array(41);
        src[20] = 1;
        const out = blur(src, 41, 1, 2);
        expect(out.reduce((a, b) => a + b, 0)).toBeCloseTo(1, 5);
        expect(out[20]!).toBeLessThan(0.5);
        expect(out[18]!).toBeGreaterThan(0);
    });

    it("chamfer distances step 1 straight and 1.414 diagonally, border pixels at most 1", () => {
        const { mask, w, h } = maskOf([".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."]);
        const d = distanceMap(mask, w, h);
        expect(d[0]).toBe(0);
        expect(d[1 * w + 1]).toBe(1);
        expect(d[2 * w + 2]).toBe(2);
        expect(d[3 * w + 3]).toBe(3);
        const full = maskOf(["###", "###", "###"]);
        expect(Array.from(distanceMap(full.mask, 3, 3))).toEqual([1, 1, 1, 1, 2, 1, 1, 1, 1]);
    });

    it("thins a 3 px line to a 1 px line", () => {
        const { mask, w, h } = maskOf(["............", ".##########.", ".##########.", ".##########.", "............"]);
        const skel = thin(mask, w, h);
        const perColumn = Array.from({ length: w - 6 }, (_, k) => [1, 2, 3].filter((y) => skel[y * w + k + 3]).length);
        expect(perColumn.every((n) => n === 1)).toBe(true);
    });
});
