import { beforeAll, describe, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { GRAPHIC_FACES } from "../clips/graphicClip";
import { frameBox } from "../frameBox";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden } from "../testing/golden";
import { PROBE_PALETTE } from "./chartProbes.fixture";
import { chartFrame, drawChartFrame } from "./drawChart";
import type { Chart, ChartKind } from "./chartTypes";

// A chart of each kind as the director might plan it.
const pts = (pairs: [string, number][]) => pairs.map(([label, value]) => ({ label, value }));
const CHARTS: Record<ChartKind, Chart> = {
    bar: {
        kind: "bar",
        title: "Rainfall by month",
        unit: "mm",
        points: pts([
            ["May", 42],
            ["June", 88],
            ["July", 61],
            ["August", 35],
        ]),
    },
    hbar: {
        kind: "hbar",
        title: "Longest rivers",
        unit: "km",
        points: pts([
            ["Amazon", 6400],
            ["Nile", 6650],
            ["Yangtze", 6300],
        ]),
    },
    line: {
        kind: "line",
        title: "Visitors per year",
        points: pts([
            ["2019", 1.2],
            ["2020", 0.4],
            ["2021", 2.8],
            ["2022", 1.9],
            ["2023", 2.1],
        ]),
    },
    donut: {
        kind: "donut",
        title: "Where the water is",
        unit: "%",
        points: pts([
            ["Oceans", 96.5],
            ["Ice", 1.7],
            ["Ground", 1.7],
            ["Other", 0.1],
        ]),
    },
    counter: {
        kind: "counter",
        title: "Raised in one night",
        prefix: "$",
        points: pts([["for the new library", 1250000]]),
    },
    progress: { kind: "progress", title: "Of the wall still standing", points: pts([["original stone", 37]]) },
    versus: {
        kind: "versus",
        title: "Then and now",
        unit: "m",
        points: pts([
            ["1900", 120],
            ["2020", 310],
        ]),
    },
    pictogram: {
        kind: "pictogram",
        title: "Who reads every day",
        icon: "user",
        points: pts([
            ["adults", 3],
            ["", 10],
        ]),
    },
    scale: {
        kind: "scale",
        title: "Jupiter and Earth",
        unit: "times",
        points: pts([
            ["Earth", 1],
            ["Jupiter", 11],
        ]),
    },
    split: {
        kind: "split",
        title: "How the day is spent",
        unit: "h",
        points: pts([
            ["Sleep", 8],
            ["Work", 9],
            ["Rest", 7],
        ]),
    },
    race: {
        kind: "race",
        title: "Biggest cities",
        unit: "m",
        stages: ["1950", "2020"],
        points: [
            { label: "Tokyo", value: 37, from: 11 },
            { label: "Delhi", value: 30, from: 1.4 },
            { label: "New York", value: 18, from: 12 },
            { label: "Shanghai", value: 27, from: 4.3 },
        ],
    },
    kpi: {
        kind: "kpi",
        title: "The season",
        points: pts([
            ["games", 38],
            ["goals", 94],
            ["clean sheets", 17],
            ["points", 89],
        ]),
    },
};

const SHOT_MS = 6000;

function sheet(chart: Chart, w: number, h: number, times: readonly number[]) {
    const out = makeCanvas(w * times.length, h);
    const ctx = context2d(out);
    const frame = chartFrame(chart, chart.title ?? "", SHOT_MS, frameBox(w, h), PROBE_PALETTE);
    times.forEach((t, col) => {
        const canvas = makeCanvas(w, h);
        drawChartFrame(context2d(canvas), frame, t);
        ctx.drawImage(canvas, col * w, 0);
    });
    return out;
}

beforeAll(() => loadFaces(GRAPHIC_FACES));

describe("chart goldens", () => {
    it.each(Object.values(CHARTS).map((chart) => [chart.kind, chart] as const))(
        "%s while it builds and once built",
        async (kind, chart) => {
            const build = chartFrame(chart, "", SHOT_MS, frameBox(640, 360), PROBE_PALETTE).buildMs;
            await expectGolden(`chart-${kind}`, sheet(chart, 640, 360, [0.4 * build, build + 400]));
        },
    );

    it("every kind in portrait, built", async () => {
        const charts = Object.values(CHARTS);
        const [w, h] = [270, 480];
        const out = makeCanvas(w * 6, h * 2);
        const ctx = context2d(out);
        charts.forEach((chart, i) => ctx.drawImage(sheet(chart, w, h, [SHOT_MS]), (i % 6) * w, Math.floor(i / 6) * h));
        await expectGolden("chart-portrait", out);
    });
});
