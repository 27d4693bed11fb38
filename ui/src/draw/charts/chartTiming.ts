// When a chart builds, how long its clip lasts and the slow push-in after it has built.
import { easeInOutSine, progress } from "../math/easing";
import type { ChartKind } from "./chartTypes";

/** Time the chart takes to build, ms: a share of the shot within bounds (a race takes longer). */
export function chartBuildMs(kind: ChartKind, shotMs: number): number {
    if (kind === "race") return Math.round(Math.min(3400, Math.max(1800, 0.8 * shotMs)));
    return Math.round(Math.min(1800, Math.max(900, 0.55 * shotMs)));
}

/** The clip lasts the shot, at most 12 s, and never less than the build and a short hold. */
export function chartClipMs(buildMs: number, shotMs: number): number {
    return Math.round(Math.max(buildMs + 400, Math.min(shotMs, 12000)));
}

/** Shortest hold after the build that gets a push-in. */
const PUSH_MIN_MS = 1500;

/** Scale of the whole chart about the frame centre at tMs: a slow push-in over the hold, when it is long enough. */
export function chartPushScale(buildMs: number, clipMs: number, tMs: number): number {
    const start = buildMs + 400;
    const span = clipMs - start;
    if (span < PUSH_MIN_MS) return 1;
    return 1 + 0.035 * easeInOutSine(progress(tMs, start, span));
}

/** Start and length of point k of n entering, ms: later points start a little later. */
export function pointEntry(k: number, n: number, buildMs: number): { start: number; dur: number } {
    const start = 200 + (n > 1 ? (0.3 * buildMs * k) / (n - 1) : 0);
    return { start, dur: Math.max(300, buildMs - start - 100) };
}

/** Entrance progress of point k of n at tMs, 0..1 (not eased). */
export function pointProgress(k: number, n: number, buildMs: number, tMs: number): number {
    const { start, dur } = pointEntry(k, n, buildMs);
    return progress(tMs, start, dur);
}
