// The mask of the "wash" colouring: a soft white area whose wavy right edge sweeps across the item as
// its colour washes in, made at half the item's size in 48 steps and laid over the item at full size.
// The soft edge is a blur of the area's shape worked out on plain numbers, as the engines' canvas blur
// does it (three box blurs across, three down), and only in the band the edge can reach: left of it
// every column is the same blurred side, right of it nothing. A step then costs a few milliseconds
// instead of a blurred canvas copy (tens to hundreds of milliseconds at 1080p), and the full-size mask
// is kept and mended only over the columns where two steps differ.
import { type AnyCanvas, context2d, makeCanvas } from "../canvas";
import { smoothNoise } from "./strokes/tools";

/** The steps the wash goes through from none to all. */
export const WASH_STEPS = 48;
/** Points down the wavy edge. */
const EDGE_POINTS = 24;

/** The mask's size (half the item's) and the radius of its soft edge, px. */
export function washGeometry(w: number, h: number, u: number): { hw: number; hh: number; radius: number } {
    return {
        hw: Math.max(1, Math.round(w / 2)),
        hh: Math.max(1, Math.round(h / 2)),
        radius: Math.max(1, 22 * (u / 2)),
    };
}

/**
 * The wash area at step `step` of the half-size mask: the x of its right edge at each of the points
 * (k / 24 of the height down, k = 0 … 24). The area runs from the left side to that edge.
 */
export function washEdge(hw: number, hh: number, step: number, u: number): number[] {
    const d = hw;
    const xs: number[] = [];
    for (let k = 0; k <= EDGE_POINTS; k++) {
        const y = (k / EDGE_POINTS) * hh;
        xs.push(
            -0.2 * d +
                (1.6 * d * step) / WASH_STEPS +
                (smoothNoise(y / 40) - 0.5) * 120 * (u / 2) -
                (y / hh) * d * 0.22,
        );
    }
    return xs;
}

/** The step the wash (0 … 1) shows. */
export const washStep = (wash: number): number => Math.round(wash * WASH_STEPS);

/**
 * The box sizes of a Gaussian blur of standard deviation sigma made of three box blurs, as the filter
 * effects of the web specify: three boxes of d centred on the pixel when d is odd, else two of d, a half
 * pixel to either side, and one of d + 1. Each is [pixels before, pixels after] the output pixel.
 */
export function boxPasses(sigma: number): [number, number][] {
    const d = Math.max(1, Math.floor((sigma * 3 * Math.sqrt(2 * Math.PI)) / 4 + 0.5));
    if (d % 2) {
        const r = (d - 1) / 2;
        return [
            [r, r],
            [r, r],
            [r, r],
        ];
    }
    return [
        [d / 2, d / 2 - 1],
        [d / 2 - 1, d / 2],
        [d / 2, d / 2],
    ];
}

/**
 * One box blur along `n` values of `src` into `dst`, each the mean of the `before` values before it, itself
 * and the `after` values after it, with nothing beyond the ends. `stride` steps between values and
 * `lanes` neighbouring lines (one apart) are blurred together, so rows and columns both run in memory order.
 */
function boxPass(
    src: Float32Array,
    dst: Float32Array,
    n: number,
    stride: number,
    lanes: number,
    before: number,
    after: number,
    sums: Float64Array,
): void {
    const scale = 1 / (before + after + 1);
    sums.fill(0, 0, lanes);
    for (let k = 0; k < Math.min(after, n); k++) {
        const o = k * stride;
        for (let l = 0; l < lanes; l++) sums[l]! += src[o + l]!;
    }
    for (let x = 0; x < n; x++) {
        const add = x + after;
        if (add < n) {
            const o = add * stride;
            for (let l = 0; l < lanes; l++) sums[l]! += src[o + l]!;
        }
        const o = x * stride;
        for (let l = 0; l < lanes; l++) dst[o + l] = sums[l]! * scale;
        const drop = x - before;
        if (drop >= 0) {
            const p = drop * stride;
            for (let l = 0; l < lanes; l++) sums[l]! -= src[p + l]!;
        }
    }
}

/** The integral of clamp(v, 0, 1) from 0 to v. */
const rising = (v: number): number => (v <= 0 ? 0 : v < 1 ? (v * v) / 2 : v - 0.5);

/** The share of a pixel left of an edge that crosses its top at a and its bottom at b (from its left side). */
function coverage(a: number, b: number): number {
    if (Math.abs(b - a) < 1e-9) return Math.min(1, Math.max(0, a));
    return (rising(b) - rising(a)) / (b - a);
}

/** A value of 0 … 1 as the engine stores it, in 255ths. */
const byte = (v: number): number => Math.floor(v * 255 + 0.5);

/** One box blur along a single line: `boxPass` with one lane. */
function boxLine(src: Float32Array, dst: Float32Array, n: number, before: number, after: number): void {
    const scale = 1 / (before + after + 1);
    let sum = 0;
    for (let k = 0; k < Math.min(after, n); k++) sum += src[k]!;
    for (let x = 0; x < n; x++) {
        if (x + after < n) sum += src[x + after]!;
        dst[x] = sum * scale;
        if (x >= before) sum -= src[x - before]!;
    }
}

/** Three box blurs along `n` values of a line, in place, with `tmp` as working room. */
function blurLine(line: Float32Array, tmp: Float32Array, n: number, passes: [number, number][]) {
    let src = line;
    let dst = tmp;
    for (const [before, after] of passes) {
        boxLine(src, dst, n, before, after);
        [src, dst] = [dst, src];
    }
    if (src !== line) line.set(src.subarray(0, n));
}

interface WashShape {
    hw: number;
    hh: number;
    passes: [number, number][];
    /** How far the three blurs reach, px. */
    margin: number;
    /** The edge at the top and bottom of each row. */
    top: Float64Array;
    bottom: Float64Array;
    /** Columns before `start` are the same in every step; from `end` on the mask is empty. */
    start: number;
    end: number;
}

function washShape(hw: number, hh: number, step: number, u: number, radius: number): WashShape {
    const edge = washEdge(hw, hh, step, u);
    const passes = boxPasses(radius);
    const margin = passes.reduce((m, [a, b]) => m + Math.max(a, b), 0);
    const edgeAt = (y: number) => {
        const at = (y / hh) * EDGE_POINTS;
        const k = Math.min(EDGE_POINTS - 1, Math.floor(at));
        return edge[k]! + (edge[k + 1]! - edge[k]!) * (at - k);
    };
    const top = new Float64Array(hh);
    const bottom = new Float64Array(hh);
    let least = Infinity;
    let most = -Infinity;
    for (let y = 0; y < hh; y++) {
        top[y] = edgeAt(y);
        bottom[y] = edgeAt(y + 1);
        least = Math.min(least, top[y]!, bottom[y]!);
        most = Math.max(most, top[y]!, bottom[y]!);
    }
    const start = Math.max(0, Math.min(hw, Math.floor(least) - margin - 1));
    const end = Math.max(start, Math.min(hw, Math.ceil(most) + margin + 1));
    return { hw, hh, passes, margin, top, bottom, start, end };
}

/** The columns [start, end) where the mask at a step differs from the blurred side and from nothing. */
export function washBand(hw: number, hh: number, step: number, u: number, radius: number): [number, number] {
    const { start, end } = washShape(hw, hh, step, u, radius);
    return [start, end];
}

/**
 * The half-size mask's alpha bytes at a step over columns [from, to) (rows of to − from): the area's
 * shape, blurred across (kept in 255ths, as the engine keeps its first pass) and then down.
 */
export function washAlpha(
    hw: number,
    hh: number,
    step: number,
    u: number,
    radius: number,
    from = 0,
    to = hw,
): Uint8ClampedArray {
    const sh = washShape(hw, hh, step, u, radius);
    const { passes, margin } = sh;
    const width = Math.max(0, to - from);
    const out = new Uint8ClampedArray(width * hh);
    if (width === 0) return out;
    const sums = new Float64Array(Math.max(hw, hh) + 4 * margin + 4);
    // The share of each row a column keeps down the mask, near its top and bottom less: the blur down
    // of a full column.
    const tall = hh + 2 * margin;
    const down = new Float32Array(tall);
    down.fill(1, margin, margin + hh);
    blurLine(down, new Float32Array(tall), tall, passes);
    // Left of the band every row is covered from the left side on (to the mask's right side): one
    // blurred row serves all.
    const side = Math.min(to, sh.start);
    if (side > from) {
        const n = side + 2 * margin;
        const line = new Float32Array(n);
        line.fill(1, margin, Math.min(n, margin + hw));
        blurLine(line, new Float32Array(n), n, passes);
        for (let x = from; x < side; x++) {
            const across = byte(line[margin + x]!) / 255;
            for (let y = 0; y < hh; y++) out[y * width + x - from] = byte(across * down[margin + y]!);
        }
    }
    // The band: each row across from `margin` before it, then the band's columns down together.
    const a0 = Math.max(from, sh.start);
    const a1 = Math.min(to, sh.end);
    if (a1 <= a0) return out;
    const cols = a1 - a0;
    const n = cols + 2 * margin;
    const line = new Float32Array(n);
    const tmp = new Float32Array(n);
    let col = new Float32Array(cols * tall);
    let next = new Float32Array(cols * tall);
    for (let y = 0; y < hh; y++) {
        // The edge enters the row at e0 and leaves it at e1: each pixel is covered by the share of its
        // area left of the edge, in 255ths as the engine fills shapes.
        const e0 = sh.top[y]!;
        const e1 = sh.bottom[y]!;
        const full = Math.min(e0, e1);
        const reach = Math.max(e0, e1);
        for (let k = 0; k < n; k++) {
            const x = a0 - margin + k;
            line[k] =
                x < 0 || x >= reach || x >= hw
                    ? 0
                    : x + 1 <= full
                      ? 1
                      : Math.floor(coverage(e0 - x, e1 - x) * 255) / 255;
        }
        blurLine(line, tmp, n, passes);
        const row = (y + margin) * cols;
        for (let k = 0; k < cols; k++) col[row + k] = byte(line[margin + k]!) / 255;
    }
    for (const [before, after] of passes) {
        boxPass(col, next, tall, cols, cols, before, after, sums);
        [col, next] = [next, col];
    }
    for (let y = 0; y < hh; y++) {
        const row = (y + margin) * cols;
        const o = y * width + a0 - from;
        for (let k = 0; k < cols; k++) out[o + k] = byte(col[row + k]!);
    }
    return out;
}

/** Writes alpha bytes (rows of `width`) as white into the canvas from column x. */
function putWhite(canvas: AnyCanvas, alpha: Uint8ClampedArray, x: number, width: number, height: number): void {
    const ctx = context2d(canvas);
    const pixels = ctx.createImageData(width, height);
    const d = pixels.data;
    for (let p = 0; p < alpha.length; p++) {
        const a = alpha[p]!;
        if (a === 0) continue;
        const o = p * 4;
        d[o] = 255;
        d[o + 1] = 255;
        d[o + 2] = 255;
        d[o + 3] = a;
    }
    ctx.putImageData(pixels, x, 0);
}

/**
 * The wash mask of one item at full size, as the half-size mask scaled up onto it. Going to another
 * step remakes only the columns where the two steps differ, at half size and then scaled.
 */
export class WashLayer {
    readonly canvas: AnyCanvas;
    /** The half-size mask at the step last asked for. */
    readonly half: AnyCanvas;
    private readonly hw: number;
    private readonly hh: number;
    private readonly radius: number;
    private step = -1;
    private band: [number, number] = [0, 0];

    constructor(
        private readonly w: number,
        private readonly h: number,
        private readonly u: number,
    ) {
        const g = washGeometry(w, h, u);
        this.hw = g.hw;
        this.hh = g.hh;
        this.radius = g.radius;
        this.half = makeCanvas(this.hw, this.hh);
        this.canvas = makeCanvas(w, h);
    }

    /** The full-size mask at wash (0 … 1), and the x from which it is empty. */
    at(wash: number): { canvas: AnyCanvas; clearFrom: number } {
        const step = washStep(wash);
        const { hw, hh, w, h } = this;
        if (step !== this.step) {
            const band = washBand(hw, hh, step, this.u, this.radius);
            const from = this.step < 0 ? 0 : Math.min(band[0], this.band[0]);
            const to = this.step < 0 ? hw : Math.max(band[1], this.band[1]);
            if (to > from) {
                putWhite(this.half, washAlpha(hw, hh, step, this.u, this.radius, from, to), from, to - from, hh);
                // Each pixel is sampled from the two nearest half-size columns: the pixels drawn from
                // the remade ones are remade, by the same whole-mask scaling, clipped.
                const x0 = Math.max(0, Math.floor(((from - 1) * w) / hw) - 1);
                const x1 = Math.min(w, Math.ceil(((to + 1) * w) / hw) + 1);
                const ctx = context2d(this.canvas);
                ctx.clearRect(x0, 0, x1 - x0, h);
                ctx.save();
                ctx.beginPath();
                ctx.rect(x0, 0, x1 - x0, h);
                ctx.clip();
                ctx.drawImage(this.half, 0, 0, w, h);
                ctx.restore();
            }
            this.step = step;
            this.band = band;
        }
        return { canvas: this.canvas, clearFrom: Math.min(w, Math.ceil(((this.band[1] + 1) * w) / hw) + 1) };
    }
}
