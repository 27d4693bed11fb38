// Round charts: a donut of shares, a progress ring of one percentage, and two discs whose areas
// compare two sizes.
import { mix } from "../math/colour";
import { easeOutBack, easeOutCubic, progress } from "../math/easing";
import { decimalsOf, sharesOfSum } from "../math/numbers";
import {
    countedValue,
    entered,
    labelStyle,
    paintLine,
    seriesColour,
    valueStyle,
    valueText,
    type ChartPaint,
} from "./chartPaint";

const TOP = -Math.PI / 2;
const GAP = 0.015;
const LEGEND_ROW = 58;

function ring(p: ChartPaint, cx: number, cy: number, r: number, thickness: number): void {
    p.ctx.strokeStyle = p.palette.faint;
    p.ctx.lineWidth = thickness;
    p.ctx.beginPath();
    p.ctx.arc(cx, cy, r, 0, 2 * Math.PI);
    p.ctx.stroke();
}

export function donut(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, portrait, t } = p;
    const points = chart.points;
    const n = points.length;
    const single = n === 1;
    // A single value is a share of 100; several share their sum.
    const shares = single ? [points[0]!.value / 100] : sharesOfSum(points.map((pt) => pt.value));
    const legend = single ? 0 : n * LEGEND_ROW * u;
    const r = portrait
        ? Math.min(0.36 * area.w, (area.h - legend - 40 * u) / 2)
        : Math.min(0.44 * area.h, 0.22 * area.w);
    const thickness = 0.34 * r;
    const cx = portrait || single ? area.x + area.w / 2 : area.x + 0.3 * area.w;
    const cy = portrait && !single ? area.y + r + thickness / 2 : area.y + area.h / 2;
    ring(p, cx, cy, r, thickness);
    ctx.lineWidth = thickness;
    ctx.lineCap = "butt";
    let start = TOP;
    points.forEach((_, k) => {
        const sweep = shares ? shares[k]! * 2 * Math.PI : 0;
        const drawn = (sweep - GAP) * entered(p, k);
        if (drawn > 0) {
            ctx.strokeStyle = seriesColour(palette, k);
            ctx.beginPath();
            ctx.arc(cx, cy, r, start + GAP / 2, start + GAP / 2 + drawn);
            ctx.stroke();
        }
        start += sweep;
    });
    const first = points[0]!;
    const e = entered(p, 0);
    paintLine(
        ctx,
        countedValue(chart, first.value, e),
        cx,
        cy,
        valueStyle(p, 0.42 * r, { baseline: "middle", maxWidth: 1.3 * (r - thickness / 2) }),
    );
    if (single) {
        paintLine(
            ctx,
            first.label,
            cx,
            cy + 0.3 * r,
            labelStyle(p, Math.min(30 * u, 0.14 * r), {
                baseline: "top",
                maxWidth: 1.3 * (r - thickness / 2),
                alpha: Math.min(1, 3 * e),
            }),
        );
        return;
    }
    // The legend: under the ring in portrait, to its right otherwise.
    const lx = portrait ? area.x + 0.08 * area.w : area.x + 0.56 * area.w;
    const lw = portrait ? 0.84 * area.w : 0.44 * area.w;
    const ly = portrait ? cy + r + thickness / 2 + 40 * u : cy - ((n - 1) * LEGEND_ROW * u) / 2;
    points.forEach((pt, k) => {
        const alpha = easeOutCubic(progress(t, 200 + 90 * k, 300));
        if (alpha <= 0) return;
        const y = ly + k * LEGEND_ROW * u + (portrait ? LEGEND_ROW * u * 0.5 : 0);
        ctx.save();
        ctx.globalAlpha = alpha;
        ctx.fillStyle = seriesColour(palette, k);
        ctx.beginPath();
        ctx.roundRect(lx, y - 15 * u, 30 * u, 30 * u, 6 * u);
        ctx.fill();
        ctx.restore();
        const value = valueText(chart, pt.value, decimalsOf(pt.value));
        paintLine(ctx, pt.label, lx + 48 * u, y, {
            weight: 500,
            size: 32 * u,
            colour: palette.ink,
            align: "left",
            baseline: "middle",
            maxWidth: lw - 48 * u - 170 * u,
            alpha,
        });
        paintLine(
            ctx,
            value,
            lx + lw,
            y,
            valueStyle(p, 32 * u, { align: "right", baseline: "middle", maxWidth: 160 * u, alpha }),
        );
    });
}

export function progressRing(p: ChartPaint): void {
    const { ctx, chart, area, u, palette } = p;
    const pt = chart.points[0]!;
    const r = 0.36 * Math.min(area.w, 0.8 * area.h);
    const thickness = 0.2 * r;
    const cx = area.x + area.w / 2;
    const cy = area.y + area.h / 2 - 30 * u;
    ring(p, cx, cy, r, thickness);
    const e = entered(p, 0);
    const sweep = (Math.min(100, Math.max(0, pt.value)) / 100) * 2 * Math.PI * e;
    if (sweep > 0) {
        ctx.strokeStyle = palette.accent;
        ctx.lineWidth = thickness;
        ctx.lineCap = "round";
        ctx.beginPath();
        ctx.arc(cx, cy, r, TOP, TOP + sweep);
        ctx.stroke();
    }
    const shown = { ...chart, unit: chart.unit ?? "%" };
    paintLine(
        ctx,
        countedValue(shown, pt.value, e),
        cx,
        cy,
        valueStyle(p, 0.5 * r, { baseline: "middle", maxWidth: 1.5 * (r - thickness / 2) }),
    );
    paintLine(
        ctx,
        pt.label,
        cx,
        cy + r + thickness / 2 + 24 * u,
        labelStyle(p, 40 * u, { baseline: "top", maxWidth: area.w, alpha: Math.min(1, 3 * e) }),
    );
}

export function scale(p: ChartPaint): void {
    const { ctx, chart, area, u, palette, buildMs, t } = p;
    const [a, b] = chart.points;
    if (!a || !b) return;
    const bigFirst = a.value >= b.value;
    const [big, small] = bigFirst ? [a, b] : [b, a];
    const R = Math.max(0, Math.min((area.h - 150 * u) / 2, 0.4 * (area.w - 48 * u)));
    const r = Math.max(5 * u, R * Math.sqrt(Math.max(0, small.value) / Math.max(big.value, Number.MIN_VALUE)));
    const baseline = area.y + area.h - 150 * u;
    const gap = 48 * u;
    const left = area.x + (area.w - (2 * R + gap + 2 * r)) / 2;
    // The discs keep the planned order from left to right.
    const discs = [
        { pt: big, radius: R, start: 200, colour: palette.accent },
        { pt: small, radius: r, start: 200 + 0.35 * buildMs, colour: mix(palette.accent, palette.bg, 0.4) },
    ];
    const ordered = bigFirst ? discs : [discs[1]!, discs[0]!];
    let x = left;
    for (const disc of ordered) {
        const cx = x + disc.radius;
        x += 2 * disc.radius + gap;
        const dur = Math.max(300, buildMs - disc.start - 100);
        const grow = Math.max(0, easeOutBack(progress(t, disc.start, dur)));
        if (grow > 0) {
            ctx.fillStyle = disc.colour;
            ctx.beginPath();
            ctx.arc(cx, baseline - disc.radius * grow, disc.radius * grow, 0, 2 * Math.PI);
            ctx.fill();
        }
        const shown = easeOutCubic(progress(t, disc.start, dur));
        const room = Math.max(2 * disc.radius, 240 * u);
        paintLine(
            ctx,
            countedValue(chart, disc.pt.value, shown),
            cx,
            baseline + 20 * u,
            valueStyle(p, 52 * u, { baseline: "top", maxWidth: room, alpha: Math.min(1, 3 * shown) }),
        );
        paintLine(
            ctx,
            disc.pt.label,
            cx,
            baseline + 84 * u,
            labelStyle(p, 30 * u, { baseline: "top", maxWidth: room, alpha: Math.min(1, 3 * shown) }),
        );
    }
}
