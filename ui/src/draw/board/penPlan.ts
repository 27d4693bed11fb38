// Timing of an item's pen: each stroke drawn at a speed that grows with its length, with travel
// moves between strokes, scaled to fill the item's drawing time; the colouring pass after it.
import type { Plan, Seg } from "./boardTypes";
import { strokeLength } from "./strokes/trace";
import type { Stroke } from "./strokes/types";

const endPoint = (s: Stroke): [number, number] => [s.p[s.p.length - 1]![0], s.p[s.p.length - 1]![1]];
const startPoint = (s: Stroke): [number, number] => [s.p[0]![0], s.p[0]![1]];

/** Segments of the strokes at drawing speed S and travel speed T, in raw seconds from 0. */
function rawPass(strokes: readonly Stroke[], S: number, T: number, u: number): Seg[] {
    const segs: Seg[] = [];
    let t = 0;
    let prev: [number, number] | undefined;
    for (const s of strokes) {
        const start = startPoint(s);
        const d = prev ? Math.hypot(start[0] - prev[0], start[1] - prev[1]) : 0;
        if (prev && d >= 3 * u) {
            const dur = 0.03 + d / T;
            segs.push({ kind: "move", a: t, b: t + dur, from: prev, to: start });
            t += dur;
        }
        const L = strokeLength(s);
        const dur = Math.max(0.035, L / (S * (1 + Math.min(1.5, L / (400 * u)))));
        segs.push({ kind: "draw", a: t, b: t + dur, s, L });
        t += dur;
        prev = endPoint(s);
    }
    return segs;
}

/** Segments scaled to run from `start` for exactly `length` seconds. */
function fit(segs: Seg[], start: number, length: number): Seg[] {
    const total = segs.length ? segs[segs.length - 1]!.b : 0;
    const k = total > 0 ? length / total : 0;
    return segs.map((s) => ({ ...s, a: start + s.a * k, b: start + s.b * k }));
}

/** The pen plan of an item: the draw pass fitted to `draw`, then the colour pass within `colourDur`. */
export function planStrokes(
    strokes: readonly Stroke[],
    colourStrokes: readonly Stroke[] | undefined,
    draw: number,
    colourDur: number,
    u: number,
): Plan {
    const segs = fit(rawPass(strokes, 900 * u, 4200 * u, u), 0, draw);
    if (segs.length) {
        const last = segs[segs.length - 1]!;
        segs[segs.length - 1] = { ...last, b: draw };
    }
    let end = segs.length ? draw : 0;
    if (colourStrokes?.length) {
        const from = segs.length ? endPoint(segs.filter((s) => s.s).at(-1)!.s!) : startPoint(colourStrokes[0]!);
        const colour = fit(rawPass(colourStrokes, 2600 * u, 5000 * u, u), draw + 0.12, Math.max(0, colourDur - 0.12));
        segs.push({ kind: "move", a: draw, b: draw + 0.12, from, to: startPoint(colourStrokes[0]!), layer: "colour" });
        segs.push(...colour.map((s) => ({ ...s, layer: "colour" as const })));
        end = draw + colourDur;
    }
    return { segs, end };
}

export interface PlanPen {
    x: number;
    y: number;
    drawing: boolean;
    lift: number;
    colour: boolean;
    fill: boolean;
    ended: boolean;
}

/** The point at distance `d` along a stroke. */
export function pointAlong(s: Stroke, d: number): [number, number] {
    let left = d;
    for (let i = 1; i < s.p.length; i++) {
        const a = s.p[i - 1]!;
        const b = s.p[i]!;
        const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
        if (left <= len && len > 0) return [a[0] + ((b[0] - a[0]) * left) / len, a[1] + ((b[1] - a[1]) * left) / len];
        left -= len;
    }
    return endPoint(s);
}

/** Where the pen of a plan is at item time t; none before the first segment. */
export function planPenAt(plan: Plan, t: number): PlanPen | undefined {
    const first = plan.segs[0];
    if (!first || t < first.a) return undefined;
    for (const seg of plan.segs) {
        if (t > seg.b) continue;
        const r = seg.b > seg.a ? Math.min(1, Math.max(0, (t - seg.a) / (seg.b - seg.a))) : 1;
        const colour = seg.layer === "colour";
        if (seg.kind === "draw") {
            const [x, y] = pointAlong(seg.s!, r * seg.L!);
            return { x, y, drawing: true, lift: 0, colour, fill: !!seg.s!.kind, ended: false };
        }
        const e = 0.5 - 0.5 * Math.cos(Math.PI * r);
        const [fx, fy] = seg.from!;
        const [tx, ty] = seg.to!;
        return {
            x: fx + (tx - fx) * e,
            y: fy + (ty - fy) * e,
            drawing: false,
            lift: 0.6 * Math.sin(Math.PI * r),
            colour,
            fill: false,
            ended: false,
        };
    }
    const last = plan.segs[plan.segs.length - 1]!;
    const [x, y] = last.kind === "draw" ? endPoint(last.s!) : last.to!;
    return { x, y, drawing: false, lift: 0, colour: last.layer === "colour", fill: false, ended: true };
}
