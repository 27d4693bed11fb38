// Where the hand is on screen at a board time, which sprite it shows and what it is doing: wiping
// a page, sliding an arriving element in, drawing an item's strokes, travelling between items, or
// resting off the frame.
import { boardIndex, countBelow, countUpTo } from "./boardIndex";
import type { Erase, PreparedBoard, PreparedItem, View } from "./boardTypes";
import { planPenAt } from "./penPlan";
import { easeInOut } from "./timing";

export type SpriteKind = "pen" | "brush" | "grab" | "eraser";

export interface HandState {
    sprite: SpriteKind;
    x: number;
    y: number;
    lift: number;
    /** The pen family, "brush" or "eraser". */
    tool: string;
    drawing: boolean;
    fill: boolean;
}

const ease = (x: number) => 0.5 - 0.5 * Math.cos(Math.PI * Math.min(1, Math.max(0, x)));
const lerp = (a: number, b: number, p: number) => a + (b - a) * p;

/** The eraser's zigzag down the frame: four passes between 5 % and 95 % of the width. */
export function eraserPath(w: number, h: number): [number, number][] {
    return [0, 1, 2, 3, 4].map((k) => [(k % 2 ? 0.95 : 0.05) * w, (0.12 + 0.2 * k) * h]);
}

/** The point at share q of a polyline's length. */
export function alongPath(path: readonly [number, number][], q: number): [number, number] {
    const lens = path.slice(1).map((p, k) => Math.hypot(p[0] - path[k]![0], p[1] - path[k]![1]));
    let left = Math.min(1, Math.max(0, q)) * lens.reduce((a, b) => a + b, 0);
    for (let k = 0; k < lens.length; k++) {
        if (left <= lens[k]! && lens[k]! > 0) {
            const a = path[k]!;
            const b = path[k + 1]!;
            return [lerp(a[0], b[0], left / lens[k]!), lerp(a[1], b[1], left / lens[k]!)];
        }
        left -= lens[k]!;
    }
    return path[path.length - 1]!;
}

/** A board point on screen for a view. */
export const toScreen = (view: View, w: number, x: number, y: number): [number, number] => [
    ((x - view.x) * w) / view.w,
    ((y - view.y) * w) / view.w,
];

/** An item's analysis-canvas point on the board. */
export const itemPoint = (it: PreparedItem, x: number, y: number): [number, number] => [
    it.rect[0] + (x / it.aw) * it.rect[2],
    it.rect[1] + (y / it.ah) * it.rect[3],
];

export interface HandContext {
    board: PreparedBoard;
    viewAt: (t: number) => View;
    mirrored: boolean;
}

/** The hand at board time t, or none. */
export function handAt(c: HandContext, t: number): HandState | undefined {
    const { board } = c;
    const { w, h } = board.inputs;
    const rest: [number, number] = [(c.mirrored ? -0.15 : 1.15) * w, 1.35 * h];
    const pen = board.penTool;
    const s = board.sprites;
    const blend = (a: [number, number], b: [number, number], p: number): [number, number] => [
        lerp(a[0], b[0], p),
        lerp(a[1], b[1], p),
    ];
    // 1. Wiping a page.
    if (s.eraser)
        for (const e of board.erases as Erase[]) {
            if (t < e.t - 0.4 || t > e.t + e.d + 0.5) continue;
            const path = eraserPath(w, h);
            let p: [number, number];
            if (t < e.t) p = blend(rest, path[0]!, ease((t - (e.t - 0.4)) / 0.4));
            else if (t <= e.t + e.d) p = alongPath(path, (t - e.t) / e.d);
            else p = blend(path[path.length - 1]!, rest, ease((t - e.t - e.d) / 0.5));
            return {
                sprite: "eraser",
                x: p[0],
                y: p[1],
                lift: 0,
                tool: "eraser",
                drawing: t >= e.t && t <= e.t + e.d,
                fill: false,
            };
        }
    // Only the items near t can place the hand: found by binary search in the board's index.
    const index = boardIndex(board);
    const screenOf = (it: PreparedItem, x: number, y: number, at: number) => {
        const [bx, by] = itemPoint(it, x, y);
        return toScreen(c.viewAt(at), w, bx, by);
    };
    // 2. Sliding an arriving element in (from 0.1 s before its start to 1.4 s after).
    if (s.grab)
        for (let k = countBelow(index.starts, t - 1.4); k < countUpTo(index.starts, t + 0.1); k++) {
            const it = index.items[k]!;
            if (it.el.enter !== "move") continue;
            const lt = t - it.el.at;
            if (lt < -0.1 || lt > 0.9 + 0.5) continue;
            const off = 1 - easeInOut(Math.min(1, Math.max(0, lt / 0.9)));
            const view = c.viewAt(t);
            const scale = w / view.w;
            const [rx, ry] = toScreen(view, w, it.rect[0], it.rect[1]);
            const gx = rx + it.rect[2] * scale * (c.mirrored ? 0.18 : 0.82) + (c.mirrored ? -0.42 : 0.42) * w * off;
            const gy = ry + it.rect[3] * scale * 0.8 + 0.38 * h * off;
            const p: [number, number] = lt <= 0.9 ? [gx, gy] : blend([gx, gy], rest, ease((lt - 0.9) / 0.5));
            return { sprite: "grab", x: p[0], y: p[1], lift: 0.3, tool: "brush", drawing: false, fill: false };
        }
    if (!s.pen) return undefined;
    const handIn = board.inputs.look.handIn ?? 0.55;
    const { drawn } = index;
    // The drawn items that can place the hand at t: none ended more than 1.4 s before it (travelling to the next
    // item takes less), none starts more than the hand's way in after it.
    const from = countBelow(index.drawnEnds, t - 1.4);
    const to = countUpTo(index.drawnStarts, t + handIn);
    // 3. Drawing an item.
    for (let k = from; k < to; k++) {
        const it = drawn[k]!;
        const lt = t - it.el.at;
        if (lt < it.plan.segs[0]!.a || lt > it.plan.end) continue;
        const q = planPenAt(it.plan, lt);
        if (!q || q.ended) continue;
        const [x, y] = screenOf(it, q.x, q.y, t);
        const colour = q.colour && !!s.brush;
        return {
            sprite: colour ? "brush" : "pen",
            x,
            y,
            lift: q.lift,
            tool: colour ? "brush" : pen,
            drawing: q.drawing,
            fill: q.fill,
        };
    }
    // 4, 5. Between items, before and after them.
    const firstPoint = (it: PreparedItem) => {
        const q = planPenAt(it.plan, it.plan.segs[0]!.a)!;
        return screenOf(it, q.x, q.y, t);
    };
    const lastPoint = (it: PreparedItem) => {
        const q = planPenAt(it.plan, it.plan.end + 1)!;
        return screenOf(it, q.x, q.y, t);
    };
    for (let k = from; k < to; k++) {
        const it = drawn[k]!;
        const next = drawn[k + 1];
        const end = it.el.at + it.plan.end;
        const start = next ? next.el.at + next.plan.segs[0]!.a : Infinity;
        const sprite: SpriteKind = it.plan.segs.at(-1)!.layer === "colour" && s.brush ? "brush" : "pen";
        if (t > end && t < start) {
            if (next && start - end < 1.4) {
                const p = ease((t - end) / (start - end));
                const [x, y] = blend(lastPoint(it), firstPoint(next), p);
                return { sprite: "pen", x, y, lift: Math.sin(Math.PI * p), tool: pen, drawing: false, fill: false };
            }
            if (t - end <= 0.5 && start - t > 0.5) {
                const [x, y] = blend(lastPoint(it), rest, ease((t - end) / 0.5));
                return {
                    sprite,
                    x,
                    y,
                    lift: 0.6,
                    tool: sprite === "brush" ? "brush" : pen,
                    drawing: false,
                    fill: false,
                };
            }
        }
    }
    for (let k = from; k < to; k++) {
        const it = drawn[k]!;
        const start = it.el.at + it.plan.segs[0]!.a;
        if (t >= start - handIn && t < start) {
            const [x, y] = blend(rest, firstPoint(it), ease((t - (start - handIn)) / handIn));
            return { sprite: "pen", x, y, lift: 0.6, tool: pen, drawing: false, fill: false };
        }
    }
    return undefined;
}
