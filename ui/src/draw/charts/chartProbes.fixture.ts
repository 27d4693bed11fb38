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

/** Draws a chart at tMs on a frame of w × h and answers the log of its drawing calls. */
export type DrawnLog = (chart: Chart, tMs: number, w?: number, h?: number) => Recorded[];

/** A probe: what it reads of the drawings, and what every engine must answer. */
export type ChartProbe = readonly [name: string, observe: (drawn: DrawnLog) => unknown, expected: unknown];

const bars = (values: number[]): Chart => ({ kind: "bar", points: values.map((value) => ({ label: "x", value })) });
const line = (values: readonly number[]): Chart => ({
    kind: "line",
    points: values.map((value) => ({ label: "y", value })),
});
const pictogram: Chart = { kind: "pictogram", icon: "user", points: [{ label: "people", value: 3 }] };
const counter: Chart = { kind: "counter", prefix: "$", unit: "bn", points: [{ label: "raised", value: 2.5 }] };

/** The probes every engine must pass. */
export const CHART_PROBES: readonly ChartProbe[] = [
    [
        "the tallest bar, and only it, is in the accent",
        (drawn) => {
            const rects = filledRoundRects(drawn(bars([3, 9, 5]), 6000));
            const tallest = rects.reduce((a, b) => (b.h > a.h ? b : a));
            return {
                bars: rects.length,
                tallest: tallest.fill,
                accents: rects.filter((b) => b.fill === PROBE_PALETTE.accent).length,
            };
        },
        { bars: 3, tallest: PROBE_PALETTE.accent, accents: 1 },
    ],
    [
        "3 of 100 pictogram cells turn to the accent, none before their turn",
        (drawn) => {
            const log = drawn(pictogram, 6000);
            const cells = log.filter(([name]) => name === "strokeStyle=").length;
            return [
                strokesIn(log, PROBE_PALETTE.accent),
                cells,
                strokesIn(drawn(pictogram, 300), PROBE_PALETTE.accent),
            ];
        },
        [3, 100, 0],
    ],
    [
        "a pictogram counted beyond what it shows draws its hundred cells, the first of them in the accent",
        (drawn) => {
            const counted: Chart = { ...pictogram, points: [3, 100_000].map((value) => ({ label: "", value })) };
            const log = drawn(counted, 6000);
            return [
                strokesIn(log, PROBE_PALETTE.accent),
                log.filter(([name]) => name === "strokeStyle=").length,
                textsWritten(log).includes("3 in 100"),
            ];
        },
        [3, 100, true],
    ],
    ...(
        [
            ["the last point is highest", [1, 4, 9], false],
            ["the last point ties the highest", [9, 4, 9], false],
            ["a middle point is highest", [1, 9, 4], true],
            ["there are only two points", [9, 4], false],
        ] as const
    ).map(([when, values, pill]): ChartProbe => [
        `a PEAK pill is written ${pill ? "when" : "not when"} ${when}`,
        (drawn) => textsWritten(drawn(line(values), 6000)).includes("PEAK"),
        pill,
    ]),
    ...zeroCharts().map((chart): ChartProbe => [
        `a ${chart.kind} of zero values draws in both orientations at any time`,
        (drawn) => {
            for (const [w, h] of [
                [1920, 1080],
                [1080, 1920],
            ] as const)
                for (const t of [0, 450, 1200, 2600, 6000]) drawn(chart, t, w, h);
            return "drawn";
        },
        "drawn",
    ]),
    [
        "values are written with the point's decimals, the prefix and the unit",
        (drawn) => [
            textsWritten(drawn(counter, 6000)).includes("$2.5bn"),
            textsWritten(drawn({ ...counter, unit: "people", points: [{ label: "", value: 1200 }] }, 6000)).includes(
                "$1,200 people",
            ),
        ],
        [true, true],
    ],
];
