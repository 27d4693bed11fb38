// Probes of chart drawings read from a log of drawing calls (a recording context in Node, a tapped
// canvas in a browser): which bars got which colour, how many pictogram cells are in the accent,
// whether a "PEAK" pill was written.
import type { Palette } from "../backdrops";
import { frameBox } from "../frameBox";
import type { Recorded } from "../testing/recordingContext";
import { chartFrame, type ChartFrame } from "./drawChart";
import type { Chart, ChartKind } from "./chartTypes";
import { CHART_KINDS } from "./chartTypes";

export const PROBE_PALETTE: Palette = {
    bg: "#101018",
    accent: "#f5b800",
    ink: "#ffffff",
    muted: "#91919a",
    faint: "#25252d",
    mapTheme: "clean",
};

export const probeFrame = (chart: Chart, shotMs = 6000, w = 1920, h = 1080): ChartFrame =>
    chartFrame(chart, chart.title ?? "", shotMs, frameBox(w, h), PROBE_PALETTE);

/** Every rounded rectangle filled, with the fill colour it was filled in. */
export function filledRoundRects(
    log: readonly Recorded[],
): { x: number; y: number; w: number; h: number; fill: string }[] {
    const out: { x: number; y: number; w: number; h: number; fill: string }[] = [];
    let fill = "";
    let pending: number[] | null = null;
    for (const [name, ...args] of log) {
        if (name === "fillStyle=") fill = String(args[0]);
        else if (name === "roundRect") pending = args.slice(0, 4) as number[];
        else if (name === "beginPath") pending = null;
        else if (name === "fill" && pending) {
            const [x, y, w, h] = pending as [number, number, number, number];
            out.push({ x, y, w, h, fill });
            pending = null;
        }
    }
    return out;
}

/** How many icons were stroked in the colour. */
export const strokesIn = (log: readonly Recorded[], colour: string): number =>
    log.filter(([name, value]) => name === "strokeStyle=" && value === colour).length;

/** Every text written. */
export const textsWritten = (log: readonly Recorded[]): string[] =>
    log.filter(([name]) => name === "fillText").map(([, text]) => String(text));

/** A chart of each kind with every value 0 (a race with stages). */
export const zeroCharts = (): Chart[] =>
    CHART_KINDS.map((kind: ChartKind) => {
        const n =
            { counter: 1, progress: 1, pictogram: 1, donut: 1, versus: 2, scale: 2, line: 3 }[kind as string] ?? 3;
        const points = Array.from({ length: n }, (_, i) => ({ label: `Item ${i}`, value: 0, from: 0 }));
        return { kind, title: "Nothing yet", points, ...(kind === "race" ? { stages: ["1990", "2020"] } : {}) };
    });
