// Wide soft shadows at a fraction of their cost. A canvas blurs a shadow over every pixel it reaches,
// which for a shape hundreds of pixels across with a blur of tens of pixels costs more than the rest of
// a frame. A wide blur holds no detail finer than a few pixels, so it is drawn on a layer at a half or a
// quarter of the resolution and scaled up onto the frame; only the shadow lands there (the shape is drawn
// beside the layer and its shadow offset back into place), and the caller then fills the shape itself.
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "./canvas";

/** A 2D transform as [a, b, c, d, e, f], mapping the shape's units to frame pixels. */
export type Affine = readonly [number, number, number, number, number, number];

/** Frame pixels per layer pixel for a blur: wide blurs are drawn coarser, narrow ones at full size. */
export function shadowShrink(blur: number): number {
    return blur >= 32 ? 4 : blur >= 16 ? 2 : 1;
}

let scratch: { canvas: AnyCanvas; ctx: Ctx2D } | undefined;

function layerOf(w: number, h: number): { canvas: AnyCanvas; ctx: Ctx2D } {
    if (!scratch || scratch.canvas.width < w + 1 || scratch.canvas.height < h + 1) {
        const canvas = makeCanvas(
            Math.max(w + 1, scratch?.canvas.width ?? 0),
            Math.max(h + 1, scratch?.canvas.height ?? 0),
        );
        scratch = { canvas, ctx: context2d(canvas) };
    }
    const { ctx } = scratch;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    // A row and a column more: scaling up reads the pixels just past the part used.
    ctx.clearRect(0, 0, w + 1, h + 1);
    return scratch;
}

export interface SoftShadow {
    /** The shape, in its own units. */
    path: Path2D;
    /** Where the shape lies on the frame. */
    transform: Affine;
    /** The shape's box on the frame, in pixels: x0, y0, x1, y1. */
    box: readonly [number, number, number, number];
    colour: string;
    /** The canvas shadow blur, in frame pixels. */
    blur: number;
    /** The frame's size: nothing is drawn beyond it. */
    w: number;
    h: number;
}

/**
 * Paints the shadow a fill of `path` with `shadowBlur = blur` would cast, without the fill. The canvas's
 * clip, alpha and compositing apply; its transform is set aside (frames are drawn in canvas pixels).
 */
export function paintSoftShadow(ctx: Ctx2D, s: SoftShadow): void {
    const [a, b, c, d, e, f] = s.transform;
    if (!(s.blur > 0)) return;
    // A canvas shadow is a Gaussian of deviation blur / 2: nothing shows beyond 1.5 blur of the shape.
    const reach = Math.ceil(1.5 * s.blur) + 2;
    const x0 = Math.max(0, Math.floor(s.box[0] - reach));
    const y0 = Math.max(0, Math.floor(s.box[1] - reach));
    const x1 = Math.min(s.w, Math.ceil(s.box[2] + reach));
    const y1 = Math.min(s.h, Math.ceil(s.box[3] + reach));
    if (x1 <= x0 || y1 <= y0) return;
    const shrink = shadowShrink(s.blur);
    if (shrink === 1) {
        // A narrow blur costs little: the shape is drawn left of the canvas and only its shadow lands.
        const aside = Math.ceil(Math.max(s.box[2], x1)) + 4;
        ctx.save();
        ctx.setTransform(a, b, c, d, e - aside, f);
        ctx.shadowColor = s.colour;
        ctx.shadowBlur = s.blur;
        ctx.shadowOffsetX = aside;
        ctx.shadowOffsetY = 0;
        ctx.fillStyle = "#000";
        ctx.fill(s.path);
        ctx.restore();
        return;
    }
    const lw = Math.ceil((x1 - x0) / shrink);
    const lh = Math.ceil((y1 - y0) / shrink);
    // The shape is drawn this far to the left of the layer, wholly outside it, and its shadow offset back.
    const aside = Math.ceil((Math.max(s.box[2], x1) - Math.min(s.box[0], x0)) / shrink) + 4;
    const { canvas, ctx: layer } = layerOf(lw, lh);
    layer.save();
    layer.setTransform(a / shrink, b / shrink, c / shrink, d / shrink, (e - x0) / shrink - aside, (f - y0) / shrink);
    layer.shadowColor = s.colour;
    layer.shadowBlur = s.blur / shrink;
    layer.shadowOffsetX = aside;
    layer.fillStyle = "#000";
    layer.fill(s.path);
    layer.restore();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(canvas, 0, 0, lw, lh, x0, y0, lw * shrink, lh * shrink);
    ctx.restore();
}
