// Generated marker drawings on white become ink on a clear ground: dark pixels keep their alpha, white
// goes clear, and the picture is cropped to where the ink is.

export interface Pixels {
    width: number;
    height: number;
    data: Uint8ClampedArray;
}

/**
 * Every pixel's alpha becomes clamp((255 − min(r, g, b) − 18) × 2.2, 0, 255) × alpha / 255; the result is
 * cropped to the box of pixels whose new alpha exceeds 40. Undefined when no pixel does.
 */
export function inkCutout(src: Pixels): Pixels | undefined {
    const { width, height, data } = src;
    const out = new Uint8ClampedArray(data);
    let [x0, y0, x1, y1] = [width, height, -1, -1];
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const i = (y * width + x) * 4;
            const ink = Math.min(255, Math.max(0, (255 - Math.min(data[i]!, data[i + 1]!, data[i + 2]!) - 18) * 2.2));
            const a = (ink * data[i + 3]!) / 255;
            out[i + 3] = a;
            if (a > 40) {
                x0 = Math.min(x0, x);
                y0 = Math.min(y0, y);
                x1 = Math.max(x1, x);
                y1 = Math.max(y1, y);
            }
        }
    }
    if (x1 < 0) return undefined;
    const w = x1 - x0 + 1;
    const h = y1 - y0 + 1;
    const cropped = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; y++)
        cropped.set(out.subarray(((y0 + y) * width + x0) * 4, ((y0 + y) * width + x1 + 1) * 4), y * w * 4);
    return { width: w, height: h, data: cropped };
}
