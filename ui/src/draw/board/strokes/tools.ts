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

/** One box pass of radius r along rows (step 1) or columns (step w), edges clamped. */
function boxPass(src: Float32Array, dst: Float32Array, w: number, h: number, r: number, rows: boolean): void {
    const len = rows ? w : h;
    const lines = rows ? h : w;
    const step = rows ? 1 : w;
    const scale = 1 / (2 * r + 1);
    for (let line = 0; line < lines; line++) {
        const base = rows ? line * w : line;
        const at = (k: number) => src[base + (k < 0 ? 0 : k >= len ? len - 1 : k) * step]!;
        let sum = 0;
        for (let k = -r; k <= r; k++) sum += at(k);
        for (let k = 0; k < len; k++) {
            dst[base + k * step] = sum * scale;
            sum += at(k + r + 1) - at(k - r);
        }
    }
}

/** A Gaussian blur of sigma s by three box blurs, each horizontal then vertical. */
export function blur(src: Float32Array, w: number, h: number, sigma: number): Float32Array {
    const a = Float32Array.from(src);
    const b = new Float32Array(src.length);
    for (const size of boxSizes(sigma)) {
        const r = (size - 1) / 2;
        if (r < 1) continue;
        boxPass(a, b, w, h, r, true);
        boxPass(b, a, w, h, r, false);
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

/** Zhang–Suen thinning of a mask to one-pixel lines (at most 200 iterations). */
export function thin(mask: Uint8Array, w: number, h: number): Uint8Array {
    const m = Uint8Array.from(mask, (v) => (v ? 1 : 0));
    const at = (x: number, y: number) => (x < 0 || y < 0 || x >= w || y >= h ? 0 : m[y * w + x]!);
    const remove: number[] = [];
    for (let iter = 0; iter < 200; iter++) {
        let changed = false;
        for (let sub = 0; sub < 2; sub++) {
            remove.length = 0;
            for (let y = 0; y < h; y++)
                for (let x = 0; x < w; x++) {
                    if (!m[y * w + x]) continue;
                    // Neighbours P2..P9 clockwise from north.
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
                    let b = 0;
                    let a = 0;
                    for (let k = 0; k < 8; k++) {
                        b += p[k]!;
                        if (!p[k] && p[(k + 1) % 8]) a++;
                    }
                    if (b < 2 || b > 6 || a !== 1) continue;
                    const [p2, , p4, , p6, , p8] = p as [
                        number,
                        number,
                        number,
                        number,
                        number,
                        number,
                        number,
                        number,
                    ];
                    if (sub === 0 ? p2 * p4 * p6 === 0 && p4 * p6 * p8 === 0 : p2 * p4 * p8 === 0 && p2 * p6 * p8 === 0)
                        remove.push(y * w + x);
                }
            for (const i of remove) m[i] = 0;
            if (remove.length) changed = true;
        }
        if (!changed) break;
    }
    return m;
}

/** The value at quantile q (0 to 1) of the values, sorted ascending. */
export function quantile(values: Float32Array, q: number): number {
    if (!values.length) return 0;
    const sorted = Float32Array.from(values).sort();
    return sorted[Math.min(sorted.length - 1, Math.max(0, Math.floor(q * (sorted.length - 1))))]!;
}
