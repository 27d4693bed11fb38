import { describe, expect, it } from "vitest";
import { cropOf, frameCrop } from "./paintLive";

describe("the camera's crop of a picture", () => {
    it.each([
        // Zoomed 1.25 and panned fully right: the crop starts a fifth into the picture, and halfway down its room.
        ["zoom 1.25 panned fully right", { zoom: 1.25, x: 1, y: 0.5 }, { sx: 384, sy: 108, sw: 1536, sh: 864 }],
        ["no zoom: the whole picture, wherever it pans", { zoom: 1, x: 0, y: 1 }, { sx: 0, sy: 0, sw: 1920, sh: 1080 }],
        ["zoom 2 at the top left", { zoom: 2, x: 0, y: 0 }, { sx: 0, sy: 0, sw: 960, sh: 540 }],
    ])("%s", (_, view, want) => {
        expect(cropOf(view, 1920, 1080)).toEqual(want);
    });

    it("cuts a picture of another shape to the frame around its centre first", () => {
        // A square picture in a 16:9 frame: the middle band of 1000 × 562.5, then the camera's crop of that.
        const src = { source: {} as CanvasImageSource, width: 1000, height: 1000 };
        const c = frameCrop(src, { zoom: 1.25, x: 1, y: 0.5 }, 1920, 1080);
        expect(c.sx).toBeCloseTo(200, 6);
        expect(c.sy).toBeCloseTo((1000 - 562.5) / 2 + 56.25, 6);
        expect(c.sw).toBeCloseTo(800, 6);
        expect(c.sh).toBeCloseTo(450, 6);
    });
});
