// The bright side of a picture, which light rays and a sun flare come from: the picture shrunk to 24 × 14 pixels,
// the mean luminance of its top-left 8 × 6 block against the block of the same size at x = 16.

import { context2d, makeCanvas } from "../../draw/canvas";

export type Side = "left" | "right";

/** The kinds whose loop turns toward the picture's bright side. */
export const brightSideKinds: readonly string[] = ["rays", "flare"];

export const SAMPLE_W = 24;
export const SAMPLE_H = 14;

function blockLuminance(rgba: ArrayLike<number>, x0: number): number {
    let sum = 0;
    for (let y = 0; y < 6; y++)
        for (let x = x0; x < x0 + 8; x++) {
            const i = (y * SAMPLE_W + x) * 4;
            sum += 0.2126 * rgba[i]! + 0.7152 * rgba[i + 1]! + 0.0722 * rgba[i + 2]!;
        }
    return sum / 48;
}

/** The brighter top side of a 24 × 14 RGBA sample; none when the two differ by 6 or less. */
export function brightSide(rgba: ArrayLike<number>): Side | undefined {
    const d = blockLuminance(rgba, 0) - blockLuminance(rgba, 16);
    if (d > 6) return "left";
    if (d < -6) return "right";
    return undefined;
}

/** The bright side of a decoded picture. */
export function pictureBrightSide(picture: CanvasImageSource): Side | undefined {
    const ctx = context2d(makeCanvas(SAMPLE_W, SAMPLE_H));
    ctx.drawImage(picture, 0, 0, SAMPLE_W, SAMPLE_H);
    return brightSide(ctx.getImageData(0, 0, SAMPLE_W, SAMPLE_H).data);
}
