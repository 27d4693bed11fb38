import { describe, expect, it, vi } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import {
    filledRoundRects,
    PROBE_PALETTE,
    probeFrame,
    strokesIn,
    textsWritten,
    zeroCharts,
} from "./chartProbes.fixture";
import { drawChart } from "./drawChart";
import type { Chart } from "./chartTypes";

// Icons are paths; Node has no Path2D, and the probes only read the colours they are stroked in.
vi.stubGlobal(
    "Path2D",
    class {
        constructor() {
            return new Proxy(this, { get: () => () => undefined });
        }
    },
);

function drawn(chart: Chart, tMs: number, w = 1920, h = 1080) {
    const { ctx, log } = recordingContext();
    drawChart(ctx, probeFrame(chart, 6000, w, h), tMs);
    return log;
}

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
        const chart: Chart = { kind: "counter", prefix: "$", unit: "bn", points: [{ label: "raised", value: 2.5 }] };
        expect(textsWritten(drawn(chart, 6000))).toContain("$2.5bn");
        expect(textsWritten(drawn({ ...chart, unit: "people", points: [{ label: "", value: 1200 }] }, 6000))).toContain(
            "$1,200 people",
        );
    });
});
