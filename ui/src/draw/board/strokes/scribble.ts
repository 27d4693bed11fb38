// Scribbles that fill an area the way a hand colours it in: the area cut into square cells, each
// patch of cells covered row by row, back and forth, as one zigzag polyline.
import { components } from "./tools";
import type { Stroke, StrokePoint } from "./types";

export interface ScribbleOptions {
    cell: number;
    /** A cell is on when more than this share of its sampled pixels is set. */
    threshold: number;
    /** Patches of fewer cells are left out. */
    minCells: number;
    kind: "fill" | "colour";
}

export function scribbles(mask: Uint8Array, w: number, h: number, opt: ScribbleOptions): Stroke[] {
    const c = opt.cell;
    const cw = Math.ceil(w / c);
    const ch = Math.ceil(h / c);
    const cells = new Uint8Array(cw * ch);
    for (let gy = 0; gy < ch; gy++)
        for (let gx = 0; gx < cw; gx++) {
            let set = 0;
            let all = 0;
            for (let y = gy * c; y < Math.min(h, (gy + 1) * c); y += 2)
                for (let x = gx * c; x < Math.min(w, (gx + 1) * c); x += 2) {
                    all++;
                    if (mask[y * w + x]) set++;
                }
            if (all && set / all > opt.threshold) cells[gy * cw + gx] = 1;
        }
    const { labels, comps } = components(cells, cw, ch);
    const patches = comps
        .map((comp, k) => ({ comp, label: k + 1 }))
        .filter((p) => p.comp.count >= opt.minCells)
        .sort((a, b) => b.comp.count - a.comp.count);
    const out: Stroke[] = [];
    for (const { comp, label } of patches) {
        let dir = 1;
        let current: StrokePoint[] | undefined;
        for (let gy = comp.y0; gy <= comp.y1; gy++) {
            const runs: [number, number][] = [];
            for (let gx = comp.x0; gx <= comp.x1; gx++) {
                if (labels[gy * cw + gx] !== label) continue;
                const prev = runs[runs.length - 1];
                if (prev && prev[1] === gx - 1) prev[1] = gx;
                else runs.push([gx, gx]);
            }
            if (dir < 0) runs.reverse();
            const y = (gy + 0.5) * c;
            for (const [g0, g1] of runs) {
                const a = ((dir > 0 ? g0 : g1) + 0.5) * c;
                const b = ((dir > 0 ? g1 : g0) + 0.5) * c;
                const p0: StrokePoint = [a - 0.4 * c * dir, y - 0.35 * c, 0.95 * c];
                const p1: StrokePoint = [b + 0.4 * c * dir, y + 0.35 * c, 0.95 * c];
                const end = current?.[current.length - 1];
                if (current && end && Math.abs(p0[1] - end[1]) <= 1.6 * c && Math.abs(p0[0] - end[0]) <= 3 * c)
                    current.push(p0, p1);
                else {
                    current = [p0, p1];
                    out.push({ p: current, kind: opt.kind });
                }
            }
            if (runs.length) dir = -dir;
        }
    }
    return out;
}
