import { describe, expect, it, vi } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { CHART_PROBES, probeFrame, type DrawnLog } from "./chartProbes.fixture";
import { drawChart } from "./drawChart";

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
