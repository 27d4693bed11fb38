// A drawn graphic the director planned (a chart, a map, a timeline or a stick-figure scene) whose
// data does not hold up against the narration is shown as a text card instead: the plan becomes a
// motion-graphic plan whose words are the graphic's title or label, or the planned text when the
// graphic has neither. The card then goes through the same word checks as any planned card.
import type { ChartData, FiguresData, MapData, TimelineData } from "../project/document";

/** A shot as the director's answer plans it. */
export interface PlannedShot {
    footage: string;
    visualPrompt: string;
    weight: number;
    /** Index of the scene word the shot starts at. */
    fromWord?: number;
    motion?: string;
    transition?: string;
    template?: string;
    items?: string[];
    icon?: string;
    emphasis?: string;
    backdrop?: string;
    entrance?: string;
    kicker?: string;
    sub?: string;
    chart?: ChartData;
    map?: MapData;
    timeline?: TimelineData;
    figures?: FiguresData;
    /** Story-bible location id. */
    loc?: string;
    /** Story-bible character ids. */
    cast?: string[];
}

/** The card each drawn footage falls back to, and where its words come from. */
const FALLBACKS: Readonly<Record<string, { template: string; words: (shot: PlannedShot) => unknown }>> = {
    chart: { template: "stat", words: (shot) => shot.chart?.title },
    map: { template: "statement", words: (shot) => shot.map?.label },
    timeline: { template: "underline-title", words: (shot) => shot.timeline?.title },
    figures: { template: "underline-title", words: () => undefined },
};

/**
 * The motion-graphic plan that stands in for a drawn graphic: the shot keeps its timing, camera,
 * transition and story-bible fields and loses its graphic data. Other footage comes back as it is.
 */
export function fallbackCard(shot: PlannedShot): PlannedShot {
    if (!Object.hasOwn(FALLBACKS, shot.footage)) return shot;
    const fallback = FALLBACKS[shot.footage]!;
    const { chart: _chart, map: _map, timeline: _timeline, figures: _figures, ...rest } = shot;
    const words = fallback.words(shot);
    const title = typeof words === "string" ? words.trim() : "";
    return {
        ...rest,
        footage: "motion-graphic",
        template: fallback.template,
        visualPrompt: title || shot.visualPrompt,
    };
}
