import { describe, expect, it } from "vitest";
import { testPicture } from "../board/boardFixtures";
import { context2d, makeCanvas } from "../canvas";
import { drawTreatment } from "./drawTreatment";
import { loadTreatment, PLACEHOLDER_COLOUR } from "./loadTreatment";
import type { TreatmentInputs } from "./treatmentInputs";

const W = 640;
const H = 360;

const inputs = (picture: string): TreatmentInputs => ({
    v: 3,
    kind: "sketch-reveal",
    pictures: [picture],
    w: W,
    h: H,
    clipMs: 5000,
    pace: 1,
    latin: true,
    rtl: false,
    font: "Arial",
    sketch: { pen: "marker", colour: "wash", draws: "tool", skin: "light" },
    wb: 3,
});

/** Share of the frame's pixels that are clearly coloured (not grey, white or black). */
function coloured(i: TreatmentInputs, tMs: number, state: Awaited<ReturnType<typeof loadTreatment>>): number {
    const ctx = context2d(makeCanvas(W, H));
    drawTreatment(ctx, i, tMs, state);
    const d = ctx.getImageData(0, 0, W, H).data;
    let n = 0;
    for (let k = 0; k < d.length; k += 4)
        if (Math.max(d[k]!, d[k + 1]!, d[k + 2]!) - Math.min(d[k]!, d[k + 1]!, d[k + 2]!) > 60) n++;
    return n / (W * H);
}

describe("sketch reveal frames", () => {
    it("starts on a bare board, draws the picture and ends with its colours washed in", async () => {
        const i = inputs("flat.png");
        const state = await loadTreatment(i, (path) => testPicture(path) as Promise<ImageBitmap>, true);
        expect(state.sketch).toBeDefined();
        expect(coloured(i, 0, state)).toBeLessThan(0.01);
        expect(coloured(i, 5000, state)).toBeGreaterThan(0.2);
    });

    it("shows a placeholder plainly in a preview, and fails a kept clip, when the picture will not load", async () => {
        const i = inputs("missing.png");
        await expect(loadTreatment(i, (path) => testPicture(path) as Promise<ImageBitmap>, true)).rejects.toThrow(
            "no picture",
        );
        const state = await loadTreatment(i, (path) => testPicture(path) as Promise<ImageBitmap>, false);
        expect(state.sketch).toBeUndefined();
        const ctx = context2d(makeCanvas(W, H));
        drawTreatment(ctx, i, 2000, state);
        const [r, g, b] = ctx.getImageData(W / 2, H / 2, 1, 1).data;
        expect("#" + [r, g, b].map((v) => v!.toString(16).padStart(2, "0")).join("")).toBe(PLACEHOLDER_COLOUR);
    });
});
