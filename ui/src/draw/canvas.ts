// Canvases the drawings create for themselves (layers, tiles, measuring).

export type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
export type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;

/** An off-screen canvas where the engine has one, else a detached canvas element. */
export function makeCanvas(w: number, h: number): AnyCanvas {
    if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(w, h);
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    return canvas;
}

/**
 * The 2D context of a canvas. Off-screen canvases (a clip's frame, the drawings' layers and tiles) are drawn by the
 * processor: their pixels are read back every frame and they are drawn onto one another, and a canvas kept by the
 * graphics pipeline would have to finish its drawing and copy it back at each of those reads (in WebKitGTK, most of
 * a frame's cost). Canvases on the page keep the engine's own choice.
 */
export function context2d(canvas: AnyCanvas): Ctx2D {
    const ctx = (
        isOffscreen(canvas) ? canvas.getContext("2d", { willReadFrequently: true }) : canvas.getContext("2d")
    ) as Ctx2D | null;
    if (!ctx) throw new Error("no 2D canvas context");
    return ctx;
}

function isOffscreen(canvas: AnyCanvas): canvas is OffscreenCanvas {
    return typeof OffscreenCanvas !== "undefined" && canvas instanceof OffscreenCanvas;
}

/** A rounded rectangle path; the radius never exceeds half the shorter side. */
export function roundedRect(ctx: Ctx2D, x: number, y: number, w: number, h: number, r: number): void {
    const radius = Math.max(0, Math.min(r, Math.abs(w) / 2, Math.abs(h) / 2));
    ctx.beginPath();
    ctx.roundRect(x, y, w, h, radius);
}
