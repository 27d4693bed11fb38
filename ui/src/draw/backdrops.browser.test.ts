import { describe, expect, it } from "vitest";
import { type BackdropSpec, drawBackdrop, gradientReduction, paintGradient } from "./backdrops";
import { context2d, makeCanvas } from "./canvas";
import { pixelHash } from "./testing/golden";

const spec = (accent: string, w = 1920, h = 1080): BackdropSpec => ({
    backdrop: "gradient",
    w,
    h,
    bg: "#101018",
    accent,
    ink: "#ffffff",
    seed: 12345,
    shotMs: 12000,
});

function pixels(paint: (ctx: ReturnType<typeof context2d>) => void, w = 1920, h = 1080) {
    const canvas = makeCanvas(w, h);
    paint(context2d(canvas));
    return canvas;
}

describe("the gradient backdrop painted smaller", () => {
    it.each([
        ["amber at 1080p", "#f5b800", 1920, 1080],
        ["blue in portrait", "#3aa0ff", 1080, 1920],
        ["white at 720p", "#ffffff", 1280, 720],
    ])("looks like the full painting: %s", (_, accent, w, h) => {
        const s = spec(accent, w, h);
        expect(gradientReduction(w, h)).toBeGreaterThan(1);
        const want = context2d(pixels((ctx) => paintGradient(ctx, s, 3000), w, h)).getImageData(0, 0, w, h).data;
        const got = context2d(pixels((ctx) => drawBackdrop(ctx, s, 3000), w, h)).getImageData(0, 0, w, h).data;
        let worst = 0;
        let sum = 0;
        for (let i = 0; i < want.length; i++) {
            const d = Math.abs(want[i]! - got[i]!);
            worst = Math.max(worst, d);
            sum += d;
        }
        expect(worst).toBeLessThanOrEqual(3);
        expect(sum / want.length).toBeLessThan(1);
    });

    it("comes out the same drawn again or out of order", async () => {
        const s = spec("#f5b800");
        const first = await pixelHash(pixels((ctx) => drawBackdrop(ctx, s, 2000)));
        const other = await pixelHash(pixels((ctx) => drawBackdrop(ctx, s, 9000)));
        expect(other).not.toBe(first);
        expect(await pixelHash(pixels((ctx) => drawBackdrop(ctx, s, 2000)))).toBe(first);
    });
});
