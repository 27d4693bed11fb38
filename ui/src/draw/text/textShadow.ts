// Soft shadows under text, drawn from blurred copies made once per text, face and shadow. The
// engine blurs a canvas shadow anew whenever the text's transform changes (a slow push-in changes
// it every frame), several milliseconds per line at 1080p; a copy drawn under the transform costs a
// fraction of that. A copy depends only on its key, so frames come out the same in any order.
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";

export interface TextShadow {
    colour: string;
    /** Blur as the canvas `shadowBlur`, in pixels of the copy (user space of the text). */
    blur: number;
    offsetY: number;
}

interface ShadowCopy {
    canvas: AnyCanvas;
    /** Where the text's anchor lies in the copy. */
    x: number;
    y: number;
}

// Copies kept, least recently used first; bounded by their pixels (a word at 1080p takes about 0.3 M).
const copies = new Map<string, ShadowCopy>();
let pixelsKept = 0;
const PIXELS_KEPT = 12_000_000;

const area = (copy: ShadowCopy) => copy.canvas.width * copy.canvas.height;

function keep(key: string, copy: ShadowCopy): void {
    copies.set(key, copy);
    pixelsKept += area(copy);
    for (const [old, kept] of copies) {
        if (pixelsKept <= PIXELS_KEPT || old === key) break;
        copies.delete(old);
        pixelsKept -= area(kept);
    }
}

/** The shadow of `text` as ctx would paint it (its face, alignment and fill), blurred, on its own. */
function shadowCopy(ctx: Ctx2D, text: string, shadow: TextShadow): ShadowCopy {
    const fill = typeof ctx.fillStyle === "string" ? ctx.fillStyle : "#000000";
    const key = [
        ctx.font,
        ctx.letterSpacing,
        ctx.textAlign,
        ctx.textBaseline,
        ctx.direction,
        fill,
        shadow.colour,
        shadow.blur,
        shadow.offsetY,
        text,
    ].join("\n");
    const known = copies.get(key);
    if (known) {
        copies.delete(key);
        copies.set(key, known);
        return known;
    }
    const m = ctx.measureText(text);
    // The blur spreads about three of its sigmas (half the blur each) around the glyphs.
    const pad = Math.ceil(1.5 * shadow.blur) + 2;
    const left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft)) + pad;
    const right = Math.ceil(Math.max(m.actualBoundingBoxRight, m.width)) + pad;
    const top = Math.ceil(m.actualBoundingBoxAscent - Math.min(0, shadow.offsetY)) + pad;
    const bottom = Math.ceil(m.actualBoundingBoxDescent + Math.max(0, shadow.offsetY)) + pad;
    const w = Math.max(1, left + right);
    const h = Math.max(1, top + bottom);
    const canvas = makeCanvas(w, h);
    const c = context2d(canvas);
    c.font = ctx.font;
    c.letterSpacing = ctx.letterSpacing;
    c.textAlign = ctx.textAlign;
    c.textBaseline = ctx.textBaseline;
    c.direction = ctx.direction;
    c.fillStyle = fill;
    c.shadowColor = shadow.colour;
    c.shadowBlur = shadow.blur;
    c.shadowOffsetY = shadow.offsetY;
    // The glyphs land a copy's width to the left, outside the canvas; only their shadow falls inside.
    c.shadowOffsetX = w;
    c.fillText(text, left - w, top);
    const copy = { canvas, x: left, y: top };
    keep(key, copy);
    return copy;
}

/**
 * Fills `text` at (x, y) as `ctx.fillText` does with the shadow set, the shadow drawn first from its
 * copy under the current transform, clip and alpha. ctx itself must have no shadow set.
 */
export function fillTextWithShadow(ctx: Ctx2D, text: string, x: number, y: number, shadow: TextShadow): void {
    if (text.length > 0 && shadow.blur >= 0) {
        const copy = shadowCopy(ctx, text, shadow);
        // The copy is smooth, so its nearest pixels under a small scale look the same as filtered
        // ones and cost a third as much.
        const smoothing = ctx.imageSmoothingEnabled;
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(copy.canvas, x - copy.x, y - copy.y);
        ctx.imageSmoothingEnabled = smoothing;
    }
    ctx.fillText(text, x, y);
}
