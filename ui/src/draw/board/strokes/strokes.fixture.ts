// Small synthetic pictures for the stroke analysis tests: made from arithmetic, no files.
import type { Rgba } from "./types";

type Paint = (x: number, y: number) => [number, number, number, number];

export function picture(w: number, h: number, paint: Paint): Rgba {
    const data = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) data.set(paint(x, y), (y * w + x) * 4);
    return { width: w, height: h, data };
}

/** A dark ring 4 px wide on white paper. */
export const ringOnWhite = (size = 64): Rgba =>
    picture(size, size, (x, y) => {
        const d = Math.hypot(x - size / 2, y - size / 2);
        return Math.abs(d - size * 0.3) < 2 ? [20, 24, 30, 255] : [252, 252, 250, 255];
    });

/** Light bars (like letters) on a dark slate. */
export const lightOnDark = (w = 96, h = 48): Rgba =>
    picture(w, h, (x, y) =>
        y > 14 && y < 34 && x > 12 && x < 84 && x % 16 < 4 ? [235, 235, 230, 255] : [28, 36, 32, 255],
    );

/** Three flat colours in bands. */
export const flatThree = (w = 96, h = 64): Rgba =>
    picture(w, h, (x) => (x < 32 ? [220, 60, 50, 255] : x < 64 ? [60, 130, 220, 255] : [250, 210, 70, 255]));

/** A gradient with hash noise, as a photo would be. */
export const noisyGradient = (w = 96, h = 64): Rgba =>
    picture(w, h, (x, y) => {
        const n = (Math.sin(x * 12.9898 + y * 78.233) * 43758.5453) % 1;
        const v = (x / w) * 200 + n * 40;
        return [v, v * 0.8 + 20, 255 - v, 255];
    });

/** A painting-like picture: a dark disc, a light disc and a dark bar over a noisy gradient. */
export const paintedShapes = (w = 96, h = 64): Rgba =>
    picture(w, h, (x, y) => {
        const n = (Math.sin(x * 12.9898 + y * 78.233) * 43758.5453) % 1;
        const d1 = Math.hypot(x - w * 0.3, y - h * 0.4);
        const d2 = Math.hypot(x - w * 0.7, y - h * 0.6);
        let v = 60 + (y / h) * 120 + n * 25;
        if (d1 < h * 0.25) v = 30 + n * 20 + (d1 / h) * 100;
        if (d2 < h * 0.18) v = 220 - (d2 / h) * 200;
        if (x > w * 0.1 && x < w * 0.9 && Math.abs(y - h * 0.85) < h * 0.04) v = 15;
        return [v, v * 0.9 + 10, 200 - v * 0.5, 255];
    });

/** A white frame around a mostly dark picture. */
export const whiteBorderDark = (size = 64): Rgba =>
    picture(size, size, (x, y) =>
        x < 6 || y < 6 || x >= size - 6 || y >= size - 6 ? [255, 255, 255, 255] : [30, 30 + (x % 7) * 9, 40, 255],
    );

/** A transparent canvas with opaque rectangles, as painted lettering would be. */
export function alphaBlocks(
    w: number,
    h: number,
    blocks: readonly (readonly [number, number, number, number])[],
): Rgba {
    return picture(w, h, (x, y) =>
        blocks.some(([bx, by, bw, bh]) => x >= bx && y >= by && x < bx + bw && y < by + bh)
            ? [0, 0, 0, 255]
            : [0, 0, 0, 0],
    );
}
