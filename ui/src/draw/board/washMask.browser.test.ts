import { describe, expect, it } from "vitest";
import { blurredCopy } from "../blur";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { WASH_STEPS, washEdge, washGeometry, WashLayer } from "./washMask";

/** The half-size wash mask at a wash (0 … 1), made anew: the first mask of a new layer, made over its whole width. */
function washMask(w: number, h: number, wash: number, u: number): AnyCanvas {
    const layer = new WashLayer(w, h, u);
    layer.at(wash);
    return layer.half;
}

/** The mask as the engine's canvas blur makes it: the area's shape filled, then blurred. */
function engineMask(w: number, h: number, step: number, u: number): Uint8ClampedArray {
    const { hw, hh, radius } = washGeometry(w, h, u);
    const shape = makeCanvas(hw, hh);
    const ctx = context2d(shape);
    ctx.fillStyle = "#fff";
    ctx.beginPath();
    ctx.moveTo(0, 0);
    washEdge(hw, hh, step, u).forEach((x, k, all) => ctx.lineTo(x, (k / (all.length - 1)) * hh));
    ctx.lineTo(0, hh);
    ctx.closePath();
    ctx.fill();
    return context2d(blurredCopy(shape, hw, hh, radius)).getImageData(0, 0, hw, hh).data;
}

function alphaOf(canvas: AnyCanvas): Uint8Array {
    const d = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
    const out = new Uint8Array(d.length / 4);
    for (let p = 0; p < out.length; p++) out[p] = d[p * 4 + 3]!;
    return out;
}

/** The half-size mask scaled up to w × h in one draw. */
function scaled(half: AnyCanvas, w: number, h: number): AnyCanvas {
    const out = makeCanvas(w, h);
    context2d(out).drawImage(half, 0, 0, w, h);
    return out;
}

const SIZES: [number, number][] = [
    [1920, 1080],
    [1080, 1920],
    [641, 359],
    [256, 144],
];

describe("the wash mask", () => {
    it.each(SIZES)("is the engine's blur of the wash area at %i × %i, within one 255th", (w, h) => {
        const u = Math.min(w, h) / 1080;
        for (const step of [0, 1, 6, 12, 24, 36, 47, WASH_STEPS]) {
            const want = engineMask(w, h, step, u);
            const got = alphaOf(washMask(w, h, step / WASH_STEPS, u));
            let worst = 0;
            let off = 0;
            for (let p = 0; p < got.length; p++) {
                const d = Math.abs(want[p * 4 + 3]! - got[p]!);
                worst = Math.max(worst, d);
                if (d) off++;
            }
            expect(worst, `${w}×${h} step ${step}`).toBeLessThanOrEqual(1);
            expect(off / got.length, `${w}×${h} step ${step}`).toBeLessThan(0.01);
        }
    });

    it.each(SIZES)(
        "kept at full size is the same as scaled up anew at every step, back and forth, at %i × %i",
        (w, h) => {
            const u = Math.min(w, h) / 1080;
            const layer = new WashLayer(w, h, u);
            const steps = [0, 3, 4, 9, 17, 17, 30, 48, 40, 2, 47];
            for (const step of steps) {
                const { canvas, clearFrom } = layer.at(step / WASH_STEPS);
                const fresh = alphaOf(scaled(washMask(w, h, step / WASH_STEPS, u), w, h));
                const kept = alphaOf(canvas);
                let differ = kept.length === fresh.length ? 0 : 1;
                let shownPastClear = 0;
                for (let p = 0; p < kept.length; p++) {
                    if (kept[p] !== fresh[p]) differ++;
                    if (fresh[p] && p % w >= clearFrom) shownPastClear++;
                }
                expect([differ, shownPastClear], `${w}×${h} step ${step}`).toEqual([0, 0]);
            }
        },
    );
});
