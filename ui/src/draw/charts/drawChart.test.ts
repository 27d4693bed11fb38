import { describe, expect, it, vi } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { CHART_PROBES, probeFrame, type DrawnLog } from "./chartProbes.fixture";
import { drawChart } from "./drawChart";
import { shotChart } from "./chartTypes";
import { shotTimeline } from "../timelines/timelineTypes";

// Icons are paths; Node has no Path2D, and the probes only read the colours they are stroked in.
vi.stubGlobal(
    "Path2D",
    class {
        constructor() {
            return new Proxy(this, { get: () => () => undefined });
        }
    },
);

// Kept copies (the glow of a counted figure) are drawn on canvases of their own.
vi.stubGlobal(
    "OffscreenCanvas",
    class {
        constructor(
            public width: number,
            public height: number,
        ) {}
        getContext() {
            return recordingContext().ctx;
        }
    },
);

const drawn: DrawnLog = (chart, tMs, w = 1920, h = 1080) => {
    const { ctx, log } = recordingContext();
    drawChart(ctx, probeFrame(chart, 6000, w, h), tMs);
    return log;
};

describe("chart probes", () => {
    it.each(CHART_PROBES)("%s", (_, observe, expected) => expect(observe(drawn)).toEqual(expected));
});

describe("the data a shot draws", () => {
    it("takes a chart's points and a timeline's events up to the most they draw", () => {
        const points = Array.from({ length: 50 }, (_, k) => ({ label: `p${k}`, value: k }));
        expect(shotChart({ chart: { kind: "bar", points } })!.points).toHaveLength(8);
        expect(shotChart({ chart: { kind: "versus", points } })!.points).toHaveLength(2);
        const events = Array.from({ length: 50 }, (_, k) => ({ when: `${1900 + k}`, label: "x" }));
        expect(shotTimeline({ timeline: { events } })!.events).toHaveLength(6);
    });
});

describe("values near the largest number (fault: a sum or range beyond it drew no shares and no line)", () => {
    const chart = (kind: string, values: readonly number[]) =>
        shotChart({ chart: { kind, points: values.map((value, k) => ({ label: `p${k}`, value })) } })!;
    /** The shapes of a chart drawn whole: its rectangles, arcs and lines, to a hundredth of a pixel. */
    const shapes = (kind: string, values: readonly number[]) =>
        drawn(chart(kind, values), 6000)
            .filter(([name]) => ["fillRect", "arc", "moveTo", "lineTo"].includes(name))
            .map(([name, ...args]) => [name, ...args.map((a) => Math.round(Number(a) * 100) / 100)]);

    it.each([
        ["split", [1e308, 1e308], [1, 1]],
        ["split", [1.5e308, 0.5e308, -1e308], [3, 1, -2]],
        ["donut", [1e308, 1e308], [1, 1]],
        ["donut", [1.2e308, 0.6e308, 0.6e308], [2, 1, 1]],
        ["line", [1e308, -1e308, 0], [1, -1, 0]],
        ["line", [1.7e308, 0, 1.7e308], [1.7, 0, 1.7]],
    ])("a %s of %j draws as one of %j", (kind, huge, small) => {
        const drawnHuge = shapes(kind, huge);
        expect(drawnHuge.flat().every((v) => typeof v === "string" || Number.isFinite(v))).toBe(true);
        expect(drawnHuge).toEqual(shapes(kind, small));
    });
});
