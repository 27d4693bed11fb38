// The base of a flat map (graticule, land, relief, borders) is the same picture in every frame, only
// placed by the camera. Stroking and filling every country's outline costs far more than a frame
// may, so the clip is cut into stretches whose views are close in scale and place: the base of a
// stretch is painted once, at the largest scale its views reach and over all the ground they show,
// and each frame of the stretch copies it, shrunk by at most MAX_SHRINK. The stretches follow from
// the camera alone, so a frame comes out the same whichever frames were drawn before it.
import { type View, placement } from "./camera";

/** A part of the projected world: x0, y0, x1, y1. */
export type WorldBox = [number, number, number, number];

export interface BaseSpan {
    /** The first time of the stretch; it lasts until the next stretch starts. */
    from: number;
    /** The scale (frame pixels per projected unit) the base is painted at. */
    k: number;
    /** The ground it is painted over. */
    box: WorldBox;
}

/** A frame copies a base painted at most this many times larger than it needs. */
export const MAX_SHRINK = 1.1;
/** A base covers at most this many frames' worth of pixels. */
const MAX_FRAMES_OF_PIXELS = 2.5;
/** The camera is looked at every few milliseconds, finer than any frame rate. */
const STEP_MS = 4;
/** Frames between two looks may reach a little beyond what the looks saw. */
const SCALE_SLACK = 1.002;
const BOX_SLACK = 0.005;

/** What a frame shows of the projected world, and at what scale. */
export function frameGround(view: View, w: number, h: number): { k: number; box: WorldBox } {
    const { k, dx, dy } = placement(view, w, h);
    return { k, box: [-dx / k, -dy / k, (w - dx) / k, (h - dy) / k] };
}

const union = (a: WorldBox, b: WorldBox): WorldBox => [
    Math.min(a[0], b[0]),
    Math.min(a[1], b[1]),
    Math.max(a[2], b[2]),
    Math.max(a[3], b[3]),
];

/** The stretches of a clip, in time order, the first from 0. */
export function baseSpans(at: (tMs: number) => View, clipMs: number, w: number, h: number): BaseSpan[] {
    const spans: BaseSpan[] = [];
    const maxPixels = MAX_FRAMES_OF_PIXELS * w * h;
    let open: { from: number; low: number; high: number; box: WorldBox } | undefined;
    const close = () => {
        if (!open) return;
        const [x0, y0, x1, y1] = open.box;
        const k = open.high * SCALE_SLACK;
        const mx = (x1 - x0) * BOX_SLACK + 2 / k;
        const my = (y1 - y0) * BOX_SLACK + 2 / k;
        spans.push({ from: open.from, k, box: [x0 - mx, y0 - my, x1 + mx, y1 + my] });
    };
    for (let t = 0; ; t = Math.min(clipMs, t + STEP_MS)) {
        const { k, box } = frameGround(at(t), w, h);
        if (open) {
            const low = Math.min(open.low, k);
            const high = Math.max(open.high, k);
            const joined = union(open.box, box);
            const pixels = (joined[2] - joined[0]) * (joined[3] - joined[1]) * high * high;
            if (high / low <= MAX_SHRINK && pixels <= maxPixels) open = { from: open.from, low, high, box: joined };
            else {
                // Frames before this look still belong to the stretch, and their views lie between
                // its last look and this one: the base reaches this look too.
                open = { from: open.from, low, high, box: joined };
                close();
                open = undefined;
            }
        }
        open ??= { from: t, low: k, high: k, box };
        if (t >= clipMs) break;
    }
    close();
    return spans;
}

/** The stretch a time belongs to. */
export function spanAt(spans: readonly BaseSpan[], tMs: number): number {
    let i = 0;
    while (i + 1 < spans.length && spans[i + 1]!.from <= tMs) i++;
    return i;
}

/** Whether a frame's ground at its scale can be copied from a stretch's base. */
export function spanCovers(span: BaseSpan, k: number, box: WorldBox): boolean {
    return (
        k <= span.k &&
        // A stretch reaches one look past its limit (see baseSpans), a step of a few milliseconds.
        span.k / k <= MAX_SHRINK * 1.05 &&
        box[0] >= span.box[0] &&
        box[1] >= span.box[1] &&
        box[2] <= span.box[2] &&
        box[3] <= span.box[3]
    );
}
