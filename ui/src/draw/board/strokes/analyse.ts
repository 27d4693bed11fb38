// One stroke analysis from pixels to ordered pen strokes. The same function runs in the worker and,
// when there is none, on the page: plain typed-array arithmetic, no canvas and no fonts.
import { edgeLines, colourEdges, hatching } from "./edges";
import { alphaMask, applyTint, keyPicture, splitLinesAndFills, tintFor } from "./keyed";
import { scribbles } from "./scribble";
import { lumaOf } from "./tools";
import { orderAsPicture, orderAsWriting, traceMask } from "./trace";
import {
    isAlphaRequest,
    type AlphaRequest,
    type PictureRequest,
    type Rgba,
    type Stroke,
    type StrokeAnalysis,
    type StrokeRequest,
} from "./types";

const copyRgba = (px: Rgba): Rgba => ({ width: px.width, height: px.height, data: px.data.slice() });

const unitOf = (w: number, h: number) => Math.max(w, h) / 1280;

/** Colour scribbles over a mask, for colouring by hand. */
const colourScribbles = (mask: Uint8Array, w: number, h: number, u: number): Stroke[] =>
    scribbles(mask, w, h, { cell: Math.max(6, Math.round(14 * u)), threshold: 0.25, minCells: 3, kind: "colour" });

function analyseAlpha(req: AlphaRequest): StrokeAnalysis {
    const { width: w, height: h, data } = req.pixels;
    const mask = new Uint8Array(w * h);
    for (let i = 0; i < w * h; i++) mask[i] = data[i * 4 + 3]! > 80 ? 1 : 0;
    const traced = traceMask(mask, w, h, req.text ? 1 : 2).map((s) =>
        s.p.length === 1 ? { ...s, p: [s.p[0]!, [s.p[0]![0] + 1, s.p[0]![1], s.p[0]![2]] as Stroke["p"][number]] } : s,
    );
    const strokes = req.text
        ? orderAsWriting(traced, mask, w, h, req.rtl, req.lines)
        : orderAsPicture(traced, mask, w, h);
    // The request's pixels are the analysis's own copy (sent to the worker, or read from the canvas for it): the
    // picture and its ink are both that copy, which nothing changes. A result is kept in the cache, so a second copy
    // of every lettering analysed would stay with it.
    return {
        recipe: "onwhite",
        w,
        h,
        u: unitOf(w, h),
        full: req.pixels,
        ink: req.pixels,
        strokes,
        lineAfter: 1,
        inkMask: mask,
    };
}

function analyseKeyed(req: PictureRequest): StrokeAnalysis {
    const { width: w, height: h } = req.pixels;
    const u = unitOf(w, h);
    const dark = req.recipe === "ondark";
    const keyed = keyPicture(req.pixels, dark);
    let ink = keyed.ink;
    let inkMask = keyed.inkMask;
    let split = splitLinesAndFills(inkMask, w, h, Math.max(4, 7 * u));
    if (req.colour === "none") {
        ink = copyRgba(keyed.full);
        inkMask = alphaMask(keyed.full, 70);
        split = splitLinesAndFills(inkMask, w, h, Math.max(3, 4.5 * u));
    }
    const tint = tintFor(req.pen, dark);
    applyTint(keyed.full, tint);
    applyTint(ink, tint);
    const lines = orderAsPicture(traceMask(split.lines, w, h, 2), split.lines, w, h);
    const fills = scribbles(split.fills, w, h, {
        cell: Math.max(4, Math.round(6 * u)),
        threshold: 0.15,
        minCells: 2,
        kind: "fill",
    });
    return {
        recipe: req.recipe,
        w,
        h,
        u,
        full: keyed.full,
        ink,
        strokes: [...lines, ...fills],
        colourStrokes: req.colour === "hand" ? colourScribbles(keyed.colourMask, w, h, u) : undefined,
        lineAfter: 1,
        inkMask,
    };
}

function analyseEdges(req: PictureRequest): StrokeAnalysis {
    const { width: w, height: h, data } = req.pixels;
    const u = unitOf(w, h);
    const painted = req.recipe === "painted";
    const lum = lumaOf(data, w * h);
    const lines = edgeLines(lum, w, h, u, painted ? 1.4 * u : 1.2 * u, painted ? 0.06 : 0.04);
    const mask = lines.mask;
    if (!painted) {
        const extra = colourEdges(data, w, h);
        for (let i = 0; i < w * h; i++) if (extra[i]) mask[i] = 1;
    }
    const traced = orderAsPicture(traceMask(mask, w, h, 4), mask, w, h).filter((s) => s.p.length >= 4);
    const strokes: Stroke[] = traced.map((s) => {
        let sum = 0;
        for (const [x, y] of s.p) sum += lines.dog[Math.round(y) * w + Math.round(x)] ?? 0;
        const strength = Math.min(1, Math.max(0, sum / s.p.length / (1.6 * lines.strong)));
        return { ...s, r: u * (0.7 + 1.1 * strength) };
    });
    if (painted) strokes.push(...hatching(lum, mask, w, h, u));
    const all = new Uint8Array(w * h).fill(1);
    return {
        recipe: req.recipe,
        w,
        h,
        u,
        strokes,
        colourStrokes: req.colour === "hand" ? colourScribbles(all, w, h, u) : undefined,
        lineAfter: painted ? 0.1 : 0.3,
        inkMask: mask,
    };
}

/** The strokes and layers of a request. */
export function analyse(req: StrokeRequest): StrokeAnalysis {
    if (isAlphaRequest(req)) return analyseAlpha(req);
    if (req.recipe === "onwhite" || req.recipe === "ondark") return analyseKeyed(req);
    return analyseEdges(req);
}

/** The buffers of a result that cross to the page without a copy. */
export function transferables(result: StrokeAnalysis): ArrayBuffer[] {
    const out = new Set([result.inkMask.buffer, result.full?.data.buffer, result.ink?.data.buffer]);
    return [...out].filter((b): b is ArrayBuffer => b instanceof ArrayBuffer);
}
