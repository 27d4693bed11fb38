// The registry of footage the app draws itself (charts, timelines, maps, figure scenes): each kind
// checks its planned data against the narration, falling back to a text card when the data does not
// hold up, copies the checked data onto the shot, and plans the clip its shot becomes.
import { planChartClip } from "../draw/charts/drawChart";
import type { FootagePlanner, GraphicClipPlan } from "../draw/clips/graphicClip";
import { planTimelineClip } from "../draw/timelines/drawTimeline";
import type { Scene, Shot } from "../project/document";
import { checkChart } from "./chartCheck";
import { fallbackCard, type PlannedShot } from "./fallbackCards";
import { mapFootage } from "./maps/mapFootage";
import { checkTimeline } from "./timelineCheck";
import { planFiguresClip } from "../draw/figures/figureClip";
import { checkFigureScene } from "./figures/checkFigureScene";
import { recordLibraryMisses, type LibraryMiss } from "./figures/libraryMisses";
import type { FiguresData } from "../project/document";

export type { GraphicClipPlan };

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
    plan: FootagePlanner;
}

export const chartFootage: GraphicFootage = {
    footage: "chart",
    check: (planned, scene) => {
        const chart = checkChart(planned.chart, scene.narration);
        return chart ? { ...planned, chart } : fallbackCard(planned);
    },
    adopt: (planned, shot) => ({ ...shot, chart: planned.chart }),
    plan: planChartClip,
};

export const timelineFootage: GraphicFootage = {
    footage: "timeline",
    check: (planned, scene) => {
        const timeline = checkTimeline(planned.timeline, scene.narration);
        return timeline ? { ...planned, timeline } : fallbackCard(planned);
    },
    adopt: (planned, shot) => ({ ...shot, timeline: planned.timeline }),
    plan: planTimelineClip,
};

export const figuresFootage: GraphicFootage = {
    footage: "figures",
    check: (planned, scene) => {
        const misses: LibraryMiss[] = [];
        const figures = checkFigureScene(planned.figures, scene.narration, misses);
        recordLibraryMisses(misses);
        return figures ? { ...planned, figures: figures as unknown as FiguresData } : fallbackCard(planned);
    },
    adopt: (planned, shot) => ({ ...shot, figures: planned.figures }),
    plan: planFiguresClip,
};

/** Every drawn footage, one entry each. */
export const GRAPHIC_FOOTAGE: readonly GraphicFootage[] = [chartFootage, timelineFootage, mapFootage, figuresFootage];

/** The registry entry of a footage, or undefined for footage the app does not draw. */
export function graphicFootage(
    footage: string,
    registry: readonly GraphicFootage[] = GRAPHIC_FOOTAGE,
): GraphicFootage | undefined {
    return registry.find((entry) => entry.footage === footage);
}
