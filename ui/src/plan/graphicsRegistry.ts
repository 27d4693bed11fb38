// The registry of footage the app draws itself (charts, timelines, maps, figure scenes): each kind
// checks its planned data against the narration, falling back to a text card when the data does not
// hold up, copies the checked data onto the shot, and plans the clip its shot becomes.
import type { Palette } from "../draw/backdrops";
import { context2d, type Ctx2D } from "../draw/canvas";
import { chartFrame, drawChartFrame } from "../draw/charts/drawChart";
import { shotChart } from "../draw/charts/chartTypes";
import type { GraphicDrawer } from "../draw/clips/graphicClip";
import { graphicPalette } from "../draw/card/palette";
import { frameBox, type FrameBox } from "../draw/frameBox";
import { drawTimelineFrame, timelineFrame } from "../draw/timelines/drawTimeline";
import { shotTimeline } from "../draw/timelines/timelineTypes";
import type { Scene, Shot } from "../project/document";
import { frameSize } from "../tables/catalog";
import { checkChart } from "./chartCheck";
import { fallbackCard, type PlannedShot } from "./fallbackCards";
import { checkTimeline } from "./timelineCheck";

/** A planned clip: its length, whether frames are stored as JPEG, and the frame at a time. */
export interface GraphicClipPlan {
    clipMs: number;
    jpeg: boolean;
    frame: (ctx: Ctx2D, tMs: number) => void;
}

export interface GraphicFootage<P = unknown> {
    footage: "chart" | "map" | "timeline" | "figures";
    /** Loads data once before checking ("map" only); a failure gives undefined. */
    prepare?: () => Promise<P | undefined>;
    /**
     * The planned shot with its data cleaned, or the same shot turned into a card plan. Written as a
     * method so that entries of any prepared data share one list: each only ever gets its own data.
     */
    check(planned: PlannedShot, scene: Scene, prepared: P | undefined): PlannedShot;
    /** Copies the checked data onto the shot. */
    adopt: (planned: PlannedShot, shot: Shot) => Shot;
    /** Plans the clip of a shot: length, frame format and frame function; or the sentence of a failure. */
    plan: (
        shot: Shot,
        shotMs: number,
        box: FrameBox,
        palette: Palette,
        extras: unknown,
    ) => Promise<GraphicClipPlan | string> | GraphicClipPlan | string;
}

export const NO_CHART_DATA = "This chart has no data to draw.";
export const NO_TIMELINE_EVENTS = "This timeline has no events to draw.";

export const chartFootage: GraphicFootage = {
    footage: "chart",
    check: (planned, scene) => {
        const chart = checkChart(planned.chart, scene.narration);
        return chart ? { ...planned, chart } : fallbackCard(planned);
    },
    adopt: (planned, shot) => ({ ...shot, chart: planned.chart }),
    plan: (shot, shotMs, box, palette) => {
        const chart = shotChart(shot);
        if (!chart) return NO_CHART_DATA;
        const f = chartFrame(chart, chart.title ?? shot.visualPrompt, shotMs, box, palette);
        // Charts are flat colour and sharp text: PNG keeps them clean.
        return { clipMs: f.clipMs, jpeg: false, frame: (ctx, t) => drawChartFrame(ctx, f, t) };
    },
};

export const timelineFootage: GraphicFootage = {
    footage: "timeline",
    check: (planned, scene) => {
        const timeline = checkTimeline(planned.timeline, scene.narration);
        return timeline ? { ...planned, timeline } : fallbackCard(planned);
    },
    adopt: (planned, shot) => ({ ...shot, timeline: planned.timeline }),
    plan: (shot, shotMs, box, palette) => {
        const timeline = shotTimeline(shot);
        if (!timeline) return NO_TIMELINE_EVENTS;
        const f = timelineFrame(timeline, timeline.title ?? shot.visualPrompt, shotMs, box, palette);
        return { clipMs: f.clipMs, jpeg: false, frame: (ctx, t) => drawTimelineFrame(ctx, f, t) };
    },
};

/** Every drawn footage, one entry each. */
export const GRAPHIC_FOOTAGE: readonly GraphicFootage[] = [chartFootage, timelineFootage];

/** The registry entry of a footage, or undefined for footage the app does not draw. */
export function graphicFootage(
    footage: string,
    registry: readonly GraphicFootage[] = GRAPHIC_FOOTAGE,
): GraphicFootage | undefined {
    return registry.find((entry) => entry.footage === footage);
}

/**
 * Checks planned shots of drawn footage against their scenes' narration: every needed prepare step
 * runs once first (a failed one gives no data), then each shot is checked with its kind's data.
 * Other shots come back as they are.
 */
export async function checkPlannedShots(
    planned: readonly { shot: PlannedShot; scene: Scene }[],
    registry: readonly GraphicFootage[] = GRAPHIC_FOOTAGE,
): Promise<PlannedShot[]> {
    const needed = new Set(planned.map((p) => graphicFootage(p.shot.footage, registry)).filter((e) => e?.prepare));
    const prepared = new Map<GraphicFootage, unknown>();
    await Promise.all(
        [...needed].map(async (entry) => {
            const data = await entry!.prepare!().catch(() => undefined);
            prepared.set(entry!, data);
        }),
    );
    return planned.map(({ shot, scene }) => {
        const entry = graphicFootage(shot.footage, registry);
        return entry ? entry.check(shot, scene, prepared.get(entry)) : shot;
    });
}

/**
 * The drawer the clip streaming asks for a shot of this footage: the frame size from the project's
 * aspect ratio, the frame box and the shot's palette, the entry's plan; a failure sentence is raised.
 */
export function graphicDrawer(entry: GraphicFootage): GraphicDrawer {
    return {
        footage: entry.footage,
        plan: async (project, shot, shotMs, extra) => {
            const { width, height } = frameSize(project.aspectRatio);
            const plan = await entry.plan(shot, shotMs, frameBox(width, height), graphicPalette(project, shot), extra);
            if (typeof plan === "string") throw new Error(plan);
            return {
                width,
                height,
                clipMs: plan.clipMs,
                jpeg: plan.jpeg,
                draw: (canvas, tMs) => plan.frame(context2d(canvas), tMs),
            };
        },
    };
}

/** The drawers of every registry entry, for the clip streaming. */
export const GRAPHIC_FOOTAGE_DRAWERS: readonly GraphicDrawer[] = GRAPHIC_FOOTAGE.map(graphicDrawer);
