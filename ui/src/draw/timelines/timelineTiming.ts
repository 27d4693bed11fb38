// When a timeline's line grows and its events arrive, and how long its clip lasts.
import { easeInOutCubic, progress } from "../math/easing";

/** Time the timeline takes to build, ms. */
export function timelineBuildMs(shotMs: number): number {
    return Math.round(Math.min(3000, Math.max(1200, 0.65 * shotMs)));
}

/** The clip holds half a second after the build. */
export const timelineClipMs = (buildMs: number): number => buildMs + 500;

/** Share of the line drawn at tMs. */
export const lineGrowth = (buildMs: number, tMs: number): number => easeInOutCubic(progress(tMs, 200, buildMs - 200));

/** When event k of n arrives, ms: spread along the build, the last a little before its end. */
export function eventArrivalMs(k: number, n: number, buildMs: number): number {
    return 200 + (n > 1 ? ((buildMs - 200) * k) / (n - 1) : 0) * 0.92;
}
