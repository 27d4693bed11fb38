// Where each part of a mark goes in the frame, shared by the drawing and by the clip rectangle: the drawn bounds of
// a mark are worked out from the same layout the painter uses. Pure and in frame pixels.

import type { TypeStyle } from "../card/cardTypes";
import { iconCount } from "./markKinds";

export type Pt = [number, number];
export type PxBox = [number, number, number, number];

/** What a mark clip is drawn from; its JSON text is the clip's key. */
export interface MarkInputs {
    kind: string;
    w: number;
    h: number;
    /** The thing's box in frame pixels (marks on a thing). */
    box?: PxBox;
    /** The mark's point in frame pixels (free-standing marks). */
    at?: Pt;
    text?: string;
    sub?: string;
    lines?: { text: string; atMs: number }[];
    icon: string;
    count: number;
    size: number;
    action: string;
    who?: string;
    small?: boolean;
    object?: string;
    /** The box a route sets off from, in frame pixels. */
    from?: PxBox;
    type: TypeStyle;
    accent: string;
    seed: number;
    rect: { x: number; y: number; w: number; h: number };
    clipMs: number;
}

export type LayoutInputs = Omit<MarkInputs, "rect" | "clipMs">;

/** Width of a text estimated from its characters, as placement and bounds reckon it. */
export const textWidth = (text: string, px: number): number => Array.from(text).length * px * 0.56;

export const unitOf = (i: Pick<LayoutInputs, "w" | "h" | "size">): number => (Math.min(i.w, i.h) / 1080) * i.size;
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));
const scaleOf = (i: LayoutInputs) => i.type.sizeFactor || 1;
const boxOf = (i: LayoutInputs): PxBox => i.box ?? [i.w * 0.4, i.h * 0.4, i.w * 0.6, i.h * 0.6];
const pointOf = (i: LayoutInputs): Pt => i.at ?? [i.w / 2, i.h * 0.22];
const union = (boxes: PxBox[]): PxBox => [
    Math.min(...boxes.map((b) => b[0])),
    Math.min(...boxes.map((b) => b[1])),
    Math.max(...boxes.map((b) => b[2])),
    Math.max(...boxes.map((b) => b[3])),
];
const around = (p: Pt, r: number): PxBox => [p[0] - r, p[1] - r, p[0] + r, p[1] + r];
const grow = (b: PxBox, d: number): PxBox => [b[0] - d, b[1] - d, b[2] + d, b[3] + d];

// ---- counters -------------------------------------------------------------------------------------------------

export interface CounterText {
    prefix: string;
    value: number;
    decimals: number;
    suffix: string;
    /** Whether the number is written with thousands separators. */
    grouped: boolean;
}

/** The number a counter counts up to, with what stands before and after it; none when the text has no number. */
export function counterText(text: string): CounterText | undefined {
    const m = /^(.*?)(\d[\d,]*(?:\.\d+)?)(.*)$/su.exec(text.trim());
    if (!m) return undefined;
    const digits = m[2]!;
    const value = Number(digits.replace(/,/gu, ""));
    if (!Number.isFinite(value)) return undefined;
    const dot = digits.indexOf(".");
    return {
        prefix: m[1]!,
        value,
        decimals: dot < 0 ? 0 : digits.length - dot - 1,
        suffix: m[3]!,
        grouped: digits.includes(",") || value >= 10000,
    };
}

/** A counter's text at a share of its count: decimals kept, thousands separated. */
export function counterAt(c: CounterText, share: number): string {
    const v = c.value * clamp(share, 0, 1);
    const fixed = v.toFixed(c.decimals);
    const [whole, frac] = fixed.split(".");
    const grouped = c.grouped ? whole!.replace(/\B(?=(\d{3})+(?!\d))/gu, ",") : whole!;
    return c.prefix + grouped + (frac !== undefined ? "." + frac : "") + c.suffix;
}

// ---- layouts of each kind -------------------------------------------------------------------------------------

export function circleRadii(i: LayoutInputs): [number, number] {
    const u = unitOf(i);
    const b = boxOf(i);
    return [((b[2] - b[0]) / 2) * 1.16 + 16 * u, ((b[3] - b[1]) / 2) * 1.22 + 16 * u];
}

export function tickPoints(i: LayoutInputs): [Pt, Pt, Pt] {
    const u = unitOf(i);
    const b = boxOf(i);
    const s = clamp(0.6 * Math.min(b[2] - b[0], b[3] - b[1]), 70 * u, 170 * u);
    const ax = b[2] - 0.3 * s;
    const ay = b[1] + 0.3 * s;
    return [
        [ax - 0.45 * s, ay],
        [ax - 0.12 * s, ay + 0.35 * s],
        [ax + 0.45 * s, ay - 0.42 * s],
    ];
}

export function arrowPoints(i: LayoutInputs): { start: Pt; control: Pt; end: Pt } {
    const u = unitOf(i);
    const b = boxOf(i);
    const cy = (b[1] + b[3]) / 2;
    const right = i.w - b[2] >= b[0];
    const room = right ? i.w - b[2] : b[0];
    const d = clamp(0.5 * room, 120 * u, 280 * u);
    const sx = right ? b[2] + d : b[0] - d;
    const sy = Math.max(20 * u, cy - 170 * u);
    const end: Pt = [right ? b[2] + 12 * u : b[0] - 12 * u, cy];
    return { start: [sx, sy], control: [sx + (end[0] - sx) * 0.15, cy - 20 * u], end };
}

export interface CalloutLayout {
    dot: Pt;
    /** Left end of the text and the title's baseline. */
    tx: number;
    ty: number;
    right: boolean;
    titleSize: number;
    subSize: number;
    textW: number;
}

export function calloutLayout(i: LayoutInputs): CalloutLayout {
    const u = unitOf(i);
    const b = boxOf(i);
    const title = i.text ?? "";
    const titleSize = Math.min(62 * u * scaleOf(i), (0.42 * i.w) / Math.max(1, Array.from(title).length * 0.56));
    const subSize = 40 * u;
    const textW = Math.max(textWidth(title, titleSize), textWidth(i.sub ?? "", subSize));
    const dot: Pt = [(b[0] + b[2]) / 2, b[1] + 0.35 * (b[3] - b[1])];
    const right = b[2] + 170 * u + textW <= i.w - 30 * u || b[0] - 170 * u - textW < 30 * u;
    const tx = right ? b[2] + 170 * u : b[0] - 170 * u - textW;
    const ty = Math.max(titleSize + 20 * u, dot[1] - 160 * u);
    return { dot, tx, ty, right, titleSize, subSize, textW };
}

export interface LinesLayout {
    size: number;
    texts: string[];
}

export function wordLines(i: LayoutInputs): LinesLayout {
    const u = unitOf(i);
    const texts = i.lines && i.lines.length > 0 ? i.lines.map((l) => l.text) : [i.text ?? ""];
    const shown = texts.map((t) => (i.type.upper ? t.toUpperCase() : t));
    const longest = Math.max(1, ...shown.map((t) => Array.from(t).length));
    const base = 118 * u * scaleOf(i) * (shown.length > 2 ? 0.8 : 1);
    return { size: Math.min(base, (0.86 * i.w) / (longest * 0.56)), texts: shown };
}

export function counterSize(i: LayoutInputs, shown: string): number {
    const u = unitOf(i);
    return Math.min(150 * u * scaleOf(i), (0.7 * i.w) / Math.max(1, Array.from(shown).length * 0.56));
}

export function stampSize(i: LayoutInputs): number {
    const u = unitOf(i);
    const n = Array.from(i.text ?? "").length;
    return Math.min(96 * u * scaleOf(i), (0.56 * i.w) / Math.max(1, n * 0.56));
}

export interface IconsLayout {
    n: number;
    rows: number;
    perRow: number;
    size: number;
    panel: PxBox;
    textSize: number;
}

export function iconsLayout(i: LayoutInputs): IconsLayout {
    const u = unitOf(i);
    const n = iconCount(i.count);
    const rows = n > 10 ? 2 : 1;
    const perRow = Math.ceil(n / rows);
    const size = Math.min(124 * u, (0.66 * i.w) / perRow / 1.25);
    const textSize = 50 * u;
    const [x, y] = pointOf(i);
    const pw = perRow * size * 1.25 + size * 0.5;
    const ph = rows * size * 1.25 + textSize * 1.5 + size * 0.5;
    return { n, rows, perRow, size, textSize, panel: [x - pw / 2, y - ph / 2, x + pw / 2, y + ph / 2] };
}

/** The scale a stamp slams in from. */
export const STAMP_SLAM = 1.7;

/** Figure units from the feet to the top of the head, of the cartoon figures. */
export const FIGURE_UNITS = 640;

export interface FigureLayout {
    /** Where the figure stands (its feet) once it has arrived. */
    x: number;
    feet: number;
    height: number;
    /** It stands right of the thing. */
    right: boolean;
}

export function figureLayout(i: LayoutInputs): FigureLayout {
    const b = boxOf(i);
    const height = i.small ? clamp(0.17 * (b[3] - b[1]), 0.1 * i.h, 0.2 * i.h) : 0.3 * i.h;
    const right = i.w - b[2] >= b[0];
    const half = (height / FIGURE_UNITS) * 160;
    const x = clamp(right ? b[2] + half : b[0] - half, half, i.w - half);
    return { x, feet: Math.min(b[3], i.h * 0.96), height, right };
}

export interface RouteLayout {
    start: Pt;
    control: Pt;
    end: Pt;
    vehicle: number;
}

export function routeLayout(i: LayoutInputs): RouteLayout {
    const u = unitOf(i);
    const b = boxOf(i);
    const end: Pt = [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2];
    const start: Pt = i.from
        ? [(i.from[0] + i.from[2]) / 2, (i.from[1] + i.from[3]) / 2]
        : [end[0] < i.w / 2 ? 0.9 * i.w : 0.1 * i.w, clamp(end[1] - 0.14 * i.h, 0.15 * i.h, 0.7 * i.h)];
    const len = Math.hypot(end[0] - start[0], end[1] - start[1]);
    const control: Pt = [(start[0] + end[0]) / 2, Math.max(0.06 * i.h, (start[1] + end[1]) / 2 - 0.22 * len)];
    return { start, control, end, vehicle: clamp(0.15 * i.w, 120 * u, 320 * u) };
}

// ---- bounds ---------------------------------------------------------------------------------------------------

function rotatedBox(c: Pt, hw: number, hh: number, angle: number): PxBox {
    const cos = Math.abs(Math.cos(angle));
    const sin = Math.abs(Math.sin(angle));
    const rx = hw * cos + hh * sin;
    const ry = hw * sin + hh * cos;
    return [c[0] - rx, c[1] - ry, c[0] + rx, c[1] + ry];
}

/** The drawn bounds of a mark in frame pixels. */
export function markBounds(i: LayoutInputs): PxBox {
    const u = unitOf(i);
    const b = boxOf(i);
    const [px, py] = pointOf(i);
    switch (i.kind) {
        case "circle": {
            const [rx, ry] = circleRadii(i);
            const c: Pt = [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2];
            return [
                c[0] - rx * 1.17 - 5 * u,
                c[1] - ry * 1.17 - 5 * u,
                c[0] + rx * 1.17 + 5 * u,
                c[1] + ry * 1.17 + 5 * u,
            ];
        }
        case "underline": {
            const bow = 0.03 * (b[2] - b[0]);
            return [b[0] - 11 * u, b[3] + 7 * u, b[2] + 13 * u, b[3] + 23 * u + bow];
        }
        case "highlight": {
            const hw = clamp(0.55 * (b[3] - b[1]), 26 * u, 90 * u);
            const cy = (b[1] + b[3]) / 2;
            return [b[0] - 8 * u, cy - hw / 2, b[2] + 8 * u, cy + hw / 2];
        }
        case "cross":
            return grow(
                [
                    b[0] + 0.12 * (b[2] - b[0]),
                    b[1] + 0.12 * (b[3] - b[1]),
                    b[2] - 0.12 * (b[2] - b[0]),
                    b[3] - 0.12 * (b[3] - b[1]),
                ],
                7 * u,
            );
        case "tick":
            return grow(union(tickPoints(i).map((p) => around(p, 0))), 7 * u);
        case "arrow": {
            const a = arrowPoints(i);
            return grow(union([a.start, a.control, a.end].map((p) => around(p, 0))), 44 * u);
        }
        case "callout": {
            const l = calloutLayout(i);
            const text: PxBox = [
                l.tx,
                l.ty - l.titleSize,
                l.tx + l.textW,
                l.ty + 0.3 * l.titleSize + (i.sub ? 1.5 * l.subSize : 0),
            ];
            return union([around(l.dot, 24 * u), text]);
        }
        case "counter": {
            const c = counterText(i.text ?? "");
            const shown = c ? counterAt(c, 1) : (i.text ?? "");
            const s = counterSize(i, shown);
            const hw = (textWidth(shown, s) / 2) * 1.12 + 12 * u;
            const hh = s * 0.62 * 1.12 + 12 * u;
            return [px - hw, py - hh, px + hw, py + hh];
        }
        case "icons":
            return iconsLayout(i).panel;
        case "stamp": {
            // it slams in from 1.7 times its size
            const s = stampSize(i);
            const hw = (textWidth(i.text ?? "", s) / 2 + 0.45 * s) * STAMP_SLAM;
            const hh = (0.5 * s + 0.4 * s) * STAMP_SLAM;
            return rotatedBox([px, py], hw, hh, -0.13);
        }
        case "figure": {
            const f = figureLayout(i);
            const sc = f.height / FIGURE_UNITS;
            const body: PxBox = [f.x - 360 * sc, f.feet - f.height - 100 * sc, f.x + 360 * sc, f.feet + 40 * sc];
            if (i.action === "walk" || i.action === "run")
                return f.right ? [body[0], body[1], i.w, body[3]] : [0, body[1], body[2], body[3]];
            return body;
        }
        case "route": {
            const r = routeLayout(i);
            return grow(union([r.start, r.control, r.end].map((p) => around(p, 0))), r.vehicle / 2 + 20 * u);
        }
        default: {
            const l = wordLines(i);
            const widest = Math.max(...l.texts.map((t) => textWidth(t, l.size)));
            const hh = (l.texts.length * 1.08 * l.size) / 2;
            return rotatedBox([px, py], (widest / 2) * 1.12 + 11 * u, hh * 1.12 + 11 * u, -0.03);
        }
    }
}

/** A free-standing mark's point moved inward so its bounds keep 30 u from the frame's edges (when it fits). */
export function keptInside(i: LayoutInputs): Pt | undefined {
    if (!i.at) return undefined;
    const u = unitOf(i);
    const b = markBounds(i);
    const margin = 30 * u;
    const shift = (lo: number, hi: number, size: number) => {
        if (hi - lo > size - 2 * margin) return 0;
        if (lo < margin) return margin - lo;
        if (hi > size - margin) return size - margin - hi;
        return 0;
    };
    return [i.at[0] + shift(b[0], b[2], i.w), i.at[1] + shift(b[1], b[3], i.h)];
}

/** The clip rectangle: the bounds grown by 26 u, clamped to the frame, with even width and height. */
export function clipRect(i: LayoutInputs): { x: number; y: number; w: number; h: number } {
    const u = unitOf(i);
    const b = grow(markBounds(i), 26 * u);
    const even = (lo: number, hi: number, size: number): [number, number] => {
        let a = clamp(Math.floor(lo), 0, size);
        let z = clamp(Math.ceil(hi), 0, size);
        if (z - a < 2) {
            z = Math.min(size, a + 2);
            a = z - 2;
        }
        if ((z - a) % 2 === 1) {
            if (z < size) z++;
            else a--;
        }
        return [a, z];
    };
    const [x0, x1] = even(b[0], b[2], i.w);
    const [y0, y1] = even(b[1], b[3], i.h);
    return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}
