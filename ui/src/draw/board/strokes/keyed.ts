// Line art keyed off its paper: the paper colour found on the border, every pixel un-mixed from it
// into colour and coverage, dark neutral pixels taken as ink, the ink split into lines and filled
// areas, and the result tinted for the pen (chalk, neon, pencil, dark ink on dark paper).
import { clamp01, distanceMap, hash, luma } from "./tools";
import type { PenFamily, Rgba } from "./types";

/** The median of the border pixels that look like paper, per channel in [0, 1]. */
function paperColour(px: Rgba, dark: boolean): [number, number, number] {
    const { width: w, height: h, data } = px;
    const bx = Math.max(1, Math.round(0.03 * w));
    const by = Math.max(1, Math.round(0.03 * h));
    const chans: [number[], number[], number[]] = [[], [], []];
    let k = 0;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            if (!(x < bx || y < by || x >= w - bx || y >= h - by)) continue;
            if (k++ % 2) continue;
            const i = (y * w + x) * 4;
            const l = luma(data[i]!, data[i + 1]!, data[i + 2]!);
            if (dark ? l > 0.35 : l < 0.75) continue;
            for (let c = 0; c < 3; c++) chans[c]!.push(data[i + c]! / 255);
        }
    const median = (v: number[]) => {
        v.sort((a, b) => a - b);
        return v[Math.floor(v.length / 2)]!;
    };
    if (!chans[0].length) return dark ? [0, 0, 0] : [1, 1, 1];
    return [median(chans[0]), median(chans[1]), median(chans[2])];
}

export interface Keyed {
    /** The picture keyed off its paper. */
    full: Rgba;
    /** The ink alone. */
    ink: Rgba;
    inkMask: Uint8Array;
    colourMask: Uint8Array;
}

/** Keys the picture off its paper and sorts its pixels into ink and colour. */
export function keyPicture(px: Rgba, dark: boolean): Keyed {
    const { width: w, height: h, data } = px;
    const n = w * h;
    const paper = paperColour(px, dark);
    const full = new Uint8ClampedArray(n * 4);
    const ink = new Uint8ClampedArray(n * 4);
    const inkMask = new Uint8Array(n);
    const colourMask = new Uint8Array(n);
    for (let i = 0; i < n; i++) {
        const v: [number, number, number] = [data[i * 4]! / 255, data[i * 4 + 1]! / 255, data[i * 4 + 2]! / 255];
        let m = 0;
        for (let c = 0; c < 3; c++) {
            const p = paper[c]!;
            const cov = dark ? (v[c]! - p) / Math.max(0.05, 1 - p) : (p - v[c]!) / Math.max(0.05, p);
            if (cov > m) m = cov;
        }
        m = dark ? clamp01((m - 0.2) / 0.8) : clamp01((m - 0.08) / 0.92);
        if (m > 0.002) {
            for (let c = 0; c < 3; c++) full[i * 4 + c] = Math.round((paper[c]! + (v[c]! - paper[c]!) / m) * 255);
            full[i * 4 + 3] = Math.round(255 * m);
        }
        const l = luma(data[i * 4]!, data[i * 4 + 1]!, data[i * 4 + 2]!);
        const chroma = Math.max(...v) - Math.min(...v);
        const s = (dark ? clamp01((l - 0.45) / 0.3) : clamp01((0.62 - l) / 0.3)) * clamp01((0.45 - chroma) / 0.2);
        if (s > 0.35) inkMask[i] = 1;
        else if (m > 0.08) colourMask[i] = 1;
        if (s > 0.02) {
            for (let c = 0; c < 3; c++) ink[i * 4 + c] = full[i * 4 + c]!;
            ink[i * 4 + 3] = full[i * 4 + 3]! * Math.min(1, 1.6 * s);
        }
    }
    return {
        full: { width: w, height: h, data: full },
        ink: { width: w, height: h, data: ink },
        inkMask,
        colourMask,
    };
}

/** Ink pixels near the inside of wide areas are fill; the rest are lines (a is the line width). */
export function splitLinesAndFills(
    mask: Uint8Array,
    w: number,
    h: number,
    a: number,
): { lines: Uint8Array; fills: Uint8Array } {
    const dist = distanceMap(mask, w, h);
    const notDeep = new Uint8Array(w * h);
    for (let i = 0; i < w * h; i++) notDeep[i] = dist[i]! > a ? 0 : 1;
    // Distance of every pixel to the nearest deep pixel (deep pixels are the background here).
    const toDeep = distanceMap(notDeep, w, h, false);
    const lines = new Uint8Array(w * h);
    const fills = new Uint8Array(w * h);
    let anyDeep = false;
    for (let i = 0; i < w * h; i++) if (!notDeep[i]) anyDeep = true;
    for (let i = 0; i < w * h; i++) {
        if (!mask[i]) continue;
        if (anyDeep && toDeep[i]! <= a - 2) fills[i] = 1;
        else lines[i] = 1;
    }
    return { lines, fills };
}

export type Tint = "chalk" | "neon" | "pencil" | "darkink" | "chalkkeep" | undefined;

export function tintFor(pen: PenFamily, dark: boolean): Tint {
    if (dark) return pen === "chalk" ? "chalkkeep" : pen === "neon" ? undefined : "darkink";
    return pen === "chalk" || pen === "neon" || pen === "pencil" ? pen : undefined;
}

/** Tints a keyed picture for the pen, in place. */
export function applyTint(px: Rgba, tint: Tint): void {
    if (!tint) return;
    const d = px.data;
    const n = px.width * px.height;
    for (let i = 0; i < n; i++) {
        const k = i * 4;
        if (!d[k + 3]) continue;
        const r = d[k]!;
        const g = d[k + 1]!;
        const b = d[k + 2]!;
        const l = luma(r, g, b);
        const c = (Math.max(r, g, b) - Math.min(r, g, b)) / 255;
        const noise = hash(i * 0.913);
        const grey = c < 0.25;
        let a = d[k + 3]!;
        if (tint === "chalk") {
            if (grey) {
                const v = 225 + 20 * (1 - l);
                d[k] = v;
                d[k + 1] = v;
                d[k + 2] = v - 8;
            } else {
                d[k] = 0.6 * r + 100;
                d[k + 1] = 0.6 * g + 100;
                d[k + 2] = 0.6 * b + 96;
            }
            a *= (0.55 + 0.45 * (1 - 0.9 * noise * noise)) * (grey ? 1 : 0.85);
        } else if (tint === "neon") {
            if (grey) {
                const v = 200 + 55 * (1 - l);
                d[k] = 0.92 * v;
                d[k + 1] = v;
                d[k + 2] = 255;
            } else {
                const top = Math.max(r, g, b, 1);
                d[k] = (r * 255) / top;
                d[k + 1] = (g * 255) / top;
                d[k + 2] = (b * 255) / top;
                a *= 0.8;
            }
        } else if (tint === "darkink") {
            if (grey) {
                d[k] = 29;
                d[k + 1] = 35;
                d[k + 2] = 48;
            }
        } else if (tint === "chalkkeep") {
            a *= 0.6 + 0.4 * (1 - noise * noise);
        } else if (grey) {
            d[k] = 58;
            d[k + 1] = 54;
            d[k + 2] = 50;
            const p = hash(i * 0.37);
            a *= 1 - 0.5 * p * p;
        }
        d[k + 3] = a;
    }
}

/** The mask of a keyed picture's visible pixels, for colour mode "none" where the whole picture is line art. */
export function alphaMask(px: Rgba, above: number): Uint8Array {
    const n = px.width * px.height;
    const out = new Uint8Array(n);
    for (let i = 0; i < n; i++) out[i] = px.data[i * 4 + 3]! > above ? 1 : 0;
    return out;
}
