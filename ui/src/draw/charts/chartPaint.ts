// What every chart kind paints with: the plot area under the title, the point entrances, the value
// texts and the shades of the accent.
import type { Palette } from "../backdrops";
import type { Ctx2D } from "../canvas";
import type { FrameBox } from "../frameBox";
import { mix } from "../math/colour";
import { easeOutCubic } from "../math/easing";
import { decimalsOf, formatNumber } from "../math/numbers";
import { fitText } from "../text/fit";
import { HEADING_FACE } from "../titles";
import { pointProgress } from "./chartTiming";
import type { Chart } from "./chartTypes";

/** The face of labels on charts and timelines, with its stand-in. */
export const LABEL_FACE = "Inter, sans-serif";

export interface Area {
    x: number;
    y: number;
    w: number;
    h: number;
}

export interface ChartPaint {
    ctx: Ctx2D;
    chart: Chart;
    /** The plot area: the frame box under the title. */
    area: Area;
    u: number;
    portrait: boolean;
    palette: Palette;
    buildMs: number;
    t: number;
}

/** The plot area of a frame box: under the title when there is one. */
export function plotArea(box: FrameBox, hasTitle: boolean): Area {
    const top = (hasTitle ? 150 : 20) * box.u;
    return { x: box.x, y: box.y + top, w: box.width, h: box.height - top };
}

/** Eased entrance of point k (0..1). */
export function entered(p: ChartPaint, k: number): number {
    return easeOutCubic(pointProgress(k, p.chart.points.length, p.buildMs, p.t));
}

/** A value as written on the chart, with the point's decimals, the prefix and the unit. */
export function valueText(chart: Chart, value: number, decimals: number): string {
    const unit = chart.unit ?? "";
    // A worded unit ("people", "years") stands apart from the figure; a sign ("%", "km") does not.
    const suffix = unit.length > 2 && /^\p{L}/u.test(unit) ? ` ${unit}` : unit;
    return formatNumber(value, decimals, true, chart.prefix ?? "", suffix);
}

/** Point k's value as written while it counts up with its entrance `shown` (0..1). */
export function countedValue(chart: Chart, value: number, shown: number): string {
    return valueText(chart, shown >= 1 ? value : value * shown, decimalsOf(value));
}

/** Shade of the accent for series entry i: alternating towards the background and the ink. */
const SHADES = [0, 0.35, 0.55, 0.7, 0.2, 0.45];
export function seriesColour(palette: Palette, i: number): string {
    const s = SHADES[i % SHADES.length]!;
    return i % 2 === 0 ? mix(palette.accent, palette.bg, s) : mix(palette.accent, palette.ink, s);
}

export interface TextOptions {
    weight: number;
    size: number;
    colour: string;
    face?: string;
    align?: CanvasTextAlign;
    baseline?: CanvasTextBaseline;
    /** The text shrinks to fit this width. */
    maxWidth?: number;
    alpha?: number;
}

/** One line of text; the caller's state is left as it was. */
export function paintLine(ctx: Ctx2D, text: string, x: number, y: number, o: TextOptions): void {
    const alpha = o.alpha ?? 1;
    if (!text || alpha <= 0) return;
    ctx.save();
    const face = o.face ?? LABEL_FACE;
    if (o.maxWidth !== undefined) fitText(ctx, text, o.weight, o.size, Math.max(1, o.maxWidth), face);
    else ctx.font = `${o.weight} ${o.size}px ${face}`;
    ctx.fillStyle = o.colour;
    ctx.globalAlpha *= alpha;
    ctx.textAlign = o.align ?? "center";
    ctx.textBaseline = o.baseline ?? "alphabetic";
    ctx.fillText(text, x, y);
    ctx.restore();
}

/** A value in the heading face. */
export const valueFace = HEADING_FACE;

/** A value: bold, in the heading face and the ink. */
export const valueStyle = (p: ChartPaint, size: number, o: Partial<TextOptions> = {}): TextOptions => ({
    weight: 700,
    size,
    colour: p.palette.ink,
    face: valueFace,
    ...o,
});

/** A label: regular, in the label face, muted. */
export const labelStyle = (p: ChartPaint, size: number, o: Partial<TextOptions> = {}): TextOptions => ({
    weight: 500,
    size,
    colour: p.palette.muted,
    ...o,
});

/** The largest value, or 1 when none is above 0 (zero charts draw flat, never divide by zero). */
export function largest(values: readonly number[]): number {
    const max = Math.max(0, ...values);
    return max > 0 ? max : 1;
}
