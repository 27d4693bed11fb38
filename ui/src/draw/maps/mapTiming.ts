// When things happen on an animated map: the intro in which the camera flies in and the places
// appear, then a fixed stretch in which they glow and pulse. Times are milliseconds from the clip start.
import type { MapKind } from "./mapKinds";

export interface MapTiming {
    introMs: number;
    clipMs: number;
}

/** How long the map settles after its intro, whatever the shot's length. */
const HOLD_MS = 1100;
/** Moving things (dashes, stars, drifts) come to rest over the clip's last stretch. */
const SETTLE_MS = 800;

export function mapTiming(shotMs: number): MapTiming {
    const introMs = Math.floor(Math.min(3200, Math.max(1400, 0.7 * shotMs)) + 0.5);
    return { introMs, clipMs: introMs + HOLD_MS };
}

/** When place k of n rises (its country) and when its pin and label come. */
export interface PlaceTimes {
    highlight: number;
    label: number;
}

const HIGHLIGHT_BY_SPREAD: ReadonlySet<MapKind> = new Set(["spread", "pins", "shade", "bubbles"]);
const LABEL_BY_LEG: ReadonlySet<MapKind> = new Set(["route", "distance"]);
const LABEL_BY_BRANCH: ReadonlySet<MapKind> = new Set(["flows", "arrows"]);

/** One place after another across the intro. */
export function spreadTime(k: number, n: number, i: number): number {
    return 0.51 * i + (n > 1 ? ((0.49 * i - 250) * k) / (n - 1) : 0);
}

/** The arrival at place k of a path through all places. */
export function legTime(k: number, n: number, i: number): number {
    return 0.48 * i + ((0.52 * i * k) / Math.max(1, n - 1)) * 0.92;
}

/** The start of the branch from the first place to place k (k ≥ 1). */
export function branchStart(k: number, i: number): number {
    return 0.48 * i + 0.08 * i * (k - 1);
}

/** How long a branch takes to grow. */
export function branchMs(i: number): number {
    return 0.3 * i;
}

/** The end of the branch to place k; the first place has no branch and comes a little earlier. */
function branchTime(k: number, i: number): number {
    return k >= 1 ? branchStart(k, i) + branchMs(i) : 0.42 * i;
}

export function placeTimes(kind: MapKind, k: number, n: number, i: number): PlaceTimes {
    const highlight = HIGHLIGHT_BY_SPREAD.has(kind)
        ? spreadTime(k, n, i)
        : kind === "arrows" && k >= 1
          ? branchTime(k, i)
          : 0.48 * i;
    const label = LABEL_BY_LEG.has(kind)
        ? legTime(k, n, i)
        : LABEL_BY_BRANCH.has(kind)
          ? branchTime(k, i)
          : spreadTime(k, n, i);
    return { highlight, label };
}

/**
 * The time moving details run on: the clip's own time, slowing to a stop over the last 800 ms
 * (t − s²/2, s the share of that stretch gone by, in its own length) so that nothing jumps at the cut.
 */
export function settledTime(tMs: number, clipMs: number): number {
    const from = clipMs - SETTLE_MS;
    if (tMs <= from) return tMs;
    const s = Math.min(tMs, clipMs) - from;
    return from + s - (s * s) / (2 * SETTLE_MS);
}
