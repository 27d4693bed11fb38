import { describe, expect, it } from "vitest";
import { eventArrivalMs, lineGrowth, timelineBuildMs, timelineClipMs } from "./timelineTiming";

describe("timeline timing", () => {
    it("builds in 1.2 to 3 s and holds half a second", () => {
        expect(timelineBuildMs(1000)).toBe(1200);
        expect(timelineBuildMs(4000)).toBe(2600);
        expect(timelineBuildMs(20000)).toBe(3000);
        expect(timelineClipMs(2600)).toBe(3100);
    });

    it("brings events in along the build, the last before its end", () => {
        expect([0, 1, 2, 3].map((k) => eventArrivalMs(k, 4, 2600))).toEqual([200, 936, 1672, 2408]);
        expect(eventArrivalMs(0, 1, 2600)).toBe(200);
        expect(lineGrowth(2600, 200)).toBe(0);
        expect(lineGrowth(2600, 2600)).toBe(1);
    });
});
