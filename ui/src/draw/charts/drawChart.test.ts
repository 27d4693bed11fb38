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
