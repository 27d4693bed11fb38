// Charts of bars: upright bars, horizontal bars, a race of bars changing places, two bars face to
// face, and one bar split into shares.
import { mix, withAlpha } from "../math/colour";
import { easeInOutCubic, easeOutBack, easeOutCubic, progress } from "../math/easing";
import { decimalsOf, sharesOfSum } from "../math/numbers";
import {
    countedValue,
    entered,
    largest,
    paintLine,
    labelStyle,
    valueStyle,
    seriesColour,
    valueFace,
    valueText,
    type ChartPaint,
} from "./chartPaint";
import type { ChartPoint } from "./chartTypes";

/** A bar with rounded top corners standing on y = bottom. */
function uprightBar(p: ChartPaint, x: number, bottom: number, w: number, h: number, colour: string): void {
    if (h <= 0 || w <= 0) return;
    const r = Math.min(14 * p.u, w / 2, h);
    p.ctx.fillStyle = colour;
    p.ctx.beginPath();
    p.ctx.roundRect(x, bottom - h, w, h, [r, r, 0, 0]);
    p.ctx.fill();
}

/** Sizes of the words of a standing bar: value above it, label under the baseline. */
interface BarWords {
    value: number;
    label: number;
    labelWeight: number;
    /** Gap between the bar top and the value, and between the baseline and the label. */
    gap: number;
    maxWidth: number;
}

/** A standing bar of point k grown to height h, its value counting above it and its label under it. */
function standingBar(
    p: ChartPaint,
    k: number,
    cx: number,
    bottom: number,
    w: number,
    h: number,
    colour: string,
    words: BarWords,
): void {
    const pt = p.chart.points[k]!;
    const e = entered(p, k);
    const alpha = Math.min(1, 4 * e);
    const { value, label, labelWeight, gap, maxWidth } = words;
    uprightBar(p, cx - w / 2, bottom, w, h * e, colour);
    paintLine(
        p.ctx,
        countedValue(p.chart, pt.value, e),
        cx,
        bottom - h * e - gap,
        valueStyle(p, value, { maxWidth, alpha }),
    );
    paintLine(
        p.ctx,
        pt.label,
        cx,
        bottom + gap + 2 * p.u,
        labelStyle(p, label, { weight: labelWeight, baseline: "top", maxWidth, alpha }),
    );
}

/** A bar lying from x, rounded at both ends. */
function lyingBar(p: ChartPaint, x: number, y: number, length: number, thickness: number, colour: string): void {
    if (length <= 0 || thickness <= 0) return;
    p.ctx.fillStyle = colour;
    p.ctx.beginPath();
    p.ctx.roundRect(x, y, length, thickness, Math.min(thickness / 2, length / 2));
    p.ctx.fill();
}

export function bar(p: ChartPaint): void {
    const { ctx, chart, area, u, palette } = p;
    const points = chart.points;
    const n = points.length;
    const baseline = area.y + area.h - 64 * u;
    const full = baseline - (area.y + 64 * u);
    const top = largest(points.map((pt) => pt.value));
    const tallest = points.findIndex((pt) => pt.value === Math.max(...points.map((q) => q.value)));
    const slot = area.w / n;
    const width = Math.min(0.64 * slot, 190 * u);
    // The baseline rule draws out from the left.
    ctx.fillStyle = palette.faint;
    ctx.fillRect(area.x, baseline - 1.5 * u, area.w * progress(p.t, 0, 400), 3 * u);
    points.forEach((pt, k) => {
        const colour = k === tallest ? palette.accent : mix(palette.accent, palette.bg, 0.4);
        const words = { value: 44 * u, label: 30 * u, labelWeight: 500, gap: 14 * u, maxWidth: slot * 0.95 };
        standingBar(
            p,
            k,
            area.x + slot * (k + 0.5),
            baseline,
            width,
            Math.max(0, (pt.value / top) * full),
            colour,
            words,
        );
    });
}

/** Rows of lying bars: row geometry shared by horizontal bars and races. */
function rows(p: ChartPaint, n: number) {
    const row = Math.min(p.area.h / n, 150 * p.u);
    const top = p.area.y + (p.area.h - row * n) / 2;
    const thickness = 0.36 * row;
    const valueColumn = 170 * p.u;
    const track = p.area.w - valueColumn;
    return { row, top, thickness, track, valueX: p.area.x + p.area.w };
}

/** One row: label over a faint track, the bar and its value at the right. */
function barRow(
    p: ChartPaint,
    y: number,
    geometry: ReturnType<typeof rows>,
    label: string,
    length: number,
    colour: string,
    value: string,
    alpha: number,
): void {
    const { ctx, area, u, palette } = p;
    const { row, thickness, track, valueX } = geometry;
    const barY = y + 0.62 * row - thickness / 2;
    paintLine(ctx, label, area.x, barY - 10 * u, {
        weight: 600,
        size: 32 * u,
        colour: palette.ink,
        align: "left",
        maxWidth: track,
        alpha,
    });
    lyingBar(p, area.x, barY, track, thickness, withAlpha(palette.faint, 0.5));
    lyingBar(p, area.x, barY, length, thickness, colour);
    paintLine(
        ctx,
        value,
        valueX,
        barY + thickness / 2,
        valueStyle(p, Math.min(40 * u, 0.8 * row), { align: "right", baseline: "middle", maxWidth: 160 * u, alpha }),
    );
}

export function hbar(p: ChartPaint): void {
    const { chart, palette } = p;
    // Largest first; the order of equal values stays as planned.
    const order = chart.points.map((pt, k) => ({ pt, k })).sort((a, b) => b.pt.value - a.pt.value);
    const g = rows(p, order.length);
    const top = largest(order.map((o) => o.pt.value));
    order.forEach(({ pt, k }, r) => {
        const e = entered(p, k);
        const length =
            e > 0 ? Math.max(g.thickness, (Math.max(0, pt.value) / top) * g.track * e) * Math.min(1, 4 * e) : 0;
        const colour = r === 0 ? palette.accent : mix(palette.accent, palette.bg, 0.35);
        barRow(p, g.top + r * g.row, g, pt.label, length, colour, countedValue(chart, pt.value, e), Math.min(1, 4 * e));
    });
}

const startOf = (pt: ChartPoint): number => pt.from ?? 0;

/** Rank of each point (0 = top) when sorted by a value, largest first, ties in planned order. */
function ranks(points: readonly ChartPoint[], by: (pt: ChartPoint) => number): number[] {
    const order = points.map((_, k) => k).sort((a, b) => by(points[b]!) - by(points[a]!));
    const rank: number[] = [];
    order.forEach((k, r) => (rank[k] = r));
    return rank;
}

export function race(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, buildMs, t } = p;
    const points = chart.points;
    // Sorted first by where the bars start, then by where they end.
    const before = ranks(points, startOf);
    const after = ranks(points, (pt) => pt.value);
    const g = rows(p, points.length);
    const top = largest(points.flatMap((pt) => [startOf(pt), pt.value]));
    const grow = easeOutCubic(progress(t, 0, 0.4 * buildMs));
    const change = easeInOutCubic(progress(t, 0.5 * buildMs, 0.5 * buildMs));
    if (chart.stages) {
        // The two stages as large faint words at the lower right, the first giving way to the second.
        chart.stages.forEach((stage, i) => {
            paintLine(
                ctx,
                stage,
                area.x + area.w,
                area.y + area.h,
                valueStyle(p, 150 * u, {
                    align: "right",
                    baseline: "bottom",
                    maxWidth: 0.6 * area.w,
                    alpha: 0.12 * (i === 0 ? 1 - change : change),
                }),
            );
        });
    }
    const current = points.map((pt) => (startOf(pt) + (pt.value - startOf(pt)) * change) * grow);
    const leader = current.indexOf(Math.max(...current));
    points.forEach((pt, k) => {
        const rank = before[k]! + (after[k]! - before[k]!) * change;
        const length =
            grow > 0 ? Math.max(g.thickness * Math.min(1, 4 * grow), (Math.max(0, current[k]!) / top) * g.track) : 0;
        const colour = k === leader ? palette.accent : mix(palette.accent, palette.bg, 0.35);
        const value = valueText(chart, current[k]!, decimalsOf(change > 0 ? pt.value : startOf(pt)));
        barRow(p, g.top + rank * g.row, g, pt.label, length, colour, value, Math.min(1, 4 * grow));
    });
}

export function versus(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, buildMs, t } = p;
    const top = largest(chart.points.map((pt) => pt.value));
    const width = Math.min(0.3 * area.w, 260 * u);
    const baseline = area.y + area.h - 70 * u;
    const full = baseline - (area.y + 100 * u);
    const colours = [palette.accent, mix(palette.ink, palette.bg, 0.35)];
    chart.points.slice(0, 2).forEach((pt, k) => {
        const cx = area.x + area.w * (k === 0 ? 0.27 : 0.73);
        const words = { value: 76 * u, label: 34 * u, labelWeight: 600, gap: 16 * u, maxWidth: 0.4 * area.w };
        standingBar(p, k, cx, baseline, width, Math.max(0, (pt.value / top) * full), colours[k]!, words);
    });
    // The "VS" disc pops in between the bars.
    const pop = easeOutBack(progress(t, 0.55 * buildMs, 380));
    if (pop <= 0) return;
    const r = 58 * u * pop;
    const cx = area.x + area.w / 2;
    const cy = baseline - 0.45 * full;
    ctx.fillStyle = palette.ink;
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, 2 * Math.PI);
    ctx.fill();
    paintLine(ctx, "VS", cx, cy, {
        weight: 700,
        size: 44 * u * pop,
        colour: palette.bg,
        face: valueFace,
        baseline: "middle",
    });
}

export function split(p: ChartPaint): void {
    const { ctx, chart, area, u, palette } = p;
    const points = chart.points;
    // Shares of the positive values; equal ones when none is positive.
    const shares = sharesOfSum(points.map((pt) => Math.max(0, pt.value))) ?? points.map(() => 1 / points.length);
    const height = Math.min(140 * u, 0.22 * area.h);
    const cy = area.y + 0.42 * area.h;
    const y = cy - height / 2;
    const gap = 4 * u;
    ctx.save();
    ctx.beginPath();
    ctx.roundRect(area.x, y, area.w, height, Math.min(0.22 * height, height / 2));
    ctx.clip();
    ctx.fillStyle = withAlpha(palette.faint, 0.5);
    ctx.fillRect(area.x, y, area.w, height);
    let x = area.x;
    const spans: { mid: number; share: number }[] = [];
    points.forEach((_, k) => {
        const share = shares[k]!;
        const span = share * area.w;
        const e = entered(p, k);
        ctx.fillStyle = seriesColour(palette, k);
        // Segments grow from their left edge; the separator is a gap after each one but the last.
        const drawn = Math.max(0, span - (k < points.length - 1 ? gap : 0)) * e;
        if (drawn > 0) ctx.fillRect(x, y, drawn, height);
        spans.push({ mid: x + span / 2, share });
        x += span;
    });
    ctx.restore();
    points.forEach((pt, k) => {
        const e = entered(p, k);
        const above = k % 2 === 0;
        const mid = spans[k]!.mid;
        const room = Math.max(spans[k]!.share * area.w * 2, 120 * u);
        const valueY = above ? y - 64 * u : y + height + 22 * u;
        paintLine(
            ctx,
            countedValue(chart, pt.value, e),
            mid,
            valueY,
            valueStyle(p, 48 * u, { baseline: "top", maxWidth: room, alpha: Math.min(1, 3 * e) }),
        );
        paintLine(
            ctx,
            pt.label,
            mid,
            above ? valueY - 44 * u : valueY + 60 * u,
            labelStyle(p, 30 * u, { baseline: "top", maxWidth: room, alpha: Math.min(1, 3 * e) }),
        );
    });
}
