import { describe, expect, it } from "vitest";
import { cutTransitionMs, fittedTransitionMs, isDrawnWipe, isOverlapTransition, TRANSITIONS } from "./transitions";

describe("transition fitting", () => {
    it.each([
        ["dissolve", 500, 2000, 500],
        ["dissolve", 3000, 200, 0],
        ["dissolve", 200, 3000, 200],
        ["dissolve", 100, 3000, 0],
        ["dissolve", 3000, 3000, 600],
        ["whip", 3000, 3000, 280],
        ["zoom-through", 3000, 701, 351],
        ["slice", 3000, 239, 0],
        ["scribble", 3000, 1600, 800],
        ["scribble", 3000, 1200, 0],
        ["ink", 799, 3000, 0],
        ["fade", 3000, 3000, 0],
        ["unknown", 3000, 3000, 0],
    ])("fits %s between %i and %i ms to %i", (id, prev, next, ms) => {
        expect(fittedTransitionMs(id, prev, next)).toBe(ms);
    });

    it.each([
        ["none", 3000, 3000, 0],
        ["fade", 3000, 900, 300],
        ["slide", 3000, 3000, 350],
        ["dissolve", 500, 2000, 500],
        ["marker", 3000, 1200, 0],
    ])("cuts %s between %i and %i ms with %i", (id, prev, next, ms) => {
        expect(cutTransitionMs(id, prev, next)).toBe(ms);
    });

    it("marks the overlapping kinds and the drawn wipes", () => {
        expect(TRANSITIONS.filter((t) => isOverlapTransition(t.id)).map((t) => t.id)).toEqual([
            "dissolve",
            "whip",
            "whip-right",
            "zoom-through",
            "slice",
            "scribble",
            "marker",
            "ink",
        ]);
        expect(TRANSITIONS.filter((t) => isDrawnWipe(t.id)).map((t) => t.ms)).toEqual([800, 800, 800]);
    });
});
