// What kind of picture a sample is: line art on white paper, line art on dark, flat colour, or a
// painting/photo. Decided from simple shares of white, dark, bright and repeated colours.
import { luma } from "./tools";
import type { Recipe, Rgba } from "./types";

export interface PictureStats {
    borderWhite: number;
    white: number;
    dark: number;
    lum: number;
    colours90: number;
    flat: number;
    borderDark: number;
    bright: number;
}

export function pictureStats(sample: Rgba): PictureStats {
    const { width: w, height: h, data } = sample;
    const n = w * h;
    const bx = 0.04 * w;
    const by = 0.04 * h;
    const code = new Uint16Array(n);
    const hist = new Uint32Array(4096);
    let border = 0;
    let borderWhite = 0;
    let borderDark = 0;
    let white = 0;
    let dark = 0;
    let bright = 0;
    let lumSum = 0;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = y * w + x;
            const r = data[i * 4]!;
            const g = data[i * 4 + 1]!;
            const b = data[i * 4 + 2]!;
            const lo = Math.min(r, g, b);
            const isWhite = lo > 222 && Math.max(r, g, b) - lo < 28;
            const l = luma(r, g, b);
            const c = ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            code[i] = c;
            hist[c]!++;
            lumSum += l;
            if (isWhite) white++;
            if (l < 0.25) dark++;
            if (l > 0.7) bright++;
            if (x < bx || y < by || x >= w - bx || y >= h - by) {
                border++;
                if (isWhite) borderWhite++;
                if (l < 0.22) borderDark++;
            }
        }
    let flatCount = 0;
    let flatAll = 0;
    for (let y = 0; y < h - 1; y++)
        for (let x = 0; x < w - 1; x++) {
            const i = y * w + x;
            flatAll++;
            if (code[i] === code[i + 1] && code[i] === code[i + w]) flatCount++;
        }
    const counts = Array.from(hist)
        .filter((v) => v > 0)
        .sort((a, b) => b - a);
    let covered = 0;
    let colours90 = 0;
    for (const v of counts) {
        if (covered >= 0.9 * n) break;
        covered += v;
        colours90++;
    }
    const share = (v: number, of: number) => (of ? v / of : 0);
    return {
        borderWhite: share(borderWhite, border),
        white: share(white, n),
        dark: share(dark, n),
        lum: share(lumSum, n),
        colours90,
        flat: share(flatCount, flatAll),
        borderDark: share(borderDark, border),
        bright: share(bright, n),
    };
}

export function recipeOf(s: PictureStats): Recipe {
    if (s.borderWhite > 0.7 && s.white > 0.4) return "onwhite";
    if (s.borderDark > 0.85 && s.flat > 0.7 && s.bright < 0.15 && s.colours90 < 30) return "ondark";
    if (s.flat > 0.72 && s.colours90 < 45 && s.dark < 0.45) return "flat";
    return "painted";
}

/** The recipe of a picture from a sample about 320 px wide. */
export function classifyPicture(sample: Rgba): { recipe: Recipe; stats: PictureStats } {
    const stats = pictureStats(sample);
    return { recipe: recipeOf(stats), stats };
}
