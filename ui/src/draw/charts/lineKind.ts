// A line chart: the line and the area under it uncover from left to right, each point popping as the
// line reaches it, and a "PEAK" pill over the highest point when the story does not end there.
import { withAlpha } from "../math/colour";
import { easeOutBack, easeOutCubic, progress } from "../math/easing";
import { scaleDown } from "../math/numbers";
import { countedValue, labelStyle, paintLine, valueFace, valueStyle, type ChartPaint } from "./chartPaint";

/** The value range of the plot: padded around the values, starting at 0 when they are all above it. */
function paddedRange(values: readonly number[]): { lo: number; hi: number } {
    const min = Math.min(...values);
    const max = Math.max(...values);
    const pad = 0.18 * (max - min || Math.abs(max) || 1);
    let lo = min - pad;
    if (min > 0 && lo < 0) lo = 0;
    return { lo, hi: max + pad };
}

/**
 * The plot's range, of the values times `scale`: 1, unless their padded range goes beyond the largest number; then
 * the values are plotted scaled down, so that a line near the largest number is drawn rather than lost.
 */
export function lineRange(values: readonly number[]): { lo: number; hi: number; scale: number } {
    const plain = paddedRange(values);
    if (Number.isFinite(plain.hi - plain.lo)) return { ...plain, scale: 1 };
    const scale = scaleDown(values);
    return { ...paddedRange(values.map((v) => v * scale)), scale };
}

/** Index of the point that gets the "PEAK" pill, or -1 when the last point is (one of) the highest. */
export function peakIndex(values: readonly number[]): number {
    if (values.length < 3) return -1;
    const max = Math.max(...values);
    if (values[values.length - 1]! >= max) return -1;
    return values.indexOf(max);
}

/** When the uncovering line reaches share f (0..1) of the plot's width, ms. */
function reachMs(f: number, buildMs: number): number {
    // The line uncovers with easeOutCubic over 200..build; its inverse is 1 − cbrt(1 − f).
    return 200 + (1 - Math.cbrt(1 - f)) * (buildMs - 200);
}

export function line(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, buildMs, t } = p;
    const values = chart.points.map((pt) => pt.value);
    const n = values.length;
    const { lo, hi, scale } = lineRange(values);
    const left = area.x + 30 * u;
    const right = area.x + area.w - 30 * u;
    const top = area.y + 70 * u;
    const bottom = area.y + area.h - 64 * u;
    const xAt = (k: number) => left + ((right - left) * k) / Math.max(1, n - 1);
    const yAt = (v: number) => bottom - ((v * scale - lo) / (hi - lo)) * (bottom - top);
    // Four faint grid lines.
    ctx.save();
    ctx.globalAlpha = progress(t, 0, 400);
    ctx.fillStyle = palette.faint;
    for (let i = 0; i < 4; i++) ctx.fillRect(left, top + ((bottom - top) * i) / 3 - u, right - left, 2 * u);
    ctx.restore();
    const shown = easeOutCubic(progress(t, 200, buildMs - 200));
    if (shown > 0) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(left - 10 * u, area.y, (right - left) * shown + 10 * u, area.h);
        ctx.clip();
        const fill = ctx.createLinearGradient(0, top, 0, bottom);
        fill.addColorStop(0, withAlpha(palette.accent, 0.38));
        fill.addColorStop(1, withAlpha(palette.accent, 0));
        ctx.fillStyle = fill;
        ctx.beginPath();
        ctx.moveTo(xAt(0), bottom);
        values.forEach((v, k) => ctx.lineTo(xAt(k), yAt(v)));
        ctx.lineTo(xAt(n - 1), bottom);
        ctx.closePath();
        ctx.fill();
        ctx.strokeStyle = palette.accent;
        ctx.lineWidth = 8 * u;
        ctx.lineJoin = "round";
        ctx.lineCap = "round";
        ctx.beginPath();
        values.forEach((v, k) => (k === 0 ? ctx.moveTo(xAt(k), yAt(v)) : ctx.lineTo(xAt(k), yAt(v))));
        ctx.stroke();
        ctx.restore();
    }
    const peak = peakIndex(values);
    chart.points.forEach((pt, k) => {
        const reached = reachMs(k / Math.max(1, n - 1), buildMs);
        const pop = easeOutBack(progress(t, reached, 280));
        const x = xAt(k);
        const y = yAt(pt.value);
        const last = k === n - 1;
        paintLine(
            ctx,
            pt.label,
            x,
            bottom + 18 * u,
            labelStyle(p, 28 * u, {
                baseline: "top",
                maxWidth: (right - left) / Math.max(1, n - 1),
                alpha: progress(t, 0, 400),
            }),
        );
        if (pop <= 0) return;
        ctx.beginPath();
        ctx.arc(x, y, (last ? 16 : 10) * u * pop, 0, 2 * Math.PI);
        ctx.fillStyle = last ? palette.accent : palette.bg;
        ctx.fill();
        if (!last) {
            ctx.strokeStyle = palette.accent;
            ctx.lineWidth = 4 * u;
            ctx.stroke();
        }
        const valueY = y - (last ? 34 : 26) * u;
        paintLine(
            ctx,
            countedValue(chart, pt.value, 1),
            x,
            valueY,
            valueStyle(p, (last ? 46 : 32) * u, {
                colour: last ? palette.ink : palette.muted,
                maxWidth: Math.max(140 * u, (right - left) / Math.max(1, n - 1)),
                alpha: Math.min(1, pop),
            }),
        );
        if (k !== peak) return;
        // The pill sits over the value of the highest point.
        const pill = easeOutBack(progress(t, reached + 250, 280));
        if (pill <= 0) return;
        const size = 26 * u;
        ctx.save();
        ctx.translate(x, valueY - 36 * u - size);
        ctx.scale(pill, pill);
        ctx.font = `700 ${size}px ${valueFace}`;
        const w = ctx.measureText("PEAK").width + 1.2 * size;
        ctx.fillStyle = palette.accent;
        ctx.beginPath();
        ctx.roundRect(-w / 2, -0.8 * size, w, 1.6 * size, 0.8 * size);
        ctx.fill();
        ctx.fillStyle = palette.bg;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText("PEAK", 0, 0);
        ctx.restore();
    });
}
