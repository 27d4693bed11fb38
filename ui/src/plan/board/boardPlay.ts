// The Boards stage's preview played in time with the board's narration: where a press of Play starts,
// and where the preview stands after some time has passed, on the scrub bar's 50 ms steps.

/** The scrub bar's step, in seconds. */
export const PREVIEW_STEP_S = 0.05;

const steps = (t: number) => Math.round(t / PREVIEW_STEP_S);

/** Where Play starts: from the time shown, or from the start once the board has played to its end. */
export function playStart(t: number, durS: number): number {
    if (durS <= 0 || steps(t) >= steps(durS)) return 0;
    return Math.max(0, steps(t)) * PREVIEW_STEP_S;
}

/**
 * The time shown after `elapsedMs` of playing from `fromS`: the last 50 ms step reached, never past the
 * board's end; `ended` once the end is reached.
 */
export function playedTo(fromS: number, elapsedMs: number, durS: number): { t: number; ended: boolean } {
    const at = fromS + Math.max(0, elapsedMs) / 1000;
    if (at >= durS) return { t: Math.max(0, durS), ended: true };
    // A step is reached when its time has come, give or take the float error of the sum.
    const reached = Math.floor(at / PREVIEW_STEP_S + 1e-6);
    return { t: Math.round(reached * PREVIEW_STEP_S * 1000) / 1000, ended: false };
}
