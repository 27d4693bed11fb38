// Shapes and effects the prop routines are built from: flat fills with the figures' dark outline, and
// the motion details (smoke, lit windows, muzzle flash, rain, glow) drawn from the motion's state.
import { circle, ellipse, paint, poly, shade, type Ink } from "../figures/figureTypes";

export { shade };

export interface Variant {
    id: string;
    name: string;
    color: string;
    accent: string;
}

/** What a prop routine draws for: seconds, its variant, its motion and the seconds since the motion began. */
export interface PropState {
    t: number;
    variant?: string;
    motion?: string;
    m?: number;
}

/** The drawing state a routine receives: the motion (only when the prop can do it) and its progress. */
export interface PropPaint {
    k: Ink;
    v: Variant;
    t: number;
    motion: string | undefined;
    m: number;
    p: number;
}

export type Pts = readonly (readonly [number, number])[];

export function rr(
    k: Ink,
    x: number,
    y: number,
    w: number,
    h: number,
    r: number,
    fill: string | undefined,
    width = 7,
): void {
    k.ctx.beginPath();
    k.ctx.roundRect(x, y, w, h, Math.max(0, Math.min(r, Math.abs(w) / 2, Math.abs(h) / 2)));
    paint(k, fill, width);
}

export function el(
    k: Ink,
    x: number,
    y: number,
    rx: number,
    ry: number,
    fill: string | undefined,
    rot = 0,
    width = 7,
): void {
    ellipse(k, x, y, rx, ry, rot);
    paint(k, fill, width);
}

export function ring(k: Ink, x: number, y: number, r: number, fill: string | undefined, width = 7): void {
    circle(k, x, y, r);
    paint(k, fill, width);
}

export function pg(k: Ink, pts: Pts, fill: string | undefined, width = 7): void {
    poly(k, pts);
    paint(k, fill, width);
}

/** An open stroke through points in the outline colour, or in a colour of its own. */
export function ln(k: Ink, pts: Pts, width = 7, colour?: string): void {
    const c = k.ctx;
    c.beginPath();
    pts.forEach(([x, y], i) => (i === 0 ? c.moveTo(x, y) : c.lineTo(x, y)));
    if (colour && k.halo === 0) {
        c.strokeStyle = colour;
        c.lineWidth = width;
        c.stroke();
    } else paint(k, undefined, width);
}

/** A wheel resting on the ground at x with radius r. */
export function wheel(k: Ink, x: number, r: number, turn = 0): void {
    ring(k, x, -r, r, "#3a3a40");
    ring(k, x, -r, r * 0.45, "#9aa0a6", 5);
    if (k.halo > 0) return;
    ln(
        k,
        [
            [x + Math.cos(turn) * r * 0.45, -r + Math.sin(turn) * r * 0.45],
            [x - Math.cos(turn) * r * 0.45, -r - Math.sin(turn) * r * 0.45],
        ],
        5,
    );
}

/** Windows in a grid; lit windows turn yellow one after another as `lit` goes from 0 to 1. */
export function windows(
    k: Ink,
    x: number,
    y: number,
    cols: number,
    rows: number,
    w: number,
    h: number,
    gap: number,
    lit: number,
    glass = "#cfe3ef",
): void {
    const n = cols * rows;
    for (let i = 0; i < n; i++) {
        const on = lit > 0 && ((i * 7) % n) / n < lit;
        rr(k, x + (i % cols) * (w + gap), y + Math.floor(i / cols) * (h + gap), w, h, 3, on ? "#f7d54a" : glass, 5);
    }
}

/** Puffs of smoke rising from a point, looping with the time. */
export function smoke(k: Ink, x: number, y: number, t: number, size = 1): void {
    if (k.halo > 0) return;
    for (let i = 0; i < 3; i++) {
        const ph = (t * 0.5 + i / 3) % 1;
        const c = k.ctx;
        c.globalAlpha = 0.8 * (1 - ph);
        ring(k, x + 18 * Math.sin(t * 2 + i) * size, y - ph * 170 * size, (22 + 34 * ph) * size, "#c9c9cc", 5);
        c.globalAlpha = 1;
    }
}

/** A flash of fire at a muzzle, strongest at the start of the shot. */
export function flash(k: Ink, x: number, y: number, p: number, dir = 1): void {
    const s = p > 0 && p < 0.45 ? Math.sin((Math.PI * p) / 0.45) : 0;
    if (s <= 0 || k.halo > 0) return;
    pg(
        k,
        [
            [x, y - 22 * s],
            [x + dir * 90 * s, y - 40 * s],
            [x + dir * 60 * s, y],
            [x + dir * 110 * s, y + 30 * s],
            [x, y + 22 * s],
        ],
        "#f7a52a",
        5,
    );
    el(k, x + dir * 30 * s, y, 26 * s, 14 * s, "#fde58a", 0, 0);
}

/** A soft glow behind a point, breathing with the time. */
export function glow(k: Ink, x: number, y: number, r: number, t: number, colour = "#fde58a"): void {
    if (k.halo > 0) return;
    const c = k.ctx;
    c.globalAlpha = 0.35 + 0.2 * Math.sin(t * 4);
    ring(k, x, y, r * (1 + 0.06 * Math.sin(t * 4)), colour, 0);
    c.globalAlpha = 1;
}

/** Lines of falling rain under a cloud. */
export function rain(k: Ink, x0: number, x1: number, y: number, t: number, fall: number): void {
    if (k.halo > 0) return;
    for (let x = x0; x <= x1; x += 36) {
        const ph = (t * 1.6 + ((x * 0.013) % 1)) % 1;
        const yy = y + ph * fall;
        ln(
            k,
            [
                [x, yy],
                [x - 8, yy + 30],
            ],
            5,
            "#3a8fd8",
        );
    }
}

/** The scale of a pulsing prop. */
export const pulse = (t: number): number => 1 + 0.06 * Math.sin(t * 6);
