// Charts of figures: one big counting number, a row or grid of figure tiles, and a pictogram of
// icons of which a share turn to the accent.
import { drawIcon } from "../icons/drawIcon";
import { mix, withAlpha } from "../math/colour";
import { easeOutBack, easeOutCubic, progress } from "../math/easing";
import { formatNumber } from "../math/numbers";
import { fitText } from "../text/fit";
import { fillGlowingFigure } from "../text/figureGlow";
import { countedValue, entered, labelStyle, paintLine, valueFace, valueStyle, type ChartPaint } from "./chartPaint";
import { pointEntry } from "./chartTiming";

export function counter(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, buildMs, t } = p;
    const pt = chart.points[0]!;
    const count = easeOutCubic(progress(t, 0, buildMs));
    const finalText = countedValue(chart, pt.value, 1);
    const cx = area.x + area.w / 2;
    const cy = area.y + 0.42 * area.h;
    ctx.save();
    const size = fitText(ctx, finalText, 700, 230 * u, 0.92 * area.w, valueFace);
    const figureWidth = ctx.measureText(finalText).width;
    const pop = t >= buildMs ? 1 + 0.08 * (1 - easeOutCubic(progress(t, buildMs, 380))) : 1;
    ctx.translate(cx, cy);
    ctx.scale(pop, pop);
    ctx.fillStyle = palette.ink;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    const shown = countedValue(chart, pt.value, count);
    fillGlowingFigure(ctx, shown, palette, size, t, buildMs);
    ctx.restore();
    const barWidth = 0.5 * figureWidth * easeOutCubic(progress(t, 0.5 * buildMs, 500));
    ctx.fillStyle = palette.accent;
    if (barWidth > 0) ctx.fillRect(cx - barWidth / 2, cy + 0.55 * size, barWidth, 8 * u);
    paintLine(
        ctx,
        pt.label,
        cx,
        cy + 0.55 * size + 40 * u,
        labelStyle(p, 44 * u, {
            baseline: "top",
            maxWidth: area.w,
            alpha: easeOutCubic(progress(t, 0.45 * buildMs, 400)),
        }),
    );
}

export function kpi(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, portrait, buildMs, t } = p;
    const n = chart.points.length;
    const gap = 28 * u;
    const [cols, rowsN] = n === 4 ? [2, 2] : portrait ? [1, n] : [n, 1];
    const tileW = (area.w - gap * (cols - 1)) / cols;
    const available = (area.h - gap * (rowsN - 1)) / rowsN;
    const tileH = Math.min(available, tileW * (portrait && cols === 1 ? 0.42 : 0.8));
    const top = area.y + (area.h - (tileH * rowsN + gap * (rowsN - 1))) / 2;
    chart.points.forEach((pt, k) => {
        const { start } = pointEntry(k, n, buildMs);
        const pop = easeOutBack(progress(t, start, 380));
        if (pop <= 0) return;
        const x = area.x + (k % cols) * (tileW + gap);
        const y = top + Math.floor(k / cols) * (tileH + gap);
        ctx.save();
        ctx.translate(x + tileW / 2, y + tileH / 2);
        ctx.scale(pop, pop);
        ctx.beginPath();
        ctx.roundRect(-tileW / 2, -tileH / 2, tileW, tileH, Math.min(28 * u, tileH / 4));
        ctx.fillStyle = withAlpha(palette.ink, 0.06);
        ctx.fill();
        ctx.strokeStyle = withAlpha(palette.accent, 0.6);
        ctx.lineWidth = 3 * u;
        ctx.stroke();
        const value = countedValue(chart, pt.value, entered(p, k));
        const style = { colour: palette.accent, baseline: "middle", maxWidth: 0.86 * tileW } as const;
        paintLine(ctx, value, 0, -0.08 * tileH, valueStyle(p, Math.min(0.34 * tileH, 110 * u), style));
        paintLine(
            ctx,
            pt.label,
            0,
            0.2 * tileH,
            labelStyle(p, Math.min(0.13 * tileH, 34 * u), { baseline: "middle", maxWidth: 0.86 * tileW }),
        );
        ctx.restore();
    });
}

/** The most cells a pictogram draws: the hundred of a percentage. */
const MOST_CELLS = 100;

/** A count of cells: a whole number from 0 to `most` (0 for what is not a number). */
const cells = (v: number | undefined, most: number) => Math.round(Math.min(most, Math.max(0, v || 0)));

/**
 * The pictogram's cells: how many there are and how many of them are coloured. A count beyond what a pictogram
 * shows draws its hundred cells, never one cell per unit of the value.
 */
export function pictogramCells(values: readonly number[]): { total: number; coloured: number } {
    if (values.length >= 2) {
        const total = cells(values[1], MOST_CELLS);
        return { total, coloured: cells(values[0], total) };
    }
    return { total: MOST_CELLS, coloured: cells(values[0], MOST_CELLS) };
}

export function pictogram(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, portrait, buildMs, t } = p;
    const { total, coloured } = pictogramCells(chart.points.map((pt) => pt.value));
    if (total <= 0) return;
    const cols = total === 100 ? 10 : Math.min(total, portrait ? 5 : 10);
    const rowsN = Math.ceil(total / cols);
    const cell = Math.max(1, Math.min(area.w / cols, (area.h - 190 * u) / rowsN));
    const left = area.x + (area.w - cell * cols) / 2;
    const top = area.y;
    // Cells appear one after another, then the coloured ones turn to the accent in order.
    const shownBy = 200 + 0.35 * buildMs;
    const appearSpan = 0.7 * shownBy;
    const icon = chart.icon ?? "user";
    const plain = mix(palette.ink, palette.bg, 0.7);
    for (let i = 0; i < total; i++) {
        const at = (appearSpan * i) / total;
        const shown = easeOutCubic(progress(t, at, shownBy - at));
        if (shown <= 0) continue;
        const turnAt = shownBy + ((buildMs - shownBy) * i) / Math.max(1, coloured);
        const accent = i < coloured && t >= turnAt;
        const cx = left + cell * (i % cols) + cell / 2;
        const cy = top + cell * Math.floor(i / cols) + cell / 2;
        ctx.save();
        ctx.globalAlpha = shown;
        drawIcon(ctx, icon, cx, cy, 0.8 * cell, accent ? palette.accent : plain, 1, 2);
        ctx.restore();
    }
    const textY = top + cell * rowsN + 30 * u;
    const pt = chart.points[0]!;
    const count = easeOutCubic(progress(t, 0, buildMs));
    const figure =
        chart.points.length >= 2
            ? `${formatNumber(Math.round(coloured * count), 0)} in ${formatNumber(total, 0)}`
            : countedValue(chart, pt.value, count);
    paintLine(ctx, figure, area.x + area.w / 2, textY, valueStyle(p, 64 * u, { baseline: "top", maxWidth: area.w }));
    paintLine(
        ctx,
        pt.label,
        area.x + area.w / 2,
        textY + 80 * u,
        labelStyle(p, 34 * u, { baseline: "top", maxWidth: area.w, alpha: progress(t, 200, 400) }),
    );
}
