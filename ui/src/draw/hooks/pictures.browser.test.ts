import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { pixelHash } from "../testing/golden";
import { drawTreatment } from "../treatments/drawTreatment";
import { loadTreatment, treatmentFaces } from "../treatments/loadTreatment";
import type { TreatmentInputs } from "../treatments/treatmentInputs";
import { drawHook, hookFaces, loadHookPictures } from "./drawHook";
import type { HookInputs } from "./hookInputs";

// Decoded pictures are moved onto processor canvases before the first frame; the frames must not change.
const W = 480;
const H = 270;

/** A decoded picture: a gradient, a sun and a half-clear corner, as a bitmap. */
async function bitmap(): Promise<ImageBitmap> {
    const c = makeCanvas(720, 405);
    const ctx = context2d(c);
    const sky = ctx.createLinearGradient(0, 0, 0, 405);
    sky.addColorStop(0, "#2a5d9f");
    sky.addColorStop(1, "#f0b36b");
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, 720, 405);
    ctx.fillStyle = "#fff3c4";
    ctx.beginPath();
    ctx.arc(480, 160, 70, 0, Math.PI * 2);
    ctx.fill();
    ctx.clearRect(0, 300, 160, 105);
    ctx.fillStyle = "rgba(32,58,34,0.5)";
    ctx.fillRect(0, 300, 160, 105);
    return createImageBitmap(c);
}

const hook = (style: string): HookInputs => ({
    v: 2,
    style,
    lead: "They waited",
    punch: "Forty years",
    sub: "for the river",
    pictures: ["river.png"],
    accent: "#ffcc00",
    bg: "#101018",
    latin: true,
    rtl: false,
    font: "Arial",
    w: W,
    h: H,
    clipMs: 4000,
});

const treatment = (kind: string): TreatmentInputs => ({
    v: 3,
    kind,
    text: "Summer 1969",
    pictures: ["river.png"],
    w: W,
    h: H,
    clipMs: 4000,
    pace: 1,
    latin: true,
    rtl: false,
    font: "Arial",
});

async function hashes(draw: (ctx: ReturnType<typeof context2d>, t: number) => void): Promise<string[]> {
    const frame: AnyCanvas = makeCanvas(W, H);
    const ctx = context2d(frame);
    const out: string[] = [];
    for (const t of [0, 900, 1900, 3800]) {
        draw(ctx, t);
        out.push(await pixelHash(frame));
    }
    return out;
}

describe("pictures kept on the processor", () => {
    beforeAll(async () => {
        await loadFaces([...hookFaces({ latin: true, font: "Arial" }), ...treatmentFaces(treatment("print"))]);
    });

    it.each(["statement", "focus", "knockout"])("draw the %s hook as the decoded bitmap does", async (style) => {
        const decoded = await bitmap();
        const kept = await loadHookPictures(hook(style), async () => decoded);
        expect(kept.pictures[0]).not.toBeInstanceOf(ImageBitmap);
        expect(decoded.width).toBe(0);
        const direct = await loadHookPictures(hook(style), async () => bitmap());
        const asBitmap = { ...direct, pictures: [await bitmap()] };
        expect(await hashes((ctx, t) => drawHook(ctx, hook(style), t, kept))).toEqual(
            await hashes((ctx, t) => drawHook(ctx, hook(style), t, asBitmap)),
        );
    });

    it.each(["print", "old-tv", "darkroom"])("draw the %s treatment as the decoded bitmap does", async (kind) => {
        const kept = await loadTreatment(treatment(kind), async () => bitmap(), true);
        expect(kept.pictures[0]).not.toBeInstanceOf(ImageBitmap);
        const asBitmap = { ...kept, pictures: [await bitmap()] };
        expect(await hashes((ctx, t) => drawTreatment(ctx, treatment(kind), t, kept))).toEqual(
            await hashes((ctx, t) => drawTreatment(ctx, treatment(kind), t, asBitmap)),
        );
    });
});
