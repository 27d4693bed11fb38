// A chart frame: the glow background, then the title and the chart of its kind, pushed in slowly
// once the chart has built. Every frame is a function of the chart and the time alone.
import type { Shot } from "../../project/document";
import { drawBackdrop, type Palette } from "../backdrops";
import type { Ctx2D } from "../canvas";
import type { GraphicClipPlan } from "../clips/graphicClip";
import { boxFrameSize, type FrameBox } from "../frameBox";
import { drawGraphicTitle, drawnTitle } from "../titles";
import { bar, hbar, race, split, versus } from "./barKinds";
import { plotArea, type ChartPaint } from "./chartPaint";
import { chartBuildMs, chartClipMs, chartPushScale } from "./chartTiming";
import { shotChart, type Chart, type ChartKind } from "./chartTypes";
import { counter, kpi, pictogram } from "./figureKinds";
import { line } from "./lineKind";
import { donut, progressRing, scale } from "./ringKinds";

const PAINTERS: Readonly<Record<ChartKind, (p: ChartPaint) => void>> = {
    bar,
    hbar,
    line,
    donut,
    counter,
    progress: progressRing,
    versus,
    pictogram,
    scale,
    split,
    race,
    kpi,
};

/** Everything a chart frame is drawn from. */
export interface ChartFrame {
    chart: Chart;
    /** The chart's title, else the shot's picture prompt. */
    title: string;
    box: FrameBox;
    palette: Palette;
    buildMs: number;
    clipMs: number;
}

export function chartFrame(chart: Chart, title: string, shotMs: number, box: FrameBox, palette: Palette): ChartFrame {
    const buildMs = chartBuildMs(chart.kind, shotMs);
    return { chart, title: title.trim(), box, palette, buildMs, clipMs: chartClipMs(buildMs, shotMs) };
}

/** The title and the chart at tMs, over whatever is already painted. */
export function drawChart(ctx: Ctx2D, f: ChartFrame, tMs: number): void {
    const { w, h } = boxFrameSize(f.box);
    const push = chartPushScale(f.buildMs, f.clipMs, tMs);
    ctx.save();
    if (push !== 1) {
        ctx.translate(w / 2, h / 2);
        ctx.scale(push, push);
        ctx.translate(-w / 2, -h / 2);
    }
    drawGraphicTitle(ctx, f.title, f.palette, f.box, tMs);
    const paint: ChartPaint = {
        ctx,
        chart: f.chart,
        area: plotArea(f.box, !!f.title),
        u: f.box.u,
        portrait: f.box.portrait,
        palette: f.palette,
        buildMs: f.buildMs,
        t: tMs,
    };
    PAINTERS[f.chart.kind](paint);
    ctx.restore();
}

/** The glow background under a graphic, for frame boxes of any size. */
export function drawGraphicBackground(ctx: Ctx2D, box: FrameBox, palette: Palette): void {
    const { w, h } = boxFrameSize(box);
    const { bg, accent, ink } = palette;
    drawBackdrop(ctx, { backdrop: "glow", w, h, bg, accent, ink, seed: 0, shotMs: 0 }, 0);
}

/** The whole frame at tMs. */
export function drawChartFrame(ctx: Ctx2D, f: ChartFrame, tMs: number): void {
    drawGraphicBackground(ctx, f.box, f.palette);
    drawChart(ctx, f, tMs);
}

export const NO_CHART_DATA = "This chart has no data to draw.";

/** The clip of a chart shot: PNG frames (flat colour and sharp text), or the sentence of a shot without a chart. */
export function planChartClip(shot: Shot, shotMs: number, box: FrameBox, palette: Palette): GraphicClipPlan | string {
    const chart = shotChart(shot);
    if (!chart) return NO_CHART_DATA;
    const f = chartFrame(chart, drawnTitle(shot), shotMs, box, palette);
    return { clipMs: f.clipMs, jpeg: false, frame: (ctx, t) => drawChartFrame(ctx, f, t) };
}
