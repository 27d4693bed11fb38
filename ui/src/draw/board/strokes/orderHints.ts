// Hints that change the drawing order of a picture: points naming the objects (or parts of large
// objects) to draw first, last or backwards.
import { reversed } from "./trace";
import type { Stroke } from "./types";

export interface OrderHints {
    first?: readonly (readonly [number, number])[];
    last?: readonly (readonly [number, number])[];
    reverse?: readonly (readonly [number, number])[];
}

/** The indices of the strokes a hint point names. */
function chosenBy(
    point: readonly [number, number],
    strokes: readonly Stroke[],
    sizes: Map<number, number>,
    radius: number,
): number[] {
    let nearest: number | undefined;
    let bestD = Infinity;
    strokes.forEach((s) => {
        if (s.o === undefined) return;
        for (const q of s.p) {
            const d = Math.hypot(q[0] - point[0], q[1] - point[1]);
            if (d < bestD) {
                bestD = d;
                nearest = s.o;
            }
        }
    });
    if (nearest === undefined) return [];
    const passes = (s: Stroke) => s.p.some((q) => Math.hypot(q[0] - point[0], q[1] - point[1]) <= radius);
    const small = (o: number) => (sizes.get(o) ?? 0) < radius;
    const hintedSmall = small(nearest);
    const out: number[] = [];
    strokes.forEach((s, k) => {
        if (s.o === undefined) return;
        if (s.o === nearest) {
            if (hintedSmall || passes(s)) out.push(k);
        } else if (hintedSmall && small(s.o) && passes(s)) out.push(k);
    });
    return out;
}

/** Strokes reordered by hint points given in analysis-canvas pixels. */
export function applyOrderHints(strokes: Stroke[], w: number, h: number, hints: OrderHints): Stroke[] {
    const boxes = new Map<number, [number, number, number, number]>();
    for (const s of strokes) {
        if (s.o === undefined) continue;
        const b = boxes.get(s.o) ?? [Infinity, Infinity, -Infinity, -Infinity];
        for (const [x, y] of s.p) {
            b[0] = Math.min(b[0], x);
            b[1] = Math.min(b[1], y);
            b[2] = Math.max(b[2], x);
            b[3] = Math.max(b[3], y);
        }
        boxes.set(s.o, b);
    }
    const sizes = new Map([...boxes].map(([o, b]) => [o, Math.hypot(b[2] - b[0], b[3] - b[1])]));
    const radius = 0.1 * Math.hypot(w, h);
    const pick = (points: OrderHints["first"]) => (points ?? []).map((p) => chosenBy(p, strokes, sizes, radius));
    const firstSet = new Set<number>();
    const firstOrder: number[] = [];
    for (const list of pick(hints.first))
        for (const k of list)
            if (!firstSet.has(k)) {
                firstSet.add(k);
                firstOrder.push(k);
            }
    const lastSet = new Set<number>();
    const lastOrder: number[] = [];
    for (const list of pick(hints.last))
        for (const k of list)
            if (!firstSet.has(k) && !lastSet.has(k)) {
                lastSet.add(k);
                lastOrder.push(k);
            }
    const middle: number[] = [];
    const loose: number[] = [];
    strokes.forEach((s, k) => {
        if (firstSet.has(k) || lastSet.has(k)) return;
        (s.o === undefined ? loose : middle).push(k);
    });
    const order = [...firstOrder, ...middle, ...lastOrder, ...loose];
    const rev = new Set(pick(hints.reverse).flat());
    // The reversed strokes keep their places, taken by each other in mirrored order, each drawn backwards.
    const slots = order.filter((k) => rev.has(k));
    const mirrored = [...slots].reverse();
    let n = 0;
    return order.map((k) => (rev.has(k) ? reversed(strokes[mirrored[n++]!]!) : strokes[k]!));
}
