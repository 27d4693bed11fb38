// The checked data of a chart shot: its kind, the points it draws and the words around them. A shot
// carries it as `chart` once the planned data has been checked against the narration.
import type { Shot } from "../../project/document";

export const CHART_KINDS = [
    "bar",
    "hbar",
    "line",
    "donut",
    "counter",
    "progress",
    "versus",
    "pictogram",
    "scale",
    "split",
    "race",
    "kpi",
] as const;
export type ChartKind = (typeof CHART_KINDS)[number];

/** How many points each kind draws: [fewest, most]. */
export const POINT_COUNTS: Readonly<Record<ChartKind, readonly [number, number]>> = {
    bar: [2, 8],
    hbar: [2, 8],
    line: [3, 8],
    donut: [1, 6],
    counter: [1, 1],
    progress: [1, 1],
    versus: [2, 2],
    pictogram: [1, 2],
    scale: [2, 2],
    split: [2, 6],
    race: [2, 6],
    kpi: [2, 4],
};

/** Longest texts a chart keeps. */
export const CHART_TEXT_LIMITS = { title: 60, unit: 12, prefix: 4, label: 32, stage: 16 } as const;

export interface ChartPoint {
    label: string;
    value: number;
    /** Race only: the value the bar starts from. */
    from?: number;
}

export type Chart = {
    kind: ChartKind;
    title?: string;
    unit?: string;
    prefix?: string;
    points: ChartPoint[];
    /** Race only: the "before" and "after" words. */
    stages?: [string, string];
    /** Pictogram only: the icon of its cells. */
    icon?: string;
};

export function isChartKind(value: unknown): value is ChartKind {
    return (CHART_KINDS as readonly unknown[]).includes(value);
}

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * The chart a shot draws, read without trusting its shape: its points with finite values, up to the most its kind
 * draws; null when it has no known kind or no points.
 */
export function shotChart(shot: Pick<Shot, "chart">): Chart | null {
    const data = shot.chart;
    if (!data || !isChartKind(data.kind)) return null;
    const points = (Array.isArray(data.points) ? data.points : [])
        .filter((p) => p && finite(p.value))
        .slice(0, POINT_COUNTS[data.kind][1])
        .map((p) => {
            const point: ChartPoint = { label: text(p.label), value: p.value! };
            if (finite(p.from)) point.from = p.from;
            return point;
        });
    if (points.length === 0) return null;
    const chart: Chart = { kind: data.kind, points };
    for (const key of ["title", "unit", "prefix", "icon"] as const) {
        const value = text(data[key]);
        if (value) chart[key] = value;
    }
    const stages = data.stages;
    if (Array.isArray(stages) && stages.length === 2 && stages.every((s) => text(s)))
        chart.stages = [text(stages[0]), text(stages[1])];
    return chart;
}
