// Probes of chart drawings read from a log of drawing calls (a recording context in Node, a tapped
// canvas in a browser): which bars got which colour, how many pictogram cells are in the accent,
// whether a "PEAK" pill was written.
import { describe, expect, it } from "vitest";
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

/** Draws a chart at tMs on a frame of w × h and answers the log of its drawing calls. */
export type DrawnLog = (chart: Chart, tMs: number, w?: number, h?: number) => Recorded[];

/** The probes every engine must pass. */
export function chartProbes(drawn: DrawnLog): void {
    describe("chart probes", () => {
        it("paints the tallest bar in the accent and the others softer", () => {
            const bars = filledRoundRects(
                drawn({ kind: "bar", points: [3, 9, 5].map((value) => ({ label: "x", value })) }, 6000),
            );
            expect(bars).toHaveLength(3);
            const tallest = bars.reduce((a, b) => (b.h > a.h ? b : a));
            expect(tallest.fill).toBe(PROBE_PALETTE.accent);
            expect(bars.filter((b) => b.fill === PROBE_PALETTE.accent)).toHaveLength(1);
        });

        it("colours 3 of 100 pictogram cells", () => {
            const log = drawn({ kind: "pictogram", icon: "user", points: [{ label: "people", value: 3 }] }, 6000);
            expect(strokesIn(log, PROBE_PALETTE.accent)).toBe(3);
            expect(log.filter(([name]) => name === "strokeStyle=")).toHaveLength(100);
            // Before the cells turn, none is in the accent.
            expect(
                strokesIn(
                    drawn({ kind: "pictogram", icon: "user", points: [{ label: "", value: 3 }] }, 300),
                    PROBE_PALETTE.accent,
                ),
            ).toBe(0);
        });

        it.each([
            ["the last point is highest", [1, 4, 9], false],
            ["the last point ties the highest", [9, 4, 9], false],
            ["a middle point is highest", [1, 9, 4], true],
            ["there are only two points", [9, 4], false],
        ] as const)("writes a PEAK pill only when %s", (_, values, pill) => {
            const log = drawn({ kind: "line", points: values.map((value) => ({ label: "y", value })) }, 6000);
            expect(textsWritten(log).includes("PEAK")).toBe(pill);
        });

        it.each(zeroCharts().map((chart) => [chart.kind, chart] as const))(
            "draws a %s of zero values without throwing",
            (_, chart) => {
                for (const [w, h] of [
                    [1920, 1080],
                    [1080, 1920],
                ] as const)
                    for (const t of [0, 450, 1200, 2600, 6000]) expect(() => drawn(chart, t, w, h)).not.toThrow();
            },
        );

        it("writes values with the point's decimals, prefix and unit as they count", () => {
            const chart: Chart = {
                kind: "counter",
                prefix: "$",
                unit: "bn",
                points: [{ label: "raised", value: 2.5 }],
            };
            expect(textsWritten(drawn(chart, 6000))).toContain("$2.5bn");
            expect(
                textsWritten(drawn({ ...chart, unit: "people", points: [{ label: "", value: 1200 }] }, 6000)),
            ).toContain("$1,200 people");
        });
    });
}
