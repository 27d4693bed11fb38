// Icons, hand-drawn shapes and bar charts of the board, painted on their own canvases; shapes and
// chart lines also come back as strokes, so the board reveals them in the order they were drawn.
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { LIMITS } from "../../project/limits";
import { drawIcon } from "../icons/drawIcon";
import type { Rect } from "./layout";
import { handFont, type HandFont } from "./lettering";
import { smoothNoise } from "./strokes/tools";
import type { Stroke, StrokePoint } from "./strokes/types";

/** An icon of the icon table stroked at width 2.2 on its 24-unit grid with a 1-unit margin. */
export function paintIcon(icon: string, size: number, colour: string): AnyCanvas {
    const out = makeCanvas(size, size);
    drawIcon(context2d(out), icon, size / 2, size / 2, (size * 24) / 26, colour, 1, 2.2);
    return out;
}

export type ShapeKind = "arrow" | "circle" | "highlight" | "underline" | "box";

/** Width over height of a shape. */
export function shapeAspect(shape: string, tall: boolean): number {
    switch (shape) {
        case "arrow":
            return tall ? 0.6 : 1.8;
        case "underline":
            return 4;
        case "highlight":
            return 4.5;
        case "box":
            return 1.4;
        default:
            return 1;
    }
}

const HIGHLIGHT = "rgba(255,214,0,.55)";

/** Points along a line from a to b, jittered across by smooth noise. */
function jittered(
    a: [number, number],
    b: [number, number],
    n: number,
    amp: number,
    seed: number,
    r: number,
    bulge = 0,
): StrokePoint[] {
    const len = Math.hypot(b[0] - a[0], b[1] - a[1]) || 1;
    const nx = -(b[1] - a[1]) / len;
    const ny = (b[0] - a[0]) / len;
    return Array.from({ length: n }, (_, k) => {
        const t = n > 1 ? k / (n - 1) : 0;
        const off = (smoothNoise(t * 4, seed) - 0.5) * 2 * amp + Math.sin(Math.PI * t) * bulge;
        return [a[0] + (b[0] - a[0]) * t + nx * off, a[1] + (b[1] - a[1]) * t + ny * off, r];
    });
}

/** The strokes of a hand-drawn shape in a w × h box (half widths in the points and `r`). */
export function shapeStrokes(shape: string, w: number, h: number, tall: boolean): Stroke[] {
    const lw = Math.max(3, 0.07 * Math.min(w, h));
    const m = 1.5 * lw;
    const r = lw / 2;
    const amp = lw * 0.25;
    switch (shape) {
        case "arrow": {
            const vertical = tall;
            const a: [number, number] = vertical ? [w / 2, m] : [m, h / 2];
            const b: [number, number] = vertical ? [w / 2, h - m] : [w - m, h / 2];
            const cross = (vertical ? w : h) - 2 * m;
            const shaft = jittered(a, b, 41, amp, 3, r, -0.12 * cross);
            const head = Math.max(w, h) * 0.09 + 2 * lw;
            const dir = Math.atan2(b[1] - a[1], b[0] - a[0]);
            const wing = (s: number): Stroke => ({
                p: jittered(
                    b,
                    [b[0] - Math.cos(dir + s * 0.5) * head, b[1] - Math.sin(dir + s * 0.5) * head],
                    8,
                    amp * 0.5,
                    5 + s,
                    r,
                ),
                r,
            });
            return [{ p: shaft, r }, wing(1), wing(-1)];
        }
        case "circle": {
            const rx = w / 2 - m;
            const ry = h / 2 - m;
            const p: StrokePoint[] = Array.from({ length: 65 }, (_, k) => {
                const a = -2.4 + (k / 64) * 1.075 * Math.PI * 2;
                const wob = 1 + (smoothNoise(k / 6, 9) - 0.5) * 0.08;
                return [w / 2 + Math.cos(a) * rx * wob, h / 2 + Math.sin(a) * ry * wob, r];
            });
            return [{ p, r }];
        }
        case "highlight": {
            const band = 0.3 * h;
            return [
                { p: jittered([m, 0.4 * h], [w - m, 0.4 * h], 12, amp, 11, band), r: band },
                { p: jittered([w - m, 0.62 * h], [m, 0.62 * h], 12, amp, 12, band), r: band },
            ];
        }
        case "underline":
            return [
                { p: jittered([m, 0.4 * h], [w - m, 0.4 * h], 24, amp * 2, 13, r), r },
                { p: jittered([0.15 * w, 0.75 * h], [0.8 * w, 0.75 * h], 16, amp * 2, 14, r), r },
            ];
        default: {
            const c: [number, number][] = [
                [m, m + lw * 0.2],
                [w - m + lw * 0.3, m],
                [w - m, h - m - lw * 0.2],
                [m - lw * 0.2, h - m],
            ];
            return c.map((a, k) => ({ p: jittered(a, c[(k + 1) % 4]!, 12, amp, 20 + k, r), r }));
        }
    }
}

function strokePath(ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D, s: Stroke): void {
    ctx.beginPath();
    s.p.forEach(([x, y], k) => (k ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.stroke();
}

/** A shape painted in the colour (highlights in marker yellow), with its strokes. */
export function paintShape(
    shape: string,
    w: number,
    h: number,
    colour: string,
    tall: boolean,
): { canvas: AnyCanvas; strokes: Stroke[] } {
    const strokes = shapeStrokes(shape, w, h, tall);
    const canvas = makeCanvas(Math.max(1, Math.round(w)), Math.max(1, Math.round(h)));
    const ctx = context2d(canvas);
    const highlight = shape === "highlight";
    ctx.strokeStyle = highlight ? HIGHLIGHT : colour;
    ctx.lineCap = highlight ? "butt" : "round";
    ctx.lineJoin = "round";
    for (const s of strokes) {
        ctx.lineWidth = 2 * (s.r ?? 1);
        strokePath(ctx, s);
    }
    return { canvas, strokes };
}

export interface ChartData {
    points: readonly { label: string; value: number }[];
    prefix?: string;
    unit?: string;
}

export interface BarPlace {
    /** The bar's rectangle. */
    rect: Rect;
    /** The value label's box above it and the category label's box under the baseline. */
    valueBox: Rect;
    labelBox: Rect;
}

export interface BarLayout {
    p: number;
    axisX: number;
    baseY: number;
    slot: number;
    bars: BarPlace[];
}

/** The bars a board chart draws: its points up to the most a chart draws. */
const barsOf = (chart: ChartData) => chart.points.slice(0, LIMITS.chartPoints);

/** A value as a bar measures it: one that is not a finite number stands as 0. */
const measured = (v: number) => (Number.isFinite(v) ? Math.max(0, v) : 0);

/** Where the axes and bars of a chart sit in a w × h box. */
export function barLayout(chart: ChartData, w: number, h: number, rtl: boolean): BarLayout {
    const p = Math.max(3, 0.018 * Math.min(w, h));
    const axisX = (rtl ? 0.96 : 0.06) * w;
    const baseY = 0.8 * h;
    const points = barsOf(chart);
    const n = Math.max(1, points.length);
    const slot = (0.9 * w) / n;
    const top = Math.max(0, ...points.map((q) => measured(q.value)));
    const bars = points.map((q, k) => {
        const sx = rtl ? 0.92 * w - (k + 1) * slot : 0.08 * w + k * slot;
        // The share of the tallest first: a value near the largest number would overflow 0.6 h × value.
        const bh = Math.max(3 * p, top > 0 ? 0.6 * h * (measured(q.value) / top) : 0);
        const rect: Rect = [sx + 0.225 * slot, baseY - bh, 0.55 * slot, bh];
        return {
            rect,
            valueBox: [sx + 0.025 * slot, baseY - bh - 0.14 * h, 0.95 * slot, 0.13 * h] as Rect,
            labelBox: [sx + 0.025 * slot, baseY + 0.02 * h, 0.95 * slot, 0.16 * h] as Rect,
        };
    });
    return { p, axisX, baseY, slot, bars };
}

/** A value as a label: the prefix, at most one decimal with thousands separators, the unit. */
export function valueLabel(chart: ChartData, value: number): string {
    // From 10^21 on a number is written as JavaScript writes it (1e+308), as on the other charts: written out in
    // full with separators, the largest would take 400 characters.
    const num = Math.abs(value) < 1e21 ? value.toLocaleString("en-US", { maximumFractionDigits: 1 }) : String(value);
    return `${chart.prefix ?? ""}${num}${chart.unit ?? ""}`;
}

/** The most hatch lines of one bar: a bar on the largest analysis canvas (1500 px) holds a few hundred. */
const MAX_HATCH = 1000;

export interface PaintedChart {
    canvas: AnyCanvas;
    /** The labels alone, turned into strokes as text. */
    words: AnyCanvas;
    axes: Stroke[];
    bars: Stroke[][];
    /** Per bar, its two label boxes. */
    boxes: Rect[][];
}

/** A bar chart: jittered axes in the ink, hatched bars outlined in the accent, labels on their own canvas. */
export function paintChart(
    chart: ChartData,
    w: number,
    h: number,
    ink: string,
    accent: string,
    writing?: string,
): PaintedChart {
    const rtl = barsOf(chart).some((q) => /[\u0590-\u08FF]/u.test(q.label));
    const L = barLayout(chart, w, h, rtl);
    const r = L.p / 2;
    const axes: Stroke[] = [
        { p: jittered([L.axisX, 0.06 * h], [L.axisX, L.baseY], 14, r * 0.4, 31, r), r },
        { p: jittered([0.03 * w, L.baseY], [0.98 * w, L.baseY], 20, r * 0.4, 32, r), r },
    ];
    const bars = L.bars.map(({ rect: [x, y, bw, bh] }, k): Stroke[] => {
        const outline: Stroke = {
            p: [
                ...jittered([x, L.baseY], [x, y], 6, r * 0.3, 40 + k, r),
                ...jittered([x, y], [x + bw, y], 6, r * 0.3, 41 + k, r).slice(1),
                ...jittered([x + bw, y], [x + bw, L.baseY], 6, r * 0.3, 42 + k, r).slice(1),
            ],
            r,
        };
        const hatch: Stroke[] = [];
        const gap = 1.54 * L.p;
        for (let d = gap; d < bw + bh && hatch.length < MAX_HATCH; d += gap) {
            const a: [number, number] = [x + Math.max(0, d - bh), L.baseY - Math.min(d, bh)];
            const b: [number, number] = [x + Math.min(d, bw), L.baseY - Math.max(0, d - bw)];
            hatch.push({
                p: [
                    [a[0], a[1], r * 0.5],
                    [b[0], b[1], r * 0.5],
                ],
                r: r * 0.5,
                kind: "hatch",
            });
        }
        return [outline, ...hatch];
    });
    const canvas = makeCanvas(Math.max(1, Math.round(w)), Math.max(1, Math.round(h)));
    const ctx = context2d(canvas);
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    ctx.strokeStyle = ink;
    for (const s of axes) {
        ctx.lineWidth = 2 * s.r!;
        strokePath(ctx, s);
    }
    ctx.strokeStyle = accent;
    for (const list of bars)
        for (const s of list) {
            ctx.globalAlpha = s.kind === "hatch" ? 0.85 : 1;
            ctx.lineWidth = 2 * s.r!;
            strokePath(ctx, s);
        }
    ctx.globalAlpha = 1;
    const words = makeCanvas(canvas.width, canvas.height);
    const wctx = context2d(words);
    wctx.fillStyle = ink;
    wctx.textAlign = "center";
    wctx.textBaseline = "middle";
    const fit = (text: string, font: HandFont, px: number) => {
        wctx.font = `${px}px ${font.family}`;
        const tw = wctx.measureText(text).width;
        return tw > 0.95 * L.slot ? (px * 0.95 * L.slot) / tw : px;
    };
    const boxes = L.bars.map((bar, k) => {
        const q = chart.points[k]!;
        const value = valueLabel(chart, q.value);
        const vFont = handFont(writing, value, [], true);
        const cFont = handFont(writing, q.label, [], false);
        const vPx = fit(value, vFont, Math.min(0.12 * h, (0.95 * L.slot) / 3.2));
        wctx.font = `${vPx}px ${vFont.family}`;
        wctx.fillText(value, bar.valueBox[0] + bar.valueBox[2] / 2, bar.valueBox[1] + bar.valueBox[3] / 2);
        const cPx = fit(q.label, cFont, Math.min(0.11 * h, (0.95 * L.slot) / 4));
        wctx.font = `${cPx}px ${cFont.family}`;
        wctx.fillText(q.label, bar.labelBox[0] + bar.labelBox[2] / 2, bar.labelBox[1] + bar.labelBox[3] / 2);
        return [bar.valueBox, bar.labelBox];
    });
    return { canvas, words, axes, bars, boxes };
}
