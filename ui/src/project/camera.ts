// A shot's camera as views over time: the keys of a keyed move (at a time or at a spoken word), the view at any
// moment, and the hold windows in which the camera stands still (marks wait for them).

import type { CameraMove } from "../tables/camera";

/** A camera view: zoom (1 to 4) and pan fractions px, py of the picture. */
export interface View {
    z: number;
    px: number;
    py: number;
}

/** A key of a keyed move: at `ms`, or at a spoken word (its index in the scene) plus `offsetMs`; centre x, y. */
export interface CameraKey {
    ms?: number;
    word?: number;
    offsetMs?: number;
    zoom: number;
    x: number;
    y: number;
}

export interface Hold {
    from: number;
    to: number;
}

export interface CameraTimes {
    /** The view at a time of the shot (ms from its start). */
    at(ms: number): View;
    /** The first hold window that does not end before t + 1, from max(its start, t); none when there is none. */
    holdFrom(ms: number): Hold | undefined;
}

const FPS = 30;
const MAX_KEYS = 8;
const SAME_VIEW = 0.002;
const PLAIN_HOLD_MS = 2400;

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));
const num = (v: unknown, d: number) => (typeof v === "number" && Number.isFinite(v) ? v : d);
const smooth = (u: number) => u * u * (3 - 2 * u);

/** The pan fraction that shows centre c of the picture at zoom z. */
export function panOf(c: number, z: number): number {
    return z <= 1.0001 ? 0.5 : clamp((c - 0.5 / z) / (1 - 1 / z), 0, 1);
}

/** The keys of a move, when it is a keyed one. */
export function moveKeys(move: CameraMove | undefined): CameraKey[] {
    const keys = move?.keys;
    if (!Array.isArray(keys)) return [];
    return keys.flatMap((k) => {
        const o = k as Record<string, unknown>;
        if (typeof o !== "object" || o === null) return [];
        const key: CameraKey = { zoom: num(o.zoom, 1), x: num(o.x, 0.5), y: num(o.y, 0.5) };
        if (typeof o.word === "number" && Number.isInteger(o.word)) {
            key.word = o.word;
            key.offsetMs = num(o.offsetMs, 0);
        } else key.ms = num(o.ms, 0);
        return [key];
    });
}

/** A key's time in the shot: its ms, or its word's start − the shot's start + offset; rounded and clamped. */
export function keyTime(key: CameraKey, wordStarts: readonly number[], shotStart: number, shotMs: number): number {
    const at =
        key.word !== undefined
            ? num(wordStarts[key.word], shotStart) - shotStart + num(key.offsetMs, 0)
            : num(key.ms, 0);
    return clamp(Math.round(at), 0, Math.max(0, Math.round(shotMs)));
}

const keyView = (k: CameraKey): View => {
    const z = clamp(k.zoom, 1, 4);
    return { z, px: panOf(k.x, z), py: panOf(k.y, z) };
};

const sameView = (a: View, b: View) =>
    Math.abs(a.z - b.z) <= SAME_VIEW && Math.abs(a.px - b.px) <= SAME_VIEW && Math.abs(a.py - b.py) <= SAME_VIEW;

const between = (a: View, b: View, u: number): View => ({
    z: a.z + (b.z - a.z) * u,
    px: a.px + (b.px - a.px) * u,
    py: a.py + (b.py - a.py) * u,
});

/** Touching or overlapping windows joined, in time order. */
function merged(windows: Hold[]): Hold[] {
    const out: Hold[] = [];
    for (const w of [...windows].sort((a, b) => a.from - b.from)) {
        const last = out[out.length - 1];
        if (last && w.from <= last.to) last.to = Math.max(last.to, w.to);
        else out.push({ ...w });
    }
    return out;
}

function fromWindows(windows: Hold[]): CameraTimes["holdFrom"] {
    return (t) => {
        const w = windows.find((h) => h.to >= t + 1);
        return w ? { from: Math.max(w.from, t), to: w.to } : undefined;
    };
}

/**
 * The views of a shot's camera over its length. Keys fall on the 30 fps grid (a later key on the same frame replaces
 * the earlier), at most 8; zoom and centre move between keys by a smoothstep and hold before the first and after the
 * last. A plain move goes from its start to its end view over the shot.
 */
export function cameraFor(
    move: CameraMove | undefined,
    wordStarts: readonly number[],
    shotStart: number,
    shotMs: number,
): CameraTimes {
    const n = Math.max(0, shotMs);
    const still = (view: View): CameraTimes => ({
        at: () => view,
        holdFrom: fromWindows([{ from: 0, to: n }]),
    });
    if (!move || move.enabled === false) return still({ z: 1, px: 0.5, py: 0.5 });
    const keys = moveKeys(move);
    if (keys.length === 0) {
        const a: View = {
            z: clamp(num(move.startZoom, 1), 1, 4),
            px: num(move.startX, 0.5),
            py: num(move.startY, 0.5),
        };
        const b: View = { z: clamp(num(move.endZoom, 1), 1, 4), px: num(move.endX, 0.5), py: num(move.endY, 0.5) };
        if (sameView(a, b)) return still(a);
        return {
            at: (t) => between(a, b, n > 0 ? clamp(t / n, 0, 1) : 1),
            holdFrom: (t) => (t + 1 <= n ? { from: Math.max(0, t), to: Math.min(n, t + PLAIN_HOLD_MS) } : undefined),
        };
    }
    // Keys in time order on their frames; a later key on a frame replaces the earlier one.
    const timed = keys
        .map((k, i) => ({
            frame: Math.round((keyTime(k, wordStarts, shotStart, n) * FPS) / 1000),
            i,
            view: keyView(k),
        }))
        .sort((a, b) => a.frame - b.frame || a.i - b.i);
    const onFrames: { t: number; view: View }[] = [];
    let lastFrame = -1;
    for (const k of timed) {
        const entry = { t: (k.frame * 1000) / FPS, view: k.view };
        if (k.frame === lastFrame) onFrames[onFrames.length - 1] = entry;
        else onFrames.push(entry);
        lastFrame = k.frame;
    }
    const list = onFrames.slice(0, MAX_KEYS);
    const first = list[0]!;
    const last = list[list.length - 1]!;
    const windows: Hold[] = [{ from: 0, to: first.t }];
    for (let i = 1; i < list.length; i++)
        if (sameView(list[i - 1]!.view, list[i]!.view)) windows.push({ from: list[i - 1]!.t, to: list[i]!.t });
    windows.push({ from: last.t, to: n });
    return {
        at: (t) => {
            if (t <= first.t) return first.view;
            if (t >= last.t) return last.view;
            const j = list.findIndex((k) => k.t > t);
            const a = list[j - 1]!;
            const b = list[j]!;
            return between(a.view, b.view, smooth((t - a.t) / (b.t - a.t)));
        },
        holdFrom: fromWindows(merged(windows)),
    };
}
