// The live look overlay laid over a previewed frame: a vignette mask, a moving grey noise tile blended as overlay,
// and black cinema bars on wide frames. The export draws the same finish from the render request's look; this is
// its quick stand-in in the live preview. Every frame is a function of the look, the frame size and the time.
import { readLook, type Look } from "../../tables/looks";
import { stillLayer } from "../backdrops";
import { context2d, makeCanvas, type AnyCanvas, type Ctx2D } from "../canvas";
import { mulberry32 } from "../math/random";

/** The vignette mask's size for a wide frame (a tall frame swaps the two). */
export const MASK_W = 192;
export const MASK_H = 108;
/** The noise tile's side, in pixels. */
export const GRAIN_TILE = 160;
/** The noise tile's opacity per grain setting. */
export const GRAIN_OPACITY: Readonly<Record<string, number>> = { fine: 0.11, heavy: 0.2 };
/** The vignette's angle per setting: the larger, the darker the edges. */
export const VIGNETTE_ANGLE: Readonly<Record<string, number>> = { soft: Math.PI / 4.2, strong: Math.PI / 3.2 };
/** The widescreen ratio the cinema bars crop a 16:9 frame to. */
export const CINEMA_RATIO = 2.39;
const GRAIN_SEED = 0x5eed1;

/** Cinema bars only fit a 16:9 frame; a vertical or square frame has no room for them. */
export function cinemaBarsAllowed(aspectRatio: string): boolean {
    return aspectRatio === "16:9";
}

/** The height of each cinema bar as a share of the frame's height: (1 − (16 / 2.39) / 9) / 2, about 12.81 %. */
export function cinemaBarShare(look: Pick<Look, "letterbox">, aspectRatio: string): number {
    if (!look.letterbox || !cinemaBarsAllowed(aspectRatio)) return 0;
    return (1 - 16 / CINEMA_RATIO / 9) / 2;
}

/** The vignette's alpha at a point: 1 − c⁴ with c = cos(angle × min(1, distance / half-diagonal)); 0 with no vignette. */
export function vignetteAlpha(vignette: string, x: number, y: number, w: number, h: number): number {
    const angle = VIGNETTE_ANGLE[vignette];
    if (angle === undefined || w <= 0 || h <= 0) return 0;
    const d = Math.hypot(x - w / 2, y - h / 2) / Math.hypot(w / 2, h / 2);
    const c = Math.cos(angle * Math.min(1, d));
    return c <= 0 ? 1 : 1 - c ** 4;
}

/** The grain position of a frame: ((f × 7919) mod 160, (f × 104729) mod 160). */
export function grainOffset(frame: number): [number, number] {
    const f = Math.max(0, Math.floor(frame));
    return [(f * 7919) % GRAIN_TILE, (f * 104729) % GRAIN_TILE];
}

/** The grain frame shown at a time: the position moves every 1/24 s. */
export function grainFrame(tMs: number): number {
    return Math.max(0, Math.floor((tMs * 24) / 1000 + 1e-9));
}

const masks = new Map<string, AnyCanvas>();
let noiseTile: AnyCanvas | undefined;
/** The vignette mask for a setting and orientation: black with the vignette's alpha, cached. */
export function vignetteMask(vignette: string, tall: boolean): AnyCanvas | undefined {
    if (VIGNETTE_ANGLE[vignette] === undefined) return undefined;
    const key = `${vignette}-${tall ? "tall" : "wide"}`;
    const cached = masks.get(key);
    if (cached) return cached;
    const w = tall ? MASK_H : MASK_W;
    const h = tall ? MASK_W : MASK_H;
    const canvas = makeCanvas(w, h);
    const ctx = context2d(canvas);
    const img = ctx.createImageData(w, h);
    for (let y = 0; y < h; y++) {
        for (let x = 0; x < w; x++) {
            const i = (y * w + x) * 4;
            img.data[i + 3] = Math.round(255 * vignetteAlpha(vignette, x + 0.5, y + 0.5, w, h));
        }
    }
    ctx.putImageData(img, 0, 0);
    masks.set(key, canvas);
    return canvas;
}

/** The grey noise tile, from a fixed seed so it is the same in every run. */
export function grainTile(): AnyCanvas {
    if (noiseTile) return noiseTile;
    const canvas = makeCanvas(GRAIN_TILE, GRAIN_TILE);
    const ctx = context2d(canvas);
    const img = ctx.createImageData(GRAIN_TILE, GRAIN_TILE);
    const rand = mulberry32(GRAIN_SEED);
    for (let i = 0; i < img.data.length; i += 4) {
        const v = Math.floor(rand() * 256);
        img.data[i] = v;
        img.data[i + 1] = v;
        img.data[i + 2] = v;
        img.data[i + 3] = 255;
    }
    ctx.putImageData(img, 0, 0);
    noiseTile = canvas;
    return canvas;
}

export interface LookOverlayInput {
    /** The project's look record, as stored (read with its defaults). */
    look: unknown;
    aspectRatio: string;
    w: number;
    h: number;
    /** The time in the preview, in milliseconds; it moves the grain. */
    tMs: number;
}

/** Whether the overlay would draw anything for this look and frame. */
export function lookOverlayActive(lookIn: unknown, aspectRatio: string): boolean {
    const look = readLook(lookIn);
    return (
        VIGNETTE_ANGLE[look.vignette] !== undefined ||
        GRAIN_OPACITY[look.grain] !== undefined ||
        cinemaBarShare(look, aspectRatio) > 0
    );
}

/**
 * The grain tile repeated over w + 160 × h + 160 pixels from the corner: a frame copies the w × h part that puts a
 * tile's corner at its grain position.
 */
export function grainLayer(w: number, h: number): AnyCanvas {
    return stillLayer(`grain ${w} ${h}`, w + GRAIN_TILE, h + GRAIN_TILE, (ctx) => {
        const tile = grainTile();
        for (let y = 0; y < h + GRAIN_TILE; y += GRAIN_TILE)
            for (let x = 0; x < w + GRAIN_TILE; x += GRAIN_TILE) ctx.drawImage(tile, x, y);
    });
}

/** The vignette mask scaled smoothly to the whole w × h frame, made once per setting and size. */
export function vignetteLayer(vignette: string, w: number, h: number): AnyCanvas | undefined {
    const mask = vignetteMask(vignette, h > w);
    if (!mask) return undefined;
    return stillLayer(`vignette ${vignette} ${w} ${h}`, w, h, (ctx) => {
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = "high";
        ctx.drawImage(mask, 0, 0, w, h);
    });
}

/**
 * Draws the look's grain, vignette and cinema bars over the frame already on the canvas. Scaling the vignette and
 * repeating the grain are done once per frame size; a frame copies both one to one.
 */
export function paintLookOverlay(ctx: Ctx2D, input: LookOverlayInput): void {
    const look = readLook(input.look);
    const { w, h } = input;
    if (w <= 0 || h <= 0) return;
    ctx.save();
    const opacity = GRAIN_OPACITY[look.grain];
    if (opacity !== undefined) {
        // A tile's corner sits at the frame's grain position, and the tiles repeat from there.
        const [ox, oy] = grainOffset(grainFrame(input.tMs));
        ctx.globalCompositeOperation = "overlay";
        ctx.globalAlpha = opacity;
        ctx.drawImage(grainLayer(w, h), GRAIN_TILE - ox, GRAIN_TILE - oy, w, h, 0, 0, w, h);
    }
    const vignette = vignetteLayer(look.vignette, w, h);
    if (vignette) {
        ctx.globalCompositeOperation = "source-over";
        ctx.globalAlpha = 1;
        ctx.drawImage(vignette, 0, 0);
    }
    const share = cinemaBarShare(look, input.aspectRatio);
    if (share > 0) {
        const bar = share * h;
        ctx.globalCompositeOperation = "source-over";
        ctx.globalAlpha = 1;
        ctx.fillStyle = "#000";
        ctx.fillRect(0, 0, w, bar);
        ctx.fillRect(0, h - bar, w, bar);
    }
    ctx.restore();
}
