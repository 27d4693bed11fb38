import { describe, expect, it } from "vitest";
import { kuwahara } from "./edges";
import { blur, boxSizes, distanceMap, kthSmallest, quantiles, thin } from "./tools";
import { mulberry32 } from "../../math/random";

/** Values from a seeded generator, rounded so that some repeat. */
const randomValues = (n: number, seed: number) => {
    const random = mulberry32(seed);
    return Float32Array.from({ length: n }, () => Math.round(random() * 50) / 50);
};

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

    it.each([
        ["random with repeats", randomValues(501, 3)],
        ["ascending", Float32Array.from({ length: 64 }, (_, i) => i)],
        ["descending", Float32Array.from({ length: 64 }, (_, i) => 64 - i)],
        ["all equal", new Float32Array(33).fill(0.5)],
        ["one value", Float32Array.of(7)],
    ])("quantiles of %s are the values a full sort puts there", (_, values) => {
        const before = Array.from(values);
        const sorted = Float32Array.from(values).sort();
        const qs = [0, 0.01, 0.07, 0.2, 0.5, 0.99, 1];
        const expected = qs.map((q) => sorted[Math.floor(q * (sorted.length - 1))]);
        expect(quantiles(values, qs)).toEqual(expected);
        expect(Array.from(values)).toEqual(before);
        const work = Float64Array.from(values);
        for (let k = 0; k < work.length; k += 7) expect(kthSmallest(work, k)).toBe(sorted[k]);
    });

    /** A box pass done the plain way: every window summed again, samples beyond the ends clamped. */
    const plainBox = (src: Float32Array, w: number, h: number, r: number, rows: boolean) => {
        const out = new Float32Array(src.length);
        for (let y = 0; y < h; y++)
            for (let x = 0; x < w; x++) {
                let sum = 0;
                for (let k = -r; k <= r; k++) {
                    const sx = rows ? Math.min(w - 1, Math.max(0, x + k)) : x;
                    const sy = rows ? y : Math.min(h - 1, Math.max(0, y + k));
                    sum += src[sy * w + sx]!;
                }
                out[y * w + x] = sum / (2 * r + 1);
            }
        return out;
    };

    it.each([
        [9, 6, 1],
        [7, 11, 2],
        [3, 4, 5],
    ])("a %d × %d blur of sigma %d matches box passes done the plain way", (w, h, sigma) => {
        const src = randomValues(w * h, w + h);
        let expected = src;
        for (const size of boxSizes(sigma)) {
            const r = (size - 1) / 2;
            if (r < 1) continue;
            expected = plainBox(plainBox(expected, w, h, r, true), w, h, r, false);
        }
        const out = blur(src, w, h, sigma);
        for (let i = 0; i < src.length; i++) expect(out[i]).toBeCloseTo(expected[i]!, 5);
    });

    it.each([
        [12, 9, 2],
        [5, 7, 3],
    ])("a %d × %d Kuwahara filter of radius %d takes the mean of the least-varied quadrant", (w, h, r) => {
        const src = randomValues(w * h, 9 * w + h);
        const stats = (x0: number, y0: number) => {
            const vals: number[] = [];
            for (let y = Math.max(0, y0); y <= Math.min(h - 1, y0 + r); y++)
                for (let x = Math.max(0, x0); x <= Math.min(w - 1, x0 + r); x++) vals.push(src[y * w + x]!);
            const mean = vals.reduce((a, b) => a + b, 0) / vals.length;
            return { mean, variance: vals.reduce((a, b) => a + b * b, 0) / vals.length - mean * mean };
        };
        const out = kuwahara(src, w, h, r);
        for (let y = 0; y < h; y++)
            for (let x = 0; x < w; x++) {
                const quads = [stats(x - r, y - r), stats(x, y - r), stats(x - r, y), stats(x, y)];
                const least = Math.min(...quads.map((q) => q.variance));
                const means = quads.filter((q) => q.variance - least < 1e-9).map((q) => q.mean);
                expect(means.some((m) => Math.abs(m - out[y * w + x]!) < 1e-5)).toBe(true);
            }
    });

    it("thins a ring, a cross and blobs touching the border as a pixel-by-pixel Zhang–Suen does", () => {
        const { mask, w, h } = maskOf([
            "####.........#####",
            "####...###...#####",
            "......#####.......",
            ".....##...##....#.",
            ".....##...##....#.",
            "......#####...####",
            ".......###......#.",
            "##..............#.",
            "##################",
        ]);
        // The same thinning, one pixel at a time over the whole picture.
        const m = Uint8Array.from(mask);
        const at = (x: number, y: number) => (x < 0 || y < 0 || x >= w || y >= h ? 0 : m[y * w + x]!);
        for (let changed = true; changed;) {
            changed = false;
            for (let sub = 0; sub < 2; sub++) {
                const remove: number[] = [];
                for (let y = 0; y < h; y++)
                    for (let x = 0; x < w; x++) {
                        if (!m[y * w + x]) continue;
                        const p = [
                            at(x, y - 1),
                            at(x + 1, y - 1),
                            at(x + 1, y),
                            at(x + 1, y + 1),
                            at(x, y + 1),
                            at(x - 1, y + 1),
                            at(x - 1, y),
                            at(x - 1, y - 1),
                        ];
                        const b = p.reduce((a, v) => a + v, 0);
                        const a = p.filter((v, k) => !v && p[(k + 1) % 8]).length;
                        const [p2, , p4, , p6, , p8] = p as number[];
                        const c =
                            sub === 0
                                ? p2! * p4! * p6! === 0 && p4! * p6! * p8! === 0
                                : p2! * p4! * p8! === 0 && p2! * p6! * p8! === 0;
                        if (b >= 2 && b <= 6 && a === 1 && c) remove.push(y * w + x);
                    }
                for (const i of remove) m[i] = 0;
                if (remove.length) changed = true;
            }
        }
        expect(Array.from(thin(mask, w, h))).toEqual(Array.from(m));
    });
});
