import { describe, expect, it } from "vitest";
import { frameCount } from "../clips/streamClip";
import { legTime, mapTiming, placeTimes, settledTime, spreadTime } from "./mapTiming";

describe("mapTiming", () => {
    it.each([
        [1000, 1400],
        [3000, 2100],
        [20000, 3200],
    ])("a %i ms shot has an intro of %i ms and 1100 ms more", (shotMs, introMs) => {
        expect(mapTiming(shotMs)).toEqual({ introMs, clipMs: introMs + 1100 });
    });

    it("gives a 20 s shot 130 frames at 30 fps", () => {
        expect(frameCount(mapTiming(20000), 30)).toBe(130);
    });
});

describe("placeTimes", () => {
    const i = 3200;
    it("spreads places over the intro, the last 250 ms before its end", () => {
        expect(spreadTime(0, 3, i)).toBeCloseTo(0.51 * i);
        expect(spreadTime(2, 3, i)).toBeCloseTo(i - 250);
        expect(spreadTime(0, 1, i)).toBeCloseTo(0.51 * i);
    });

    it.each([
        ["route", 0, 0.48 * i, legTime(0, 3, i)],
        ["route", 2, 0.48 * i, 0.48 * i + 0.52 * i * 0.92],
        ["pins", 1, spreadTime(1, 3, i), spreadTime(1, 3, i)],
        ["arrows", 0, 0.48 * i, 0.42 * i],
        ["arrows", 2, 0.56 * i + 0.3 * i, 0.56 * i + 0.3 * i],
        ["flows", 1, 0.48 * i, 0.78 * i],
        ["focus", 0, 0.48 * i, spreadTime(0, 3, i)],
    ] as const)("%s place %i rises at %d and is labelled at %d", (kind, k, highlight, label) => {
        const times = placeTimes(kind, k, 3, i);
        expect(times.highlight).toBeCloseTo(highlight);
        expect(times.label).toBeCloseTo(label);
    });
});

describe("settledTime", () => {
    it("runs with the clip, then slows to a stop over the last 800 ms", () => {
        expect(settledTime(1000, 4300)).toBe(1000);
        expect(settledTime(3500, 4300)).toBe(3500);
        expect(settledTime(3900, 4300)).toBeCloseTo(3500 + 400 - 100);
        expect(settledTime(4300, 4300)).toBeCloseTo(3900);
        expect(settledTime(5000, 4300)).toBeCloseTo(3900);
    });
});
