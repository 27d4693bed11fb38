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

export function context2d(canvas: AnyCanvas): Ctx2D {
    const ctx = canvas.getContext("2d") as Ctx2D | null;
    if (!ctx) throw new Error("no 2D canvas context");
    return ctx;
}

/** A rounded rectangle path; the radius never exceeds half the shorter side. */
export function roundedRect(ctx: Ctx2D, x: number, y: number, w: number, h: number, r: number): void {
    const radius = Math.max(0, Math.min(r, Math.abs(w) / 2, Math.abs(h) / 2));
    ctx.beginPath();
    ctx.roundRect(x, y, w, h, radius);
}
