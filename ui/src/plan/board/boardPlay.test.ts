import { describe, expect, it } from "vitest";
import { playedTo, playStart } from "./boardPlay";

describe("the Boards preview's Play", () => {
    it.each([
        ["from the time shown", 1.25, 6, 1.25],
        ["a scrubbed time off the step lands on its step", 1.26, 6, 1.25],
        ["from the start once played to the end", 6, 6, 0],
        ["from the start when within half a step of the end", 5.99, 6, 0],
        ["an empty board from 0", 0, 0, 0],
    ])("starts %s", (_why, t, dur, want) => {
        expect(playStart(t, dur)).toBeCloseTo(want, 9);
    });

    it.each([
        ["nothing passed", 1, 0, 6, 1, false],
        ["a step not yet reached stays on the last one", 1, 49, 6, 1, false],
        ["each 50 ms step as it comes", 1, 150, 6, 1.15, false],
        ["steps counted from a start of 0.35", 0.35, 100, 6, 0.45, false],
        ["stops at the end", 5.5, 900, 6, 6, true],
        ["exactly at the end ends", 0, 6000, 6, 6, true],
        ["a clock running backwards does not go back", 2, -500, 6, 2, false],
    ])("%s", (_why, from, elapsed, dur, t, ended) => {
        const out = playedTo(from, elapsed, dur);
        expect(out.t).toBeCloseTo(t, 9);
        expect(out.ended).toBe(ended);
    });
});
