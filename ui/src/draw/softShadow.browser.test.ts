import { describe, expect, it } from "vitest";
import { context2d, makeCanvas, type Ctx2D } from "./canvas";
import { type Affine, paintSoftShadow, shadowShrink } from "./softShadow";

const W = 400;
const H = 300;

// A blob with a notch, in its own units (0..100), so that a misplaced or mis-scaled shadow shows.
function blob(): Path2D {
    const p = new Path2D();
    p.moveTo(0, 20);
    p.lineTo(60, 0);
    p.lineTo(100, 40);
    p.lineTo(50, 45);
    p.lineTo(80, 100);
    p.lineTo(10, 90);
    p.closePath();
    return p;
}

function paint(draw: (ctx: Ctx2D) => void): Uint8ClampedArray {
    const ctx = context2d(makeCanvas(W, H));
    ctx.fillStyle = "#dfe6ee";
    ctx.fillRect(0, 0, W, H);
    draw(ctx);
    return ctx.getImageData(0, 0, W, H).data;
}

/** The canvas's own shadow of the filled blob, and the soft shadow with the blob filled over it. */
function both(transform: Affine, blur: number, colour: string, clip?: [number, number, number, number]) {
    const path = blob();
    const [a, , , d, e, f] = transform;
    const setClip = (ctx: Ctx2D) => {
        if (!clip) return;
        ctx.beginPath();
        ctx.rect(...clip);
        ctx.clip();
    };
    const direct = paint((ctx) => {
        setClip(ctx);
        ctx.setTransform(...transform);
        ctx.shadowColor = colour;
        ctx.shadowBlur = blur;
        ctx.fillStyle = "#4a7";
        ctx.fill(path);
    });
    const soft = paint((ctx) => {
        setClip(ctx);
        paintSoftShadow(ctx, {
            path,
            transform,
            box: [e, f, e + 100 * a, f + 100 * d],
            colour,
            blur,
            w: W,
            h: H,
        });
        ctx.setTransform(...transform);
        ctx.fillStyle = "#4a7";
        ctx.fill(path);
    });
    return { direct, soft };
}

function difference(x: Uint8ClampedArray, y: Uint8ClampedArray) {
    let sum = 0;
    let max = 0;
    for (let i = 0; i < x.length; i++) {
        const d = Math.abs(x[i]! - y[i]!);
        sum += d;
        max = Math.max(max, d);
    }
    return { mean: sum / x.length, max };
}

describe("soft shadows", () => {
    it.each([
        ["a narrow blur, drawn at full size", [1.5, 0, 0, 1.5, 120, 80], 10, "rgba(0,0,0,0.55)"],
        ["a mid blur, at half size", [2, 0, 0, 2, 100, 60], 24, "rgba(0,0,0,0.55)"],
        ["a wide blur, at a quarter", [2, 0, 0, 2, 100, 60], 34, "rgba(0,0,0,0.55)"],
        ["a wide coloured glow", [1.2, 0, 0, 1.2, 150, 90], 60, "rgba(245,184,0,0.9)"],
        ["a shape half off the frame", [3, 0, 0, 3, -150, 120], 40, "rgba(0,0,0,0.6)"],
    ] as const)("match the canvas's own shadow: %s", (_, transform, blur, colour) => {
        const { direct, soft } = both(transform, blur, colour);
        const { mean, max } = difference(direct, soft);
        // Within a few levels anywhere: a misplaced, mis-scaled or doubled shadow differs by tens.
        expect(mean).toBeLessThan(0.4);
        expect(max).toBeLessThanOrEqual(8);
    });

    it("keep to the canvas's clip", () => {
        const { direct, soft } = both([2, 0, 0, 2, 100, 60], 34, "rgba(0,0,0,0.55)", [0, 0, 200, 300]);
        expect(difference(direct, soft).max).toBeLessThanOrEqual(8);
        // Right of the clip both frames show only the background.
        const at = (d: Uint8ClampedArray, x: number, y: number) => d[(y * W + x) * 4]!;
        for (const y of [40, 150, 280]) expect(at(soft, 260, y)).toBe(at(direct, 260, y));
    });

    it("draw coarser as the blur widens", () => {
        expect([0, 8, 15.9, 16, 31, 32, 90].map(shadowShrink)).toEqual([1, 1, 1, 2, 2, 4, 4]);
    });
});
