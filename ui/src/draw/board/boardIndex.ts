// Which items of a prepared board can show at a board time, found by binary search over their starts and
// ends: a frame (and the hand, and the pen sound sampled once a frame) looks only at the items near its time,
// so its work follows what it draws, not how many things the board holds.
import type { PreparedBoard, PreparedItem } from "./boardTypes";

/** Items in start order, by their place in the board's start order, with when each starts and is wiped away. */
export interface ItemRun {
    /** Each item's place in the board's start order. */
    order: Int32Array;
    starts: Float64Array;
    /** The latest end of an erase among items 0..k (infinite from the first item never erased). */
    erasedBy: Float64Array;
}

export interface BoardIndex {
    /** The items in start order. */
    items: PreparedItem[];
    starts: Float64Array;
    /** The items of each page, in start order. */
    pages: Map<number, ItemRun>;
    /** The items the pen draws (those with a plan), in start order. */
    drawn: PreparedItem[];
    drawnStarts: Float64Array;
    /** The latest end of a plan among drawn items 0..k. */
    drawnEnds: Float64Array;
}

const indexes = new WeakMap<PreparedBoard, BoardIndex>();

/** A running maximum: entry k is the largest of `values` 0..k. */
function runningMax(values: readonly number[]): Float64Array {
    const out = new Float64Array(values.length);
    let top = -Infinity;
    values.forEach((v, k) => (out[k] = top = Math.max(top, v)));
    return out;
}

/** The index of a board's items, made once per prepared board. */
export function boardIndex(board: PreparedBoard): BoardIndex {
    const kept = indexes.get(board);
    if (kept) return kept;
    // Prepared items are in start order already; a stable sort keeps that order for equal starts.
    const items = board.items
        .map((it, k) => ({ it, k }))
        .sort((a, b) => a.it.el.at - b.it.el.at || a.k - b.k)
        .map((e) => e.it);
    const byPage = new Map<number, number[]>();
    items.forEach((it, k) => {
        const list = byPage.get(it.page);
        if (list) list.push(k);
        else byPage.set(it.page, [k]);
    });
    const pages = new Map<number, ItemRun>();
    for (const [page, order] of byPage) {
        const run = order.map((k) => items[k]!);
        pages.set(page, {
            order: Int32Array.from(order),
            starts: Float64Array.from(run, (it) => it.el.at),
            erasedBy: runningMax(run.map((it) => (it.erase ? it.erase.t + it.erase.d : Infinity))),
        });
    }
    const drawn = items.filter((it) => it.plan.segs.length > 0);
    const index: BoardIndex = {
        items,
        starts: Float64Array.from(items, (it) => it.el.at),
        pages,
        drawn,
        drawnStarts: Float64Array.from(drawn, (it) => it.el.at),
        drawnEnds: runningMax(drawn.map((it) => it.el.at + it.plan.end)),
    };
    indexes.set(board, index);
    return index;
}

/** The first index of a sorted array at which `past` holds (its length when nowhere): a binary search. */
function firstPast(sorted: Float64Array, past: (entry: number) => boolean): number {
    let lo = 0;
    let hi = sorted.length;
    while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (past(sorted[mid]!)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

/** How many entries of a sorted array are at most v. */
export const countUpTo = (sorted: Float64Array, v: number): number => firstPast(sorted, (e) => e > v);

/** How many entries of a sorted array are below v. */
export const countBelow = (sorted: Float64Array, v: number): number => firstPast(sorted, (e) => e >= v);
