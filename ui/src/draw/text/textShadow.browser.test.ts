import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas, type Ctx2D } from "../canvas";
import { TYPE_STYLES } from "../card/cardTypes";
import { loadFaces } from "../fonts/loadFaces";
import { setFace } from "./paint";
import { fillTextWithShadow, type TextShadow } from "./textShadow";

const W = 640;
const H = 200;
const face = { family: TYPE_STYLES[0]!.display, weight: TYPE_STYLES[0]!.weight, tracking: 0.02 };
const shadow: TextShadow = { colour: "rgba(0,0,0,0.5)", blur: 14, offsetY: 4 };

beforeAll(async () => {
    await loadFaces([{ family: face.family, weight: face.weight }]);
});

/** Light text on a mid-grey ground at a scale about the centre, its shadow by `paint`. */
function picture(scale: number, align: CanvasTextAlign, paint: (ctx: Ctx2D, text: string) => void): Uint8ClampedArray {
    const ctx = context2d(makeCanvas(W, H));
    ctx.fillStyle = "#808080";
    ctx.fillRect(0, 0, W, H);
    ctx.translate(W / 2, H / 2);
    ctx.scale(scale, scale);
    ctx.translate(-W / 2, -H / 2);
    setFace(ctx, face, 90);
    ctx.textAlign = align;
    ctx.textBaseline = "middle";
    ctx.fillStyle = "#f0f0f0";
    paint(ctx, "RIVERS 7");
    return ctx.getImageData(0, 0, W, H).data;
}

const engineShadow = (ctx: Ctx2D, text: string) => {
    ctx.shadowColor = shadow.colour;
    ctx.shadowBlur = shadow.blur;
    ctx.shadowOffsetY = shadow.offsetY;
    ctx.fillText(text, align(ctx), H / 2);
};
const copiedShadow = (ctx: Ctx2D, text: string) => fillTextWithShadow(ctx, text, align(ctx), H / 2, shadow);
const align = (ctx: Ctx2D) => (ctx.textAlign === "center" ? W / 2 : 60);

describe("text shadows from blurred copies", () => {
    it.each([
        ["left-aligned, unscaled", 1, "left", 3],
        ["centred, unscaled", 1, "center", 3],
        // Under a scale the copy's blur scales with the text; the engine's does not.
        ["centred, pushed in by 3.5 %", 1.035, "center", 8],
    ] as const)("look like the engine's shadow: %s", (_, scale, textAlign, most) => {
        const want = picture(scale, textAlign, engineShadow);
        const got = picture(scale, textAlign, copiedShadow);
        let worst = 0;
        let shaded = 0;
        for (let i = 0; i < want.length; i += 4) {
            worst = Math.max(worst, Math.abs(want[i]! - got[i]!));
            if (got[i]! < 0x80 - 8) shaded++;
        }
        expect(worst).toBeLessThanOrEqual(most);
        // The shadow is there: a band darker than the ground around the glyphs.
        expect(shaded).toBeGreaterThan(2000);
    });

    it("comes out the same whether its copy is new or kept", () => {
        const first = picture(1.01, "left", copiedShadow);
        picture(1.02, "center", copiedShadow);
        expect(picture(1.01, "left", copiedShadow)).toEqual(first);
    });
});
