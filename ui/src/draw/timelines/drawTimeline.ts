// A timeline frame: a line that grows across (or down, in portrait) the frame box while the events
// arrive one after another, each a popping dot with its date and label easing in beside it.
import type { Shot } from "../../project/document";
import type { Palette } from "../backdrops";
import type { Ctx2D } from "../canvas";
import type { GraphicClipPlan } from "../clips/graphicClip";
import { drawGraphicBackground } from "../charts/drawChart";
import { LABEL_FACE, paintLine, plotArea, valueFace } from "../charts/chartPaint";
import type { FrameBox } from "../frameBox";
import { easeOutBack, easeOutCubic, progress } from "../math/easing";
import { wrapLines } from "../text/wrap";
import { drawGraphicTitle, drawnTitle } from "../titles";
import { eventArrivalMs, lineGrowth, timelineBuildMs, timelineClipMs } from "./timelineTiming";
import { shotTimeline, type Timeline } from "./timelineTypes";

export interface TimelineFrame {
    timeline: Timeline;
    title: string;
    box: FrameBox;
    palette: Palette;
    buildMs: number;
    clipMs: number;
}

export function timelineFrame(
    timeline: Timeline,
    title: string,
    shotMs: number,
    box: FrameBox,
    palette: Palette,
): TimelineFrame {
    const buildMs = timelineBuildMs(shotMs);
    return { timeline, title: title.trim(), box, palette, buildMs, clipMs: timelineClipMs(buildMs) };
}

const DOT = 16;

function dot(ctx: Ctx2D, x: number, y: number, r: number, palette: Palette): void {
    if (r <= 0) return;
    ctx.fillStyle = palette.accent;
    ctx.beginPath();
    ctx.arc(x, y, r, 0, 2 * Math.PI);
    ctx.fill();
}

/** The title, the line and the events at tMs, over whatever is already painted. */
export function drawTimeline(ctx: Ctx2D, f: TimelineFrame, tMs: number): void {
    const { box, palette, buildMs } = f;
    const u = box.u;
    const events = f.timeline.events;
    const n = events.length;
    const area = plotArea(box, !!f.title);
    drawGraphicTitle(ctx, f.title, palette, box, tMs);
    const grown = lineGrowth(buildMs, tMs);
    // The line carries the story, so it reads clearer than the faint rules of charts.
    ctx.fillStyle = palette.muted;
    if (box.portrait) {
        const x = box.x + 60 * u;
        ctx.fillRect(x - 3 * u, area.y, 6 * u, area.h * grown);
        events.forEach((event, k) => {
            const at = eventArrivalMs(k, n, buildMs);
            const y = area.y + (area.h * (k + 0.5)) / n;
            dot(ctx, x, y, DOT * u * easeOutBack(progress(tMs, at, 380)), palette);
            const shown = easeOutCubic(progress(tMs, at, 420));
            if (shown <= 0) return;
            const tx = x + 50 * u + 30 * u * (1 - shown);
            const width = box.x + box.width - tx;
            paintLine(ctx, event.when, tx, y - 8 * u, {
                weight: 700,
                size: 76 * u,
                colour: palette.accent,
                face: valueFace,
                align: "left",
                maxWidth: width,
                alpha: shown,
            });
            ctx.font = `500 ${46 * u}px ${LABEL_FACE}`;
            wrapLines(ctx, event.label, width, 2).forEach((text, i) =>
                paintLine(ctx, text, tx, y + 46 * u + i * 54 * u, {
                    weight: 500,
                    size: 46 * u,
                    colour: palette.ink,
                    align: "left",
                    maxWidth: width,
                    alpha: shown,
                }),
            );
        });
        return;
    }
    const y = area.y + 0.42 * area.h;
    ctx.fillRect(area.x, y - 3 * u, area.w * grown, 6 * u);
    const column = area.w / n;
    events.forEach((event, k) => {
        const at = eventArrivalMs(k, n, buildMs);
        const x = area.x + column * (k + 0.5);
        dot(ctx, x, y, DOT * u * easeOutBack(progress(tMs, at, 380)), palette);
        const shown = easeOutCubic(progress(tMs, at, 420));
        if (shown <= 0) return;
        // Both texts settle 20 u towards the line.
        const settle = 20 * u * (1 - shown);
        paintLine(ctx, event.when, x, y - 44 * u - settle, {
            weight: 700,
            size: 56 * u,
            colour: palette.accent,
            face: valueFace,
            maxWidth: 0.94 * column,
            alpha: shown,
        });
        ctx.font = `500 ${32 * u}px ${LABEL_FACE}`;
        wrapLines(ctx, event.label, 0.9 * column, 3).forEach((text, i) =>
            paintLine(ctx, text, x, y + 70 * u + settle + i * 40 * u, {
                weight: 500,
                size: 32 * u,
                colour: palette.ink,
                baseline: "top",
                maxWidth: 0.9 * column,
                alpha: shown,
            }),
        );
    });
}

export function drawTimelineFrame(ctx: Ctx2D, f: TimelineFrame, tMs: number): void {
    drawGraphicBackground(ctx, f.box, f.palette);
    drawTimeline(ctx, f, tMs);
}

export const NO_TIMELINE_EVENTS = "This timeline has no events to draw.";

/** The clip of a timeline shot in PNG frames, or the sentence of a shot without events. */
export function planTimelineClip(
    shot: Shot,
    shotMs: number,
    box: FrameBox,
    palette: Palette,
): GraphicClipPlan | string {
    const timeline = shotTimeline(shot);
    if (!timeline) return NO_TIMELINE_EVENTS;
    const f = timelineFrame(timeline, drawnTitle(shot), shotMs, box, palette);
    return { clipMs: f.clipMs, jpeg: false, frame: (ctx, t) => drawTimelineFrame(ctx, f, t) };
}
