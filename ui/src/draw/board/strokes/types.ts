// The shapes of a stroke analysis: what is asked (a picture or a painted lettering) and what comes
// back (keyed layers, a mask and pen strokes in drawing order). Plain data only, so the same values
// cross the worker boundary and run on the page.

/** An RGBA picture as plain bytes. */
export interface Rgba {
    width: number;
    height: number;
    data: Uint8ClampedArray;
}

export type Recipe = "onwhite" | "ondark" | "flat" | "painted";
export type PenFamily = "marker" | "pencil" | "chalk" | "neon";
export type ColourMode = "hand" | "wash" | "fade" | "none";

/** A point of a stroke: x, y and the local half width in pixels. */
export type StrokePoint = [number, number, number];

export interface Stroke {
    p: StrokePoint[];
    /** A fixed half width, used instead of the points' own. */
    r?: number;
    kind?: "fill" | "hatch" | "colour";
    /** The object of the picture the stroke belongs to, in drawing order. */
    o?: number;
}

export interface PictureRequest {
    recipe: Recipe;
    pixels: Rgba;
    pen: PenFamily;
    colour: ColourMode;
}

/** Lettering, icons and chart labels painted on a transparent canvas. */
export interface AlphaRequest {
    alpha: true;
    pixels: Rgba;
    text: boolean;
    rtl: boolean;
    lines: number;
}

export type StrokeRequest = PictureRequest | AlphaRequest;

export interface StrokeAnalysis {
    recipe: Recipe;
    w: number;
    h: number;
    /** The unit every size scales with: the longer side / 1280. */
    u: number;
    /** The picture keyed off its paper and tinted for the pen. */
    full?: Rgba;
    /** The line art alone. */
    ink?: Rgba;
    strokes: Stroke[];
    colourStrokes?: Stroke[];
    /** The share of line strength kept once the picture is coloured. */
    lineAfter: number;
    /** One byte per pixel: 1 where the drawing's lines are. */
    inkMask: Uint8Array;
}

export const isAlphaRequest = (req: StrokeRequest): req is AlphaRequest => "alpha" in req && req.alpha === true;
