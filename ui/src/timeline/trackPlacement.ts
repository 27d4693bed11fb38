// Placing clips on a timeline track without overlaps: the nearest free place for a new or moved clip, and fitting
// a changed clip between its neighbours.

import type { Clip } from "../project/document";

export const MIN_CLIP_MS = 200;

type Span = Pick<Clip, "startMs" | "durationMs">;

/** The start nearest `wishedStart` at which a clip of `length` fits among `others`. */
export function nearestFreeStart(others: readonly Span[], length: number, wishedStart: number): number {
    const wish = Math.max(0, Math.round(wishedStart));
    const need = Math.max(length, MIN_CLIP_MS);
    const sorted = [...others].sort((a, b) => a.startMs - b.startMs);
    const gaps: [number, number][] = [];
    let cursor = 0;
    for (const c of sorted) {
        if (c.startMs - cursor >= need) gaps.push([cursor, c.startMs - need]);
        cursor = Math.max(cursor, c.startMs + c.durationMs);
    }
    gaps.push([cursor, Infinity]);
    let best = cursor;
    let bestDistance = Infinity;
    for (const [lo, hi] of gaps) {
        const at = Math.min(Math.max(wish, lo), hi);
        const d = Math.abs(at - wish);
        if (d < bestDistance) {
            bestDistance = d;
            best = at;
        }
    }
    return best;
}

/**
 * A changed clip fitted between its neighbours: not before the previous clip's end, cut to the room before the next,
 * never under 200 ms.
 */
export function fitClip<T extends Span & { id: string }>(others: readonly (Span & { id: string })[], clip: T): T {
    const sorted = others.filter((c) => c.id !== clip.id).sort((a, b) => a.startMs - b.startMs);
    // A drag or trim that produced no usable number leaves the clip at 0 or at the shortest length.
    let start = Number.isFinite(clip.startMs) ? Math.max(0, Math.round(clip.startMs)) : 0;
    const length = Number.isFinite(clip.durationMs) ? clip.durationMs : MIN_CLIP_MS;
    const before = sorted.filter((c) => c.startMs <= start);
    const prevEnd = before.length ? Math.max(...before.map((c) => c.startMs + c.durationMs)) : 0;
    start = Math.max(start, prevEnd);
    const next = sorted.find((c) => c.startMs >= start);
    const room = next ? next.startMs - start : Infinity;
    if (room < MIN_CLIP_MS) {
        return { ...clip, startMs: prevEnd, durationMs: Math.max(MIN_CLIP_MS, Math.min(length, room)) };
    }
    return { ...clip, startMs: start, durationMs: Math.max(MIN_CLIP_MS, Math.min(length, room)) };
}
