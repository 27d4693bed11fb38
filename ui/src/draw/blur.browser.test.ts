import { describe, expect, it } from "vitest";
import { blurredCopy, canvasFilterWorks } from "./blur";
import { context2d, makeCanvas } from "./canvas";
import { pixelHash } from "./testing/golden";

/** A white shape whose right edge sits at x, on a w × h transparent canvas. */
function shape(w: number, h: number, x: number) {
    const c = makeCanvas(w, h);
    const ctx = context2d(c);
    ctx.fillStyle = "#fff";
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(x, h * 0.2);
    ctx.lineTo(x * 0.7, h);
    ctx.lineTo(0, h);
    ctx.fill();
    return c;
}

describe("blurred copies", () => {
    it("gives the same pixels on a kept attached canvas as on a new one, through changes of size and transform", async () => {
        expect(canvasFilterWorks()).toBe(true);
        const series: [number, number, number, number][] = [
            [120, 80, 40, 6],
            [120, 80, 90, 6],
            [120, 80, 60, 11],
            [64, 100, 30, 4],
            [120, 80, 70, 6],
        ];
        for (const [w, h, x, r] of series) {
            const half = (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => ctx.scale(0.5, 0.5);
            for (const place of [undefined, half]) {
                const fresh = blurredCopy(shape(w, h, x), w, h, r, place);
                const kept = blurredCopy(shape(w, h, x), w, h, r, place, true);
                expect(await pixelHash(kept)).toBe(await pixelHash(fresh));
            }
        }
        // Only the kept canvas stays in the page.
        expect(document.querySelectorAll("canvas").length).toBe(1);
    });
});
