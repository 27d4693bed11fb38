import { describe, expect, it } from "vitest";
import { HOST_PLACES, hostBox, hostFrameRect, hostSeed, type BoxCaptions } from "./hostBox";

describe("hostBox", () => {
    it.each([
        // aspect, place, w, h, centre x, mirrored
        ["16:9", "left", 794, 692, 0.17, false],
        ["16:9", "right", 794, 692, 0.83, true],
        ["16:9", "center", 794, 692, 0.5, false],
        ["16:9", "corner", 446, 388, 0.87, true],
        ["16:9", "full", 1166, 1016, 0.5, false],
        ["9:16", "left", 794, 692, 0.3, false],
        ["9:16", "right", 794, 692, 0.7, true],
        ["9:16", "center", 794, 692, 0.5, false],
        ["9:16", "corner", 528, 460, 0.8, true],
        ["9:16", "full", 1058, 922, 0.5, false],
    ] as const)("%s %s stands on the bottom edge in an even box", (aspect, place, w, h, x, mirror) => {
        const box = hostBox(place, aspect);
        const H = aspect === "16:9" ? 1080 : 1920;
        const W = aspect === "16:9" ? 1920 : 1080;
        expect(box).toEqual({ w, h, x, y: 1 - h / 2 / H, scale: Math.min(1, w / W), unit: h / 680, mirror });
    });

    it("stands at the left when the place is unknown", () => {
        expect(hostBox("upstairs", "16:9")).toEqual(hostBox("left", "16:9"));
    });

    const captions = (over: Partial<BoxCaptions>): BoxCaptions => ({
        enabled: true,
        position: "bottom",
        wordsPerCaption: 3,
        size: 60,
        ...over,
    });
    it.each([
        // A one-row caption of 594 px at the centre: 320 art units reach 12 px above its top (918).
        ["center", "16:9", captions({}), 370, 424],
        // The same caption is far from a host standing at the left.
        ["left", "16:9", captions({}), 692, 794],
        // Two rows as wide as the frame (no words per caption given) reach the left host too.
        ["left", "16:9", captions({ wordsPerCaption: 0 }), 522, 598],
        // A corner host is already small enough.
        ["corner", "16:9", captions({ wordsPerCaption: 0 }), 388, 446],
        // Captions at the top, or off, leave the host alone.
        ["center", "16:9", captions({ position: "top" }), 692, 794],
        ["center", "16:9", captions({ enabled: false }), 692, 794],
        // The shrunk height never exceeds the side share of the frame.
        ["full", "9:16", captions({ size: 120, wordsPerCaption: 0 }), 692, 794],
    ] as const)("%s host in %s under captions %o is %d high", (place, aspect, c, h, w) => {
        const box = hostBox(place, aspect, c);
        expect([box.h, box.w]).toEqual([h, w]);
        expect(box.unit).toBe(h / 680);
    });
});

describe("hostSeed", () => {
    it.each([
        ["s1", 78],
        ["scene-7f3a9c", 11],
        ["", 8],
    ])("%j seeds %d", (id, seed) => {
        expect(hostSeed(id)).toBe(seed);
    });

    it.each(["16:9", "9:16"])(
        "%s: the frame rect is the box as the export lays it, standing on the bottom",
        (aspect) => {
            const [W, H] = aspect === "16:9" ? [1920, 1080] : [1080, 1920];
            for (const place of HOST_PLACES) {
                const box = hostBox(place, aspect);
                const r = hostFrameRect(box, aspect);
                expect([r.w * W, r.h * H]).toEqual([box.w, box.h].map((v) => Math.min(v, W)));
                expect(r.x + r.w / 2).toBeCloseTo(box.x, 9);
                expect(r.y + r.h).toBeCloseTo(1, 9);
            }
        },
    );
});
