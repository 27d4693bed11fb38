import { describe, expect, it } from "vitest";
import { chartBuildMs, chartClipMs, chartPushScale, pointEntry } from "./chartTiming";

describe("chart timing", () => {
    it.each([
        ["bar", 1000, 900],
        ["bar", 2000, 1100],
        ["bar", 30000, 1800],
        ["race", 1000, 1800],
        ["race", 3000, 2400],
        ["race", 30000, 3400],
    ] as const)("%s of a %i ms shot builds in %i ms", (kind, shotMs, buildMs) => {
        expect(chartBuildMs(kind, shotMs)).toBe(buildMs);
    });

    it("lasts the shot up to 12 s, and at least the build and a hold", () => {
        expect(chartClipMs(chartBuildMs("bar", 30000), 30000)).toBe(12000);
        expect(chartClipMs(chartBuildMs("bar", 5000), 5000)).toBe(5000);
        expect(chartClipMs(chartBuildMs("bar", 800), 800)).toBe(1300);
    });

    it("pushes in only when at least 1500 ms remain after the build and hold", () => {
        // build 900 + 400: a clip of 2800 leaves exactly 1500 ms.
        expect(chartPushScale(900, 2800, 2800)).toBeCloseTo(1.035, 6);
        expect(chartPushScale(900, 2800, 1300)).toBe(1);
        expect(chartPushScale(900, 2800, 2050)).toBeCloseTo(1.0175, 6);
        expect(chartPushScale(900, 2799, 2799)).toBe(1);
    });

    it("starts points one after another over 30 % of the build", () => {
        expect(pointEntry(0, 1, 1000)).toEqual({ start: 200, dur: 700 });
        expect(pointEntry(0, 3, 1000)).toEqual({ start: 200, dur: 700 });
        expect(pointEntry(2, 3, 1000)).toEqual({ start: 500, dur: 400 });
        expect(pointEntry(2, 3, 900)).toEqual({ start: 470, dur: 330 });
    });
});
