// From a mask to pen strokes: the skeleton walked into polylines with the local line half width,
// then ordered as a picture is drawn (object by object, nearest stroke next) or as text is written
// (line by line, letter by letter, accents after their letter).
import { components, distanceMap, thin, type Component } from "./tools";
import type { Stroke, StrokePoint } from "./types";

// Neighbour steps tried in this order: E, SE, S, SW, W, NW, N, NE.
const STEPS: readonly (readonly [number, number])[] = [
    [1, 0],
    [1, 1],
    [0, 1],
    [-1, 1],
    [-1, 0],
    [-1, -1],
    [0, -1],
    [1, -1],
];

/** The skeleton of the mask walked into strokes of at least `minPoints` points. */
export function traceMask(mask: Uint8Array, w: number, h: number, minPoints: number): Stroke[] {
    const dist = distanceMap(mask, w, h);
    const skel = keepSmallParts(thin(mask, w, h), mask, w, h);
    const seen = new Uint8Array(w * h);
    const on = (x: number, y: number) => x >= 0 && y >= 0 && x < w && y < h && skel[y * w + x] === 1;
    const neighbours = (x: number, y: number) => STEPS.reduce((n, [dx, dy]) => n + (on(x + dx, y + dy) ? 1 : 0), 0);
    const out: Stroke[] = [];
    const walk = (sx: number, sy: number) => {
        const pts: StrokePoint[] = [];
        let x = sx;
        let y = sy;
        let dirX = 0;
        let dirY = 0;
        seen[y * w + x] = 1;
        pts.push([x, y, dist[y * w + x]!]);
        for (;;) {
            let best = -1;
            let bestScore = -Infinity;
            const dirLen = Math.hypot(dirX, dirY);
            for (let k = 0; k < 8; k++) {
                const [dx, dy] = STEPS[k]!;
                const nx = x + dx;
                const ny = y + dy;
                if (!on(nx, ny) || seen[ny * w + nx]) continue;
                const cos = dirLen > 0 ? (dx * dirX + dy * dirY) / (dirLen * Math.hypot(dx, dy)) : 0;
                const score = cos + (dx === 0 || dy === 0 ? 0.01 : 0);
                if (score > bestScore) {
                    bestScore = score;
                    best = k;
                }
            }
            if (best < 0) break;
            const [dx, dy] = STEPS[best]!;
            x += dx;
            y += dy;
            dirX = dirX / 2 + dx;
            dirY = dirY / 2 + dy;
            seen[y * w + x] = 1;
            pts.push([x, y, dist[y * w + x]!]);
        }
        if (pts.length >= minPoints) out.push({ p: thinPoints(pts) });
    };
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) if (on(x, y) && !seen[y * w + x] && neighbours(x, y) === 1) walk(x, y);
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) if (on(x, y) && !seen[y * w + x]) walk(x, y);
    return out;
}

/** Thinning wipes out tiny blobs (a 2 × 2 dot); each part left without a skeleton keeps its middle pixel. */
function keepSmallParts(skel: Uint8Array, mask: Uint8Array, w: number, h: number): Uint8Array {
    const { labels, comps } = components(mask, w, h);
    const hasSkeleton = new Uint8Array(comps.length + 1);
    for (let i = 0; i < w * h; i++) if (skel[i]) hasSkeleton[labels[i]!] = 1;
    comps.forEach((c, k) => {
        if (hasSkeleton[k + 1]) return;
        const cx = c.sx / c.count;
        const cy = c.sy / c.count;
        let best = -1;
        let bestD = Infinity;
        for (let y = c.y0; y <= c.y1; y++)
            for (let x = c.x0; x <= c.x1; x++) {
                const d = Math.hypot(x - cx, y - cy);
                if (labels[y * w + x] === k + 1 && d < bestD) {
                    bestD = d;
                    best = y * w + x;
                }
            }
        if (best >= 0) skel[best] = 1;
    });
    return skel;
}

/** Every second point of a long trace, with the larger radius of each pair, and always the last. */
function thinPoints(pts: StrokePoint[]): StrokePoint[] {
    if (pts.length < 4) return pts;
    const out: StrokePoint[] = [];
    for (let i = 0; i < pts.length; i += 2) {
        const a = pts[i]!;
        const b = pts[i + 1];
        out.push([a[0], a[1], b ? Math.max(a[2], b[2]) : a[2]]);
    }
    const last = pts[pts.length - 1]!;
    const end = out[out.length - 1]!;
    if (end[0] !== last[0] || end[1] !== last[1]) out.push(last);
    return out;
}

export const strokeLength = (s: Stroke): number => {
    let len = 0;
    for (let i = 1; i < s.p.length; i++) len += Math.hypot(s.p[i]![0] - s.p[i - 1]![0], s.p[i]![1] - s.p[i - 1]![1]);
    return len;
};

export const reversed = (s: Stroke): Stroke => ({ ...s, p: [...s.p].reverse() });

const first = (s: Stroke) => s.p[0]!;
const last = (s: Stroke) => s.p[s.p.length - 1]!;

/** The label of the mask component under a stroke's middle point. */
function labelOf(s: Stroke, labels: Int32Array, w: number): number {
    const m = s.p[Math.floor(s.p.length / 2)]!;
    return labels[Math.round(m[1]) * w + Math.round(m[0])] ?? 0;
}

/** Strokes grouped by the mask component they lie on. */
function groupByComponent(strokes: Stroke[], mask: Uint8Array, w: number, h: number) {
    const { labels, comps } = components(mask, w, h);
    const groups = new Map<number, Stroke[]>();
    for (const s of strokes) {
        const label = labelOf(s, labels, w);
        groups.set(label, [...(groups.get(label) ?? []), s]);
    }
    return { groups, comps };
}

/**
 * Strokes in the order a picture is drawn: the largest object first, then the object closest for
 * its size; inside an object the longest stroke first, then always the stroke with the nearest end.
 * Each stroke gets the position of its object in that order.
 */
export function orderAsPicture(strokes: Stroke[], mask: Uint8Array, w: number, h: number): Stroke[] {
    if (!strokes.length) return [];
    const { groups, comps } = groupByComponent(strokes, mask, w, h);
    const info = [...groups.entries()].map(([label, list]) => {
        const c: Component | undefined = comps[label - 1];
        const count = c ? c.count : list.reduce((n, s) => n + s.p.length, 0);
        const cx = c ? c.sx / c.count : list[0]!.p[0]![0];
        const cy = c ? c.sy / c.count : list[0]!.p[0]![1];
        return { list, count, cx, cy };
    });
    info.sort((a, b) => b.count - a.count);
    const order = [info.shift()!];
    while (info.length) {
        const cur = order[order.length - 1]!;
        let best = 0;
        let bestScore = Infinity;
        info.forEach((g, k) => {
            const score = Math.hypot(g.cx - cur.cx, g.cy - cur.cy) / Math.pow(g.count + 20, 0.25);
            if (score < bestScore) {
                bestScore = score;
                best = k;
            }
        });
        order.push(info.splice(best, 1)[0]!);
    }
    let pen: [number, number] = [order[0]!.cx, 0];
    const out: Stroke[] = [];
    order.forEach((g, o) => {
        const rest = [...g.list];
        rest.sort((a, b) => strokeLength(b) - strokeLength(a));
        let next = rest.shift()!;
        for (;;) {
            const d0 = Math.hypot(first(next)[0] - pen[0], first(next)[1] - pen[1]);
            const d1 = Math.hypot(last(next)[0] - pen[0], last(next)[1] - pen[1]);
            const s = d1 < d0 ? reversed(next) : next;
            out.push({ ...s, o });
            pen = [last(s)[0], last(s)[1]];
            if (!rest.length) break;
            let best = 0;
            let bestD = Infinity;
            rest.forEach((c, k) => {
                const d = Math.min(
                    Math.hypot(first(c)[0] - pen[0], first(c)[1] - pen[1]),
                    Math.hypot(last(c)[0] - pen[0], last(c)[1] - pen[1]),
                );
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            });
            next = rest.splice(best, 1)[0]!;
        }
    });
    return out;
}

interface WritingGroup {
    strokes: Stroke[];
    dots: boolean;
    x0: number;
    x1: number;
    cy: number;
    height: number;
    line: number;
    accents: WritingGroup[];
}

const isDot = (s: Stroke) => s.p.every((q) => Math.hypot(q[0] - s.p[0]![0], q[1] - s.p[0]![1]) <= 1.5);

function writingGroup(strokes: Stroke[]): WritingGroup {
    let x0 = Infinity;
    let x1 = -Infinity;
    let y0 = Infinity;
    let y1 = -Infinity;
    for (const s of strokes)
        for (const [x, y] of s.p) {
            x0 = Math.min(x0, x);
            x1 = Math.max(x1, x);
            y0 = Math.min(y0, y);
            y1 = Math.max(y1, y);
        }
    return { strokes, dots: strokes.every(isDot), x0, x1, cy: (y0 + y1) / 2, height: y1 - y0, line: 0, accents: [] };
}

/** The line of each group from its centre: split at the largest gaps, or where a group sits well below the line. */
function assignLines(main: WritingGroup[], lines: number, rtl: boolean, h: number): void {
    main.sort((a, b) => a.cy - b.cy);
    if (lines > 0 && rtl) {
        for (const g of main) g.line = Math.min(lines - 1, Math.floor((g.cy / h) * lines));
        return;
    }
    if (lines > 0) {
        const gaps = main.slice(1).map((g, k) => ({ k: k + 1, gap: g.cy - main[k]!.cy }));
        gaps.sort((a, b) => b.gap - a.gap || a.k - b.k);
        const cuts = new Set(gaps.slice(0, lines - 1).map((g) => g.k));
        let line = 0;
        main.forEach((g, k) => {
            if (cuts.has(k)) line++;
            g.line = line;
        });
        return;
    }
    const heights = main.map((g) => g.height).sort((a, b) => a - b);
    const median = heights[Math.floor(heights.length / 2)] ?? 0;
    let line = 0;
    let lineStart = main[0]?.cy ?? 0;
    for (const g of main) {
        if (g.cy - lineStart > 0.8 * median) {
            line++;
            lineStart = g.cy;
        }
        g.line = line;
    }
}

/** A stroke turned to run left to right and downwards (the mirror for right-to-left writing). */
function turnForWriting(s: Stroke, rtl: boolean): Stroke {
    const key = (q: StrokePoint) => (rtl ? -(q[0] - 0.3 * q[1]) : q[0] + 0.3 * q[1]);
    return key(last(s)) < key(first(s)) ? reversed(s) : s;
}

function writeGroup(g: WritingGroup, rtl: boolean): Stroke[] {
    const turned = g.strokes.map((s) => turnForWriting(s, rtl));
    const leftmost = (s: Stroke) => Math.min(...s.p.map((q) => q[0]));
    const rightmost = (s: Stroke) => Math.max(...s.p.map((q) => q[0]));
    turned.sort((a, b) => (rtl ? rightmost(b) - rightmost(a) : leftmost(a) - leftmost(b)));
    return turned;
}

/** Strokes in the order text is written, line by line and letter by letter; `lines` > 0 gives the line count. */
export function orderAsWriting(
    strokes: Stroke[],
    mask: Uint8Array,
    w: number,
    h: number,
    rtl: boolean,
    lines: number,
): Stroke[] {
    if (!strokes.length) return [];
    const { groups } = groupByComponent(strokes, mask, w, h);
    const all = [...groups.values()].map(writingGroup);
    const main = all.filter((g) => !g.dots);
    const dotGroups = all.filter((g) => g.dots);
    assignLines(main, lines, rtl, h);
    for (const d of dotGroups) {
        let best: WritingGroup | undefined;
        let bestD = Infinity;
        for (const g of main) {
            const dd = Math.hypot((g.x0 + g.x1) / 2 - (d.x0 + d.x1) / 2, g.cy - d.cy);
            if (dd < bestD) {
                bestD = dd;
                best = g;
            }
        }
        d.line = best?.line ?? 0;
    }
    const tallest = new Map<number, number>();
    for (const g of main) tallest.set(g.line, Math.max(tallest.get(g.line) ?? 0, g.height));
    const accents = [...dotGroups, ...(rtl ? main.filter((g) => g.height < 0.3 * tallest.get(g.line)!) : [])];
    const hosts = main.filter((g) => !accents.includes(g));
    const orphans: WritingGroup[] = [];
    for (const a of accents) {
        let best: WritingGroup | undefined;
        let bestGap = Infinity;
        for (const g of hosts) {
            if (g.line !== a.line) continue;
            const gap = Math.max(0, a.x0 - g.x1, g.x0 - a.x1);
            if (gap < bestGap) {
                bestGap = gap;
                best = g;
            }
        }
        if (best) best.accents.push(a);
        else orphans.push(a);
    }
    hosts.sort((a, b) => a.line - b.line || (rtl ? b.x1 - a.x1 : a.x0 - b.x0));
    const out: Stroke[] = [];
    for (const g of hosts) {
        out.push(...writeGroup(g, rtl));
        for (const a of g.accents) out.push(...writeGroup(a, rtl));
    }
    for (const a of orphans) out.push(...writeGroup(a, rtl));
    return out;
}
