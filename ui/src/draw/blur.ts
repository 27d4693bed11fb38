// Blurred copies of pictures. Some engines apply a canvas `filter` only on a canvas attached to a
// rendered page, so copies are made on a hidden attached canvas once a probe shows the filter
// works there, else by a stack blur of the pixels. Frames themselves never set a filter.
import { imageDataRGBA } from "stackblur-canvas";
import { type AnyCanvas, context2d, makeCanvas } from "./canvas";

let filterWorks: boolean | undefined;

/** A canvas attached to the page but not seen, where a filter applies. */
function attachedCanvas(w: number, h: number): HTMLCanvasElement | null {
    if (typeof document === "undefined" || !document.body) return null;
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    canvas.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none";
    document.body.appendChild(canvas);
    return canvas;
}

/** Whether a blur filter changes the pixels of an attached canvas (asked once). */
export function canvasFilterWorks(): boolean {
    if (filterWorks === undefined) {
        const canvas = attachedCanvas(9, 1);
        if (!canvas) filterWorks = false;
        else {
            const ctx = canvas.getContext("2d")!;
            const dot = makeCanvas(9, 1);
            const d = context2d(dot);
            d.fillStyle = "#ffffff";
            d.fillRect(4, 0, 1, 1);
            ctx.filter = "blur(2px)";
            ctx.drawImage(dot, 0, 0);
            filterWorks = (ctx.getImageData(2, 0, 1, 1).data[3] ?? 0) > 0;
            canvas.remove();
        }
    }
    return filterWorks;
}

/**
 * Forces the blur path, for tests of the fallback where the engine's filter works.
 * @internal
 */
export function useCanvasFilter(works: boolean | undefined): void {
    filterWorks = works;
}

/** The attached canvas kept for copies that ask to keep it, while they are of one size. */
let kept: HTMLCanvasElement | null = null;

/** An attached w × h canvas, cleared: the kept one when asked and of that size, else a new one. */
function attachedFor(w: number, h: number, keep: boolean): HTMLCanvasElement | null {
    if (!keep) return attachedCanvas(w, h);
    if (kept?.width === w && kept.height === h && kept.isConnected) {
        kept.getContext("2d")!.clearRect(0, 0, w, h);
        return kept;
    }
    kept?.remove();
    kept = attachedCanvas(w, h);
    return kept;
}

/**
 * The source drawn into a w × h canvas by `place` (a transform set before drawing) and blurred by
 * `radius` pixels. `keep` keeps the attached canvas for the next copy of the same size: a series of
 * copies (a wash's masks, one per step) then skips making and setting up a new one each time, a
 * large part of a copy's cost where the filter is drawn by the graphics pipeline.
 */
export function blurredCopy(
    source: CanvasImageSource,
    w: number,
    h: number,
    radius: number,
    place: (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => void = () => {},
    keep = false,
    into?: AnyCanvas,
): AnyCanvas {
    const out = into ?? makeCanvas(w, h);
    const ctx = context2d(out);
    if (into) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, w, h);
    }
    const attached = canvasFilterWorks() ? attachedFor(w, h, keep) : null;
    if (attached) {
        const a = attached.getContext("2d")!;
        a.save();
        a.filter = `blur(${radius}px)`;
        place(a);
        a.drawImage(source, 0, 0);
        a.restore();
        ctx.drawImage(attached, 0, 0);
        if (attached !== kept) attached.remove();
        return out;
    }
    place(ctx);
    ctx.drawImage(source, 0, 0);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const pixels = ctx.getImageData(0, 0, w, h);
    imageDataRGBA(pixels, 0, 0, w, h, Math.max(1, Math.round(radius)));
    ctx.putImageData(pixels, 0, 0);
    return out;
}
