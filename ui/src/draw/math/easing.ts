// Timing curves of the drawings: every one maps 0..1 to 0..1 (ease-out back overshoots on the way).

/** 0 before start, 1 after start + dur, linear between; a span of 0 or less is 1 from start on. */
export function progress(t: number, start: number, dur: number): number {
    if (dur <= 0) return t >= start ? 1 : 0;
    return Math.min(1, Math.max(0, (t - start) / dur));
}

export const easeOutCubic = (x: number): number => 1 - (1 - x) ** 3;
export const easeInOutCubic = (x: number): number => (x < 0.5 ? 4 * x ** 3 : 1 - (2 - 2 * x) ** 3 / 2);
export const easeOutBack = (x: number): number => 1 + 2.70158 * (x - 1) ** 3 + 1.70158 * (x - 1) ** 2;
export const easeOutQuint = (x: number): number => 1 - (1 - x) ** 5;
export const easeInCubic = (x: number): number => x ** 3;
export const smoothstep = (x: number): number => 3 * x ** 2 - 2 * x ** 3;
export const easeInOutSine = (x: number): number => (1 - Math.cos(Math.PI * x)) / 2;
