// Image tools of the stroke analysis on plain typed arrays: luma, separable blurs, a chamfer
// distance map, connected components, thinning and hash noise. Nothing here touches a canvas, so
// the worker and the page compute the same numbers.

export const clamp01 = (v: number): number => (v < 0 ? 0 : v > 1 ? 1 : v);

/** Luma of 0–255 channels, in [0, 1]. */
export const luma = (r: number, g: number, b: number): number => (0.3 * r + 0.59 * g + 0.11 * b) / 255;

/** Fractional part of a sine: the stable pseudo-random value for x. */
export function hash(x: number): number {
    const v = Math.sin(12.9898 * x + 78.233) * 43758.5453;
    return v - Math.floor(v);
}

/** Smooth noise in [0, 1]: neighbouring hash values blended by a smoothstep. */
export function smoothNoise(x: number, seed = 0): number {
    const i = Math.floor(x);
    const f = x - i;
    const a = hash(i + 101 * seed);
    const b = hash(i + 1 + 101 * seed);
    return a + (b - a) * f * f * (3 - 2 * f);
}

/** The luma of every pixel. */
export function lumaOf(data: Uint8ClampedArray, n: number): Float32Array {
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) out[i] = luma(data[i * 4]!, data[i * 4 + 1]!, data[i * 4 + 2]!);
    return out;
}

/** The three box sizes whose passes approximate a Gaussian of sigma s. */
export function boxSizes(sigma: number): number[] {
    let wl = Math.floor(Math.sqrt((12 * sigma * sigma) / 3 + 1));
    if (wl % 2 === 0) wl--;
    const m = Math.round((12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4 * wl - 4));
    return [0, 1, 2].map((k) => (k < m ? wl : wl + 2));
}

/**
 * One box pass of radius r along rows, edges clamped. The running sum adds the sample entering the
 * window and takes off the one leaving it; only the ends of a row need the clamping.
 */
function rowPass(src: Float32Array, dst: Float32Array, w: number, h: number, r: number): void {
    const scale = 1 / (2 * r + 1);
    for (let base = 0; base < w * h; base += w) {
        const firstV = src[base]!;
        const lastV = src[base + w - 1]!;
        let sum = 0;
        for (let k = -r; k <= r; k++) sum += k < 0 ? firstV : k >= w ? lastV : src[base + k]!;
        for (let k = 0; k < w; k++) {
            dst[base + k] = sum * scale;
            const add = k + r + 1;
            const drop = k - r;
            sum += (add >= w ? lastV : src[base + add]!) - (drop < 0 ? firstV : src[base + drop]!);
        }
    }
}

/**
 * The same pass along columns, every column at once: one running sum per column, the picture read
 * row by row. Each column's sum takes the same steps as a pass down that column alone.
 */
function columnPass(src: Float32Array, dst: Float32Array, w: number, h: number, r: number, sums: Float64Array): void {
    const scale = 1 / (2 * r + 1);
    const lastRow = (h - 1) * w;
    sums.fill(0);
    for (let k = -r; k <= r; k++) {
        const row = k < 0 ? 0 : k >= h ? lastRow : k * w;
        for (let x = 0; x < w; x++) sums[x] = sums[x]! + src[row + x]!;
    }
    for (let k = 0; k < h; k++) {
        const at = k * w;
        const add = k + r + 1;
        const drop = k - r;
        const addRow = add >= h ? lastRow : add * w;
        const dropRow = drop < 0 ? 0 : drop * w;
        for (let x = 0; x < w; x++) {
            dst[at + x] = sums[x]! * scale;
            sums[x] = sums[x]! + (src[addRow + x]! - src[dropRow + x]!);
        }
    }
}

/** A Gaussian blur of sigma s by three box blurs, each horizontal then vertical. */
export function blur(src: Float32Array, w: number, h: number, sigma: number): Float32Array {
    const a = src.slice();
    const b = new Float32Array(src.length);
    const sums = new Float64Array(w);
    for (const size of boxSizes(sigma)) {
        const r = (size - 1) / 2;
        if (r < 1) continue;
        rowPass(a, b, w, h, r);
        columnPass(b, a, w, h, r, sums);
    }
    return a;
}

const DIAG = 1.414;

/**
 * Chamfer distance of every mask pixel to the nearest pixel outside the mask (background is 0).
 * With `edge` set, mask pixels on the picture's border count at most 1, as if the outside were
 * background.
 */
export function distanceMap(mask: Uint8Array, w: number, h: number, edge = true): Float32Array {
    const big = w + h + 1;
    const d = new Float32Array(w * h);
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = y * w + x;
            if (!mask[i]) d[i] = 0;
            else d[i] = edge && (x === 0 || y === 0 || x === w - 1 || y === h - 1) ? 1 : big;
        }
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = y * w + x;
            let v = d[i]!;
            if (v === 0) continue;
            if (x > 0) v = Math.min(v, d[i - 1]! + 1);
            if (y > 0) {
                v = Math.min(v, d[i - w]! + 1);
                if (x > 0) v = Math.min(v, d[i - w - 1]! + DIAG);
                if (x < w - 1) v = Math.min(v, d[i - w + 1]! + DIAG);
            }
            d[i] = v;
        }
    for (let y = h - 1; y >= 0; y--)
        for (let x = w - 1; x >= 0; x--) {
            const i = y * w + x;
            let v = d[i]!;
            if (v === 0) continue;
            if (x < w - 1) v = Math.min(v, d[i + 1]! + 1);
            if (y < h - 1) {
                v = Math.min(v, d[i + w]! + 1);
                if (x < w - 1) v = Math.min(v, d[i + w + 1]! + DIAG);
                if (x > 0) v = Math.min(v, d[i + w - 1]! + DIAG);
            }
            d[i] = v;
        }
    return d;
}

export interface Component {
    count: number;
    x0: number;
    y0: number;
    x1: number;
    y1: number;
    sx: number;
    sy: number;
}

/** 8-connected components: a label per pixel (0 background, k for component k − 1) and each one's extent. */
export function components(mask: Uint8Array, w: number, h: number): { labels: Int32Array; comps: Component[] } {
    const labels = new Int32Array(w * h);
    const comps: Component[] = [];
    const stack: number[] = [];
    for (let start = 0; start < w * h; start++) {
        if (!mask[start] || labels[start]) continue;
        const label = comps.length + 1;
        const c: Component = { count: 0, x0: w, y0: h, x1: -1, y1: -1, sx: 0, sy: 0 };
        labels[start] = label;
        stack.push(start);
        while (stack.length) {
            const i = stack.pop()!;
            const x = i % w;
            const y = (i - x) / w;
            c.count++;
            c.sx += x;
            c.sy += y;
            if (x < c.x0) c.x0 = x;
            if (x > c.x1) c.x1 = x;
            if (y < c.y0) c.y0 = y;
            if (y > c.y1) c.y1 = y;
            for (let dy = -1; dy <= 1; dy++)
                for (let dx = -1; dx <= 1; dx++) {
                    const nx = x + dx;
                    const ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const j = ny * w + nx;
                    if (mask[j] && !labels[j]) {
                        labels[j] = label;
                        stack.push(j);
                    }
                }
        }
        comps.push(c);
    }
    return { labels, comps };
}

/**
 * Zhang–Suen thinning of a mask to one-pixel lines (at most 200 iterations). The mask is copied into
 * a frame one pixel wider on each side, so neighbours need no bounds checks, and each sub-iteration
 * looks only at the pixels still set, in raster order.
 */
export function thin(mask: Uint8Array, w: number, h: number): Uint8Array {
    const W = w + 2;
    const m = new Uint8Array(W * (h + 2));
    let live: number[] = [];
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
            if (mask[y * w + x]) {
                const j = (y + 1) * W + x + 1;
                m[j] = 1;
                live.push(j);
            }
    const remove: number[] = [];
    let kept: number[] = [];
    for (let iter = 0; iter < 200; iter++) {
        let changed = false;
        for (let sub = 0; sub < 2; sub++) {
            remove.length = 0;
            kept.length = 0;
            for (const j of live) {
                // Neighbours P2..P9 clockwise from north.
                const p2 = m[j - W]!;
                const p3 = m[j - W + 1]!;
                const p4 = m[j + 1]!;
                const p5 = m[j + W + 1]!;
                const p6 = m[j + W]!;
                const p7 = m[j + W - 1]!;
                const p8 = m[j - 1]!;
                const p9 = m[j - W - 1]!;
                const b = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
                const a =
                    (p2 < p3 ? 1 : 0) +
                    (p3 < p4 ? 1 : 0) +
                    (p4 < p5 ? 1 : 0) +
                    (p5 < p6 ? 1 : 0) +
                    (p6 < p7 ? 1 : 0) +
                    (p7 < p8 ? 1 : 0) +
                    (p8 < p9 ? 1 : 0) +
                    (p9 < p2 ? 1 : 0);
                const clear =
                    b >= 2 &&
                    b <= 6 &&
                    a === 1 &&
                    (sub === 0 ? p2 * p4 * p6 === 0 && p4 * p6 * p8 === 0 : p2 * p4 * p8 === 0 && p2 * p6 * p8 === 0);
                if (clear) remove.push(j);
                else kept.push(j);
            }
            for (const j of remove) m[j] = 0;
            if (remove.length) {
                changed = true;
                [live, kept] = [kept, live];
            }
        }
        if (!changed) break;
    }
    const out = new Uint8Array(w * h);
    for (const j of live) out[(Math.floor(j / W) - 1) * w + (j % W) - 1] = 1;
    return out;
}

/**
 * The k-th smallest value (0-based) of the values, found by partial sorting in place: Hoare
 * partitions around a median of three until the k-th place is fixed. Gives the value a full sort
 * would put there.
 */
export function kthSmallest(values: Float32Array | Float64Array, k: number, from = 0, to = values.length - 1): number {
    let lo = from;
    let hi = to;
    while (hi > lo) {
        const mid = (lo + hi) >> 1;
        const a = values[lo]!;
        const b = values[mid]!;
        const c = values[hi]!;
        const pivot = a < b ? (b < c ? b : a < c ? c : a) : a < c ? a : b < c ? c : b;
        let i = lo;
        let j = hi;
        while (i <= j) {
            while (values[i]! < pivot) i++;
            while (values[j]! > pivot) j--;
            if (i <= j) {
                const t = values[i]!;
                values[i] = values[j]!;
                values[j] = t;
                i++;
                j--;
            }
        }
        if (k <= j) hi = j;
        else if (k >= i) lo = i;
        else break;
    }
    return values[k]!;
}

/** The values at quantiles qs (0 to 1) of the values, sorted ascending; the values are left as they are. */
export function quantiles(values: Float32Array, qs: readonly number[]): number[] {
    if (!values.length) return qs.map(() => 0);
    const work = values.slice();
    const n = work.length;
    return qs.map((q) => kthSmallest(work, Math.min(n - 1, Math.max(0, Math.floor(q * (n - 1))))));
}
