import { describe, expect, it } from "vitest";
import { frameBox, namesThing, thingBox, viewBox, type Box } from "./things";

describe("thing boxes in the frame", () => {
    it.each<[string, Box, number, number, Box | undefined]>([
        ["a picture of the frame's shape is unchanged", [0.2, 0.3, 0.4, 0.5], 16 / 9, 16 / 9, [0.2, 0.3, 0.4, 0.5]],
        // 4:3 in 16:9: only the middle 75 % of the height shows
        ["a 4:3 picture loses a thing in its top 10 %", [0.4, 0.0, 0.6, 0.08], 4 / 3, 16 / 9, undefined],
        ["a 4:3 picture stretches the height", [0.4, 0.5, 0.6, 0.65], 4 / 3, 16 / 9, [0.4, 0.5, 0.6, 0.7]],
        ["a wide picture in a tall frame loses its sides", [0.0, 0.4, 0.2, 0.6], 16 / 9, 9 / 16, undefined],
    ])("%s", (_, box, picture, frame, want) => {
        const got = frameBox(box, picture, frame);
        if (want === undefined) expect(got).toBeUndefined();
        else got!.forEach((v, i) => expect(v).toBeCloseTo(want[i]!, 5));
    });

    it("maps through a zoom-2 view and drops a box whose centre leaves 3 %–97 %", () => {
        const view = { z: 2, px: 0.5, py: 0.5 };
        expect(viewBox([0.5, 0.5, 0.6, 0.6], view)).toEqual([0.5, 0.5, 0.7, 0.7]);
        expect(viewBox([0.05, 0.4, 0.15, 0.6], view)).toBeUndefined();
        const visual = { kind: "image", source: "ai", path: "a.png", size: [1600, 1200], things: [] as unknown[] };
        visual.things = [{ label: "ship", box: [0.5, 0.5, 0.6, 0.65] }];
        const got = thingBox(visual, "ship", "16:9", view)!;
        [0.5, 0.5, 0.7, 0.9].forEach((v, i) => expect(got[i]).toBeCloseTo(v, 5));
        expect(thingBox(visual, "ship", "16:9", { z: 2, px: 0, py: 0 })).toBeUndefined();
        expect(thingBox(visual, "lighthouse", "16:9")).toBeUndefined();
    });
});

describe("a spoken word naming a thing", () => {
    it.each<[string, string, boolean]>([
        ["ship", "ship", true],
        ["ships", "ship", true],
        ["ship's", "ship", true],
        ["warships,", "ship", true],
        ["lighthouse", "house", true],
        ["boat", "red boat", true],
        ["car", "red car", false],
        ["cities", "city", true],
        ["the", "the", false],
        ["ox", "ox", false],
        ["art", "cart", false],
        ["ship", "shipyard", false],
    ])("%s names %s: %s", (word, label, want) => {
        expect(namesThing(word, label)).toBe(want);
    });
});
