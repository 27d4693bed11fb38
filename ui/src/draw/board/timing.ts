// The board over time, as plain arithmetic: how far each item is coloured, when pages are wiped,
// and where the camera looks.
import type { CameraKey, Erase, PreparedItem, View } from "./boardTypes";
import { layoutBox, pageCell, type Rect, type Strip } from "./layout";

const clamp01 = (v: number) => (v < 0 ? 0 : v > 1 ? 1 : v);

/** Cubic in-out easing. */
export const easeInOut = (x: number): number => (x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2);

/** Progress from s over d seconds, a step when d ≤ 0. */
export const ramp = (t: number, s: number, d: number): number => (d <= 0 ? (t >= s ? 1 : 0) : clamp01((t - s) / d));

export interface ColourState {
    inkResidual: number;
    wash: number;
    residual: number;
    lineAlpha: number;
}

type ColourItem = Pick<PreparedItem, "colour" | "plan" | "keyed" | "lineAfter"> & {
    el: { draw: number; colourDur: number };
};

/** How an item's colour and lines look at item time t. */
export function colourState(item: ColourItem, t: number): ColourState {
    const { draw, colourDur } = item.el;
    const inkResidual = ramp(t, draw - 0.05, 0.4);
    if (item.colour === "none") return { inkResidual, wash: 0, residual: 0, lineAlpha: 1 };
    const R = item.colour === "hand" ? item.plan.end : draw + colourDur;
    const wash = item.colour === "wash" ? easeInOut(ramp(t, draw - 0.1, colourDur)) : 0;
    const fade = item.colour === "fade" ? easeInOut(ramp(t, draw, colourDur)) : 0;
    const residual = Math.max(fade, ramp(t, R - 0.2, 0.7));
    const lineAlpha = item.keyed ? 1 - ramp(t, R + 0.5, 0.4) : 1 - (1 - item.lineAfter) * Math.max(wash, residual);
    return { inkResidual, wash, residual, lineAlpha };
}

/** When an item is final: arriving items after 0.9 s; without colour after draw + 0.5; else after the colour + 1. */
export function doneAt(
    el: { draw: number; colourDur: number; enter?: string },
    colour: string,
    planEnd: number,
): number {
    if (el.enter) return 0.9;
    if (colour === "none") return el.draw + 0.5;
    return (colour === "hand" ? Math.max(planEnd, el.draw) : el.draw + el.colourDur) + 1;
}

/** The wipes that turn pages when pages are erased: one before each element that starts a new page. */
export function pageErases(items: readonly PreparedItem[], boardLength: number): Erase[] {
    const erases: Erase[] = [];
    // The latest end among the items so far, and the first item no erase has taken yet.
    let latest = -Infinity;
    let kept = 0;
    items.forEach((item, k) => {
        if (k > 0 && items[k - 1]!.el.page !== item.el.page) {
            const l = item.el.at - 0.15;
            const d = Math.min(1.2, Math.max(0.5, l - latest - 0.2));
            const erase = { t: Math.max(0, Math.min(l - d, boardLength - d)), d };
            erases.push(erase);
            for (; kept < k; kept++) items[kept]!.erase ??= erase;
        }
        latest = Math.max(latest, item.el.at + item.done);
    });
    return erases;
}

/** The camera view around a rect: wide enough for 1.3 × the rect, at least half a frame, at most a frame. */
export function viewOf(rect: Rect, w: number, h: number): View {
    const aspect = w / h;
    const s = Math.min(w, Math.max(rect[2] * 1.3, rect[3] * 1.3 * aspect, w * 0.5));
    return { x: rect[0] + rect[2] / 2 - s / 2, y: rect[1] + rect[3] / 2 - s / aspect / 2, w: s };
}

export interface CameraSetup {
    w: number;
    h: number;
    pages: number;
    strip: Strip;
    mode: "one" | "focus" | "follow";
    pullBack: boolean;
    boardLength: number;
}

const pageView = (c: CameraSetup, page: number): View => {
    const [x, y] = pageCell(c.w, c.h, c.pages, page, c.strip);
    return { x, y, w: c.w };
};

/** The whole layout, widened by 8 %. */
export function layoutView(c: CameraSetup): View {
    const [x, y, bw, bh] = layoutBox(c.w, c.h, c.pages, c.strip);
    const aspect = c.w / c.h;
    const s = Math.max(bw, bh * aspect) * 1.08;
    return { x: x + bw / 2 - s / 2, y: y + bh / 2 - s / aspect / 2, w: s };
}

const itemEnd = (it: PreparedItem) => it.el.at + it.done;

/** The pull-back at the board's end, when it is long enough to show. */
export function pullBackKey(c: CameraSetup, items: readonly PreparedItem[]): CameraKey | undefined {
    if (!c.pullBack || !items.length) return undefined;
    const n = items.reduce((latest, it) => Math.max(latest, itemEnd(it)), -Infinity);
    const D = c.boardLength;
    const start = Math.min(Math.max(n + 0.3, D - 2.2), D - 0.9);
    const length = Math.min(1.6, D - start - 0.1);
    if (length < 0.6 || start <= 0) return undefined;
    return { t: start, v: layoutView(c), d: length };
}

const inside = (rect: Rect, v: View, aspect: number) =>
    rect[0] >= v.x && rect[1] >= v.y && rect[0] + rect[2] <= v.x + v.w && rect[1] + rect[3] <= v.y + v.w / aspect;

/** The camera keys of a board ("one": pages whole; "focus": large items on their own). */
export function cameraKeys(c: CameraSetup, items: readonly PreparedItem[], erases: readonly Erase[]): CameraKey[] {
    if (!items.length) return [{ t: 0, v: pageView(c, 1), d: 0 }];
    const focus = c.mode === "focus";
    const large = (it: PreparedItem) => it.rect[2] * it.rect[3] >= 0.25 * c.w * c.h;
    const own = (it: PreparedItem) => focus && large(it) && !it.el.enter;
    const target = (it: PreparedItem) => (own(it) ? it.view : pageView(c, it.page));
    const keys: CameraKey[] = [{ t: 0, v: target(items[0]!), d: 0 }];
    let current = keys[0]!.v;
    let lastItemKey = 0;
    items.forEach((it, k) => {
        if (k > 0) {
            const t = Math.max(0, it.el.at - 0.8);
            if (it.page !== items[k - 1]!.page) {
                keys.push({ t, v: target(it), d: 0.8 });
                current = target(it);
                lastItemKey = t;
            } else if (focus && !inside(it.rect, current, c.w / c.h)) {
                const v = own(it) && t - lastItemKey >= 1.2 ? it.view : pageView(c, it.page);
                keys.push({ t, v, d: 0.8 });
                current = v;
                lastItemKey = t;
            }
        }
        const next = items[k + 1];
        if (focus && (!next || next.page !== it.page)) {
            const end = itemEnd(it);
            const gap = (next ? next.el.at - 0.8 : c.boardLength) - end;
            if (gap > 0.9) keys.push({ t: end + 0.1, v: pageView(c, it.page), d: Math.min(1, gap - 0.2) });
        }
    });
    for (const e of erases) keys.push({ t: Math.max(0, e.t - 0.5), v: pageView(c, 1), d: 0.5 });
    const pull = pullBackKey(c, items);
    if (pull) keys.push(pull);
    return keys.sort((a, b) => a.t - b.t);
}

/** Blends two views: width on a logarithmic scale, centre linearly. */
export function blendViews(a: View, b: View, p: number, aspect: number): View {
    const w = Math.exp(Math.log(a.w) + (Math.log(b.w) - Math.log(a.w)) * p);
    const cx = a.x + a.w / 2 + (b.x + b.w / 2 - a.x - a.w / 2) * p;
    const cy = a.y + a.w / aspect / 2 + (b.y + b.w / aspect / 2 - a.y - a.w / aspect / 2) * p;
    return { x: cx - w / 2, y: cy - w / aspect / 2, w };
}

/** The view at time t: the first key blended into each later key whose time has come. */
export function viewAt(keys: readonly CameraKey[], t: number, aspect: number): View {
    let v = keys[0]!.v;
    for (const key of keys.slice(1)) {
        if (t < key.t) break;
        v = blendViews(v, key.v, easeInOut(clamp01((t - key.t) / Math.max(0.01, key.d))), aspect);
    }
    return v;
}
