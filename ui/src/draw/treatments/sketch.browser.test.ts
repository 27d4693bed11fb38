import { describe, expect, it } from "vitest";
import { testPicture } from "../board/board.fixture";
import { penStateAt } from "../board/drawBoardFrame";
import { prepareBoard } from "../board/prepareBoard";
import { type AnyCanvas, context2d, makeCanvas } from "../canvas";
import { drawTreatment } from "./drawTreatment";
import { loadTreatment, PLACEHOLDER_COLOUR } from "./loadTreatment";
import { sketchBoard, sketchTiming } from "./sketchReveal";
import type { SketchLook, TreatmentInputs } from "./treatmentInputs";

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

/** How many of the canvas's visible pixels lie within 40 of the colour on every channel. */
function pixelsNear(canvas: AnyCanvas, hex: string): number {
    const [r, g, b] = [1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16));
    const d = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
    let n = 0;
    for (let k = 0; k < d.length; k += 4)
        if (
            d[k + 3]! > 200 &&
            Math.abs(d[k]! - r!) < 40 &&
            Math.abs(d[k + 1]! - g!) < 40 &&
            Math.abs(d[k + 2]! - b!) < 40
        )
            n++;
    return n;
}

describe("the sketch's hand", () => {
    const look = (pen: string, draws: string): SketchLook => ({ pen, colour: "wash", draws, skin: "light" });
    const boardOf = (l: SketchLook) =>
        prepareBoard(sketchBoard({ ...inputs("flat.png"), sketch: l }), {
            loadPicture: (path) => testPicture(path),
        });

    it.each([
        ["marker", "tool"],
        ["neon", "tool"],
        ["neon", "hand"],
    ])("draws with a %s held as a marker (by %s) in the dark ink, on glass too", async (pen, draws) => {
        const board = await boardOf(look(pen, draws));
        expect(pixelsNear(board.sprites.pen!.canvas, "#1d2330")).toBeGreaterThan(20);
        expect(pixelsNear(board.sprites.pen!.canvas, "#29b6f6")).toBe(0);
    });

    it("comes in from off the frame during the 0.45 s before the drawing starts", async () => {
        const board = await boardOf(look("marker", "hand"));
        const { start } = sketchTiming(5, { colour: "wash", draws: "hand" });
        const at = (t: number) => penStateAt(board, t);
        // Not yet on its way half a second before.
        expect(at(start - 0.47)).toMatchObject({ x: 0, y: 0, drawing: false });
        // Just set off: still by the rest point below and right of the frame.
        const leaving = at(start - 0.44);
        expect(leaving.x).toBeGreaterThan(1.1 * W);
        expect(leaving.y).toBeGreaterThan(1.3 * H);
        // On the picture as the drawing begins.
        const arrived = at(start + 0.01);
        expect(arrived.x).toBeLessThan(W);
        expect(arrived.y).toBeLessThan(H);
    });
});
