// Where a stick-figure scene stands: the frame box narrowed for the host, the band for the tag and
// labels at the top, and the row of groups and props on the ground line.
import type { FrameBox } from "../frameBox";
import { findProp } from "../props/drawProp";
import type { FigureScene, Side } from "./sceneTypes";

export interface Rect {
    x: number;
    y: number;
    width: number;
    height: number;
}

/** The frame box narrowed so that the scene keeps clear of the host's area. */
export function narrowForHost(box: FrameBox, host: Rect | undefined, frameW: number): FrameBox {
    if (!host) return box;
    const gap = 0.02 * frameW;
    const hostCx = host.x + host.width / 2;
    let x0 = box.x;
    let x1 = box.x + box.width;
    if (hostCx > frameW / 2) x1 = Math.min(x1, host.x - gap);
    else x0 = Math.max(x0, host.x + host.width + gap);
    if (x1 - x0 >= 0.55 * box.width) return { ...box, x: x0, width: x1 - x0 };
    const bottom = Math.min(box.y + box.height, host.y - gap);
    if (bottom - box.y >= 0.5 * box.height) return { ...box, height: bottom - box.y };
    return box;
}

export const FIGURE_GAP = 290;
export const FIGURE_H = 800;
export const THING_GAP = 170;

export interface GroupRows {
    rows: number;
    perRow: number;
}

/** A group of c figures: one row, two above six, ceil(c / rows) figures to a row. */
export function groupRows(count: number): GroupRows {
    const rows = count > 6 ? 2 : 1;
    return { rows, perRow: Math.ceil(count / rows) };
}

export interface PlacedThing {
    kind: "group" | "object";
    /** Index among the groups or the objects. */
    index: number;
    side: Side;
    /** Centre x of the thing in frame pixels. */
    x: number;
    width: number;
    height: number;
}

export interface SceneLayout {
    box: FrameBox;
    font: number;
    bandBottom: number;
    ground: number;
    scale: number;
    things: PlacedThing[];
}

const SIDE_ORDER: Record<Side, number> = { left: 0, center: 1, right: 2 };

function thingSize(scene: FigureScene, kind: "group" | "object", index: number): { width: number; height: number } {
    if (kind === "group") {
        const { rows, perRow } = groupRows(scene.groups[index]!.count);
        return {
            width: perRow * FIGURE_GAP + (rows > 1 ? FIGURE_GAP / 2 : 0),
            height: FIGURE_H + (rows > 1 ? 130 : 0),
        };
    }
    const prop = findProp(scene.objects[index]!.name);
    return prop ? { width: prop.bounds.width, height: prop.bounds.height } : { width: 520, height: 520 };
}

export function sceneLayout(scene: FigureScene, box: FrameBox): SceneLayout {
    const font = Math.round((box.portrait ? 50 : 46) * box.u);
    const labelLines = Math.min(2, scene.labels.length);
    const band = (scene.tag ? 1.3 * font : 0) + 1.25 * font * labelLines + 0.9 * font;
    const bandBottom = box.y + band;
    const ground = box.y + box.height;
    const total = scene.groups.length + scene.objects.length;
    const raw = [
        ...scene.groups.map((g, index) => ({ kind: "group" as const, index, side: g.side })),
        ...scene.objects.map((o, index) => ({ kind: "object" as const, index, side: o.side })),
    ].map((t, order) => ({
        ...t,
        order,
        side: t.side ?? (total === 1 ? "center" : t.kind === "group" ? "left" : "right"),
        ...thingSize(scene, t.kind, t.index),
    }));
    raw.sort((a, b) => SIDE_ORDER[a.side] - SIDE_ORDER[b.side] || a.order - b.order);
    const totalW = raw.reduce((s, t) => s + t.width, 0) + THING_GAP * Math.max(0, raw.length - 1);
    const tallest = Math.max(1, ...raw.map((t) => t.height));
    const scale = Math.min(
        box.width / Math.max(1, totalW),
        Math.max(0.35 * box.height, ground - bandBottom - 0.6 * font) / tallest,
        0.7 * box.u,
    );
    let x: number;
    if (raw.length === 1 && raw[0]!.side !== "center") {
        const w = raw[0]!.width * scale;
        x = raw[0]!.side === "left" ? box.x + 0.08 * box.width : box.x + box.width * 0.92 - w;
    } else x = box.x + (box.width - totalW * scale) / 2;
    const things: PlacedThing[] = raw.map((t) => {
        const placed = {
            kind: t.kind,
            index: t.index,
            side: t.side,
            x: x + (t.width * scale) / 2,
            width: t.width,
            height: t.height,
        };
        x += (t.width + THING_GAP) * scale;
        return placed;
    });
    return { box, font, bandBottom, ground, scale, things };
}

/**
 * Positions of a group's figures relative to its centre: [dx, dy, row] in figure units. The first
 * figures stand in the front row (row 0); a back row stands 130 units higher, offset by half a gap.
 */
export function figureSpots(count: number): [number, number, number][] {
    const { rows, perRow } = groupRows(count);
    const spots: [number, number, number][] = [];
    for (let k = 0; k < count; k++) {
        const row = rows > 1 && k >= perRow ? 1 : 0;
        const inRow = row ? count - perRow : Math.min(count, perRow);
        const i = row ? k - perRow : k;
        const shift = rows > 1 ? (row ? FIGURE_GAP / 4 : -FIGURE_GAP / 4) : 0;
        spots.push([(i - (inRow - 1) / 2) * FIGURE_GAP + shift, row ? -130 : 0, row]);
    }
    return spots;
}
