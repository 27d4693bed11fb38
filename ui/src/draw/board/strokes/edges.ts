// The lines of photos, paintings and flat-colour pictures: an edge-preserving smoothing (Kuwahara),
// a difference of Gaussians with hysteresis, colour borders between k-means regions, and hatching
// of the dark areas near the lines.
import { blur, components, distanceMap, hash, kthSmallest, quantiles, smoothNoise } from "./tools";
import type { Stroke, StrokePoint } from "./types";

/** Luma stretched between its 1 % and 99 % quantiles and raised to the power 0.75. */
export function normaliseLuma(lum: Float32Array): Float32Array {
    const [lo, hi] = quantiles(lum, [0.01, 0.99]) as [number, number];
    const span = Math.max(0.05, hi - lo);
    const out = new Float32Array(lum.length);
    // x^0.75 as √(x √x): two square roots cost far less than a general power.
    for (let i = 0; i < lum.length; i++) {
        const x = Math.min(1, Math.max(0, (lum[i]! - lo) / span));
        out[i] = Math.sqrt(x * Math.sqrt(x));
    }
    return out;
}

/** Kuwahara filter: each pixel the mean of the least-varied of its four quadrant windows. */
export function kuwahara(src: Float32Array, w: number, h: number, radius: number): Float32Array {
    const W = w + 1;
    const sum = new Float64Array(W * (h + 1));
    const sq = new Float64Array(W * (h + 1));
    for (let y = 0; y < h; y++) {
        let rs = 0;
        let rq = 0;
        for (let x = 0; x < w; x++) {
            const v = src[y * w + x]!;
            rs += v;
            rq += v * v;
            sum[(y + 1) * W + x + 1] = sum[y * W + x + 1]! + rs;
            sq[(y + 1) * W + x + 1] = sq[y * W + x + 1]! + rq;
        }
    }
    const r = radius;
    // Every quadrant window is [x0, x0 + r] × [y0, y0 + r] clipped to the picture, with its top left
    // corner x0 in [−r, w − 1] and y0 in [−r, h − 1]. Each window's mean and variance is worked out
    // once; a pixel then compares its four windows (x0 ∈ {x − r, x}, y0 ∈ {y − r, y}).
    const AW = w + r;
    const means = new Float64Array(AW * (h + r));
    const vars = new Float64Array(AW * (h + r));
    for (let y0 = -r; y0 < h; y0++) {
        const ay = y0 < 0 ? 0 : y0;
        const by = (y0 + r > h - 1 ? h - 1 : y0 + r) + 1;
        const row = (y0 + r) * AW;
        for (let x0 = -r; x0 < w; x0++) {
            const ax = x0 < 0 ? 0 : x0;
            const bx = (x0 + r > w - 1 ? w - 1 : x0 + r) + 1;
            const n = (bx - ax) * (by - ay);
            const s = sum[by * W + bx]! - sum[ay * W + bx]! - sum[by * W + ax]! + sum[ay * W + ax]!;
            const q = sq[by * W + bx]! - sq[ay * W + bx]! - sq[by * W + ax]! + sq[ay * W + ax]!;
            const mean = s / n;
            means[row + x0 + r] = mean;
            vars[row + x0 + r] = q / n - mean * mean;
        }
    }
    const out = new Float32Array(w * h);
    for (let y = 0; y < h; y++) {
        const up = y * AW;
        const down = (y + r) * AW;
        for (let x = 0; x < w; x++) {
            // The four windows in order: up left, up right, down left, down right; the first of equals wins.
            let k = up + x;
            let best = vars[k]!;
            let j = up + x + r;
            if (vars[j]! < best) {
                best = vars[j]!;
                k = j;
            }
            j = down + x;
            if (vars[j]! < best) {
                best = vars[j]!;
                k = j;
            }
            j = down + x + r;
            if (vars[j]! < best) k = j;
            out[y * w + x] = means[k]!;
        }
    }
    return out;
}

export interface EdgeLines {
    mask: Uint8Array;
    /** The difference of Gaussians, whose strength sets the stroke widths. */
    dog: Float32Array;
    strong: number;
}

/** The lines of a picture from its luma: smoothed, difference of Gaussians, hysteresis, small bits removed. */
export function edgeLines(lum: Float32Array, w: number, h: number, u: number, s: number, q: number): EdgeLines {
    const smooth = blur(kuwahara(normaliseLuma(lum), w, h, Math.max(2, Math.round(4 * u))), w, h, 0.6 * u);
    const narrow = blur(smooth, w, h, s);
    const wide = blur(smooth, w, h, 1.6 * s);
    const n = w * h;
    const dog = new Float32Array(n);
    // The differences above 0.003 at full precision; the strong threshold is the one at quantile q
    // counted from the largest.
    const above = new Float64Array(n);
    let count = 0;
    for (let i = 0; i < n; i++) {
        const d = Math.max(0, wide[i]! - narrow[i]!);
        dog[i] = d;
        if (d > 0.003) above[count++] = d;
    }
    const fromTop = Math.min(count - 1, Math.floor(q * count));
    const strong = Math.max(0.012, count ? kthSmallest(above, count - 1 - fromTop, 0, count - 1) : 0);
    const weak = 0.45 * strong;
    const mask = new Uint8Array(n);
    const stack: number[] = [];
    for (let i = 0; i < n; i++)
        if (dog[i]! >= strong) {
            mask[i] = 1;
            stack.push(i);
        }
    while (stack.length) {
        const i = stack.pop()!;
        const x = i % w;
        const y = (i - x) / w;
        for (let dy = -1; dy <= 1; dy++)
            for (let dx = -1; dx <= 1; dx++) {
                const nx = x + dx;
                const ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const j = ny * w + nx;
                if (!mask[j] && dog[j]! > weak) {
                    mask[j] = 1;
                    stack.push(j);
                }
            }
    }
    dropSmall(mask, w, h, Math.max(14, n / 25000));
    return { mask, dog, strong };
}

/** Clears the components of the mask smaller than `min` pixels. */
export function dropSmall(mask: Uint8Array, w: number, h: number, min: number): void {
    const { labels, comps } = components(mask, w, h);
    for (let i = 0; i < w * h; i++) if (labels[i] && comps[labels[i]! - 1]!.count < min) mask[i] = 0;
}

/** Borders between flat colour regions: k-means of 10 colours, a majority filter, the darker side of each border. */
export function colourEdges(data: Uint8ClampedArray, w: number, h: number): Uint8Array {
    const n = w * h;
    const samples: number[] = [];
    for (let i = 0; i < n; i += 7) samples.push(i);
    const k = 10;
    const centres = Array.from({ length: k }, (_, c) => {
        const i = samples[Math.floor((c * samples.length) / k)] ?? 0;
        return [data[i * 4]!, data[i * 4 + 1]!, data[i * 4 + 2]!];
    });
    const nearest = (i: number) => {
        let best = 0;
        let bestD = Infinity;
        for (let c = 0; c < k; c++) {
            const ce = centres[c]!;
            const d =
                (data[i * 4]! - ce[0]!) ** 2 + (data[i * 4 + 1]! - ce[1]!) ** 2 + (data[i * 4 + 2]! - ce[2]!) ** 2;
            if (d < bestD) {
                bestD = d;
                best = c;
            }
        }
        return best;
    };
    for (let iter = 0; iter < 10; iter++) {
        const acc = Array.from({ length: k }, () => [0, 0, 0, 0]);
        for (const i of samples) {
            const a = acc[nearest(i)]!;
            a[0]! += data[i * 4]!;
            a[1]! += data[i * 4 + 1]!;
            a[2]! += data[i * 4 + 2]!;
            a[3]!++;
        }
        acc.forEach((a, c) => {
            if (a[3]) centres[c] = [a[0]! / a[3], a[1]! / a[3], a[2]! / a[3]];
        });
    }
    const label = new Uint8Array(n);
    for (let i = 0; i < n; i++) label[i] = nearest(i);
    const major = new Uint8Array(n);
    const votes = new Uint16Array(k);
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            votes.fill(0);
            for (let dy = -1; dy <= 1; dy++)
                for (let dx = -1; dx <= 1; dx++) {
                    const nx = x + dx;
                    const ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) votes[label[ny * w + nx]!]!++;
                }
            let best = label[y * w + x]!;
            for (let c = 0; c < k; c++) if (votes[c]! > votes[best]!) best = c;
            major[y * w + x] = best;
        }
    const lumOf = centres.map((c) => 0.3 * c[0]! + 0.59 * c[1]! + 0.11 * c[2]!);
    const far = (a: number, b: number) =>
        Math.hypot(
            centres[a]![0]! - centres[b]![0]!,
            centres[a]![1]! - centres[b]![1]!,
            centres[a]![2]! - centres[b]![2]!,
        ) > 38;
    const edges = new Uint8Array(n);
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = y * w + x;
            for (const j of [x < w - 1 ? i + 1 : -1, y < h - 1 ? i + w : -1]) {
                if (j < 0 || !far(major[i]!, major[j]!)) continue;
                edges[lumOf[major[i]!]! <= lumOf[major[j]!]! ? i : j] = 1;
            }
        }
    return edges;
}

/** Hatching of the dark areas that lie near the lines, in two crossing layers. */
export function hatching(lum: Float32Array, edges: Uint8Array, w: number, h: number, u: number): Stroke[] {
    const soft = blur(lum, w, h, 3 * u);
    const notEdge = new Uint8Array(edges.length);
    for (let i = 0; i < edges.length; i++) notEdge[i] = edges[i] ? 0 : 1;
    const nearEdge = distanceMap(notEdge, w, h, false);
    const [q20, q7] = quantiles(soft, [0.2, 0.07]) as [number, number];
    const layers = [
        { threshold: Math.min(0.36, q20), angle: Math.PI / 4 + 0.1, gap: 11 * u },
        { threshold: Math.min(0.18, q7), angle: -Math.PI / 4 + 0.1, gap: 11 * u * 1.3 },
    ];
    const half = Math.hypot(w, h) / 2;
    const cx = w / 2;
    const cy = h / 2;
    const step = 2.5 * u;
    const runs: Stroke[] = [];
    layers.forEach((layer, li) => {
        let lineNo = 0;
        for (let off = -half; off <= half; off += layer.gap, lineNo++) {
            const a = layer.angle + (smoothNoise(off / (60 * u), li + 7) - 0.5) * 0.12;
            const dx = Math.cos(a);
            const dy = Math.sin(a);
            let run: StrokePoint[] = [];
            let runNo = 0;
            let limit = 70 * u * (0.7 + 0.6 * hash(li * 1000 + lineNo * 7.13));
            const close = () => {
                if (run.length > 4) runs.push({ p: run, r: 0.8 * u });
                run = [];
                runNo++;
                limit = 70 * u * (0.7 + 0.6 * hash(li * 1000 + lineNo * 7.13 + runNo * 1.7));
            };
            for (let t = -half; t <= half; t += step) {
                const x = cx - dy * off + dx * t;
                const y = cy + dx * off + dy * t;
                const xi = Math.round(x);
                const yi = Math.round(y);
                const inside = xi >= 0 && yi >= 0 && xi < w && yi < h;
                const i = yi * w + xi;
                const take = inside && soft[i]! < layer.threshold && nearEdge[i]! <= 55 * u;
                if (take && run.length * step < limit) run.push([x, y, 0.8 * u]);
                else if (run.length) close();
            }
            if (run.length) close();
        }
    });
    return orderInCells(runs, 150 * u).map((s) => ({ ...s, r: 0.6 * u, kind: "hatch" as const }));
}

/** Strokes ordered by the cell of their first point: row by row, alternating direction per row. */
function orderInCells(strokes: Stroke[], cell: number): Stroke[] {
    const keyed = strokes.map((s, k) => {
        const row = Math.floor(s.p[0]![1] / cell);
        const col = Math.floor(s.p[0]![0] / cell);
        return { s, k, row, col: row % 2 ? -col : col };
    });
    keyed.sort((a, b) => a.row - b.row || a.col - b.col || a.k - b.k);
    return keyed.map((e) => e.s);
}
