// The geometry of the timeline view: its zoom (pixels per second), the ruler's step, how wide the content is,
// where the view scrolls to follow the playhead, and the lanes from top to bottom with their heights.

import type { Project, Track } from "../project/document";

export const DEFAULT_SCALE = 60;
export const MIN_SCALE = 2;
export const MAX_SCALE = 400;
export const NAME_COLUMN = 168;
export const RULER_HEIGHT = 28;
export const GROUP_HEADER = 18;

const clampScale = (s: number) => (Number.isFinite(s) ? Math.max(MIN_SCALE, Math.min(MAX_SCALE, s)) : DEFAULT_SCALE);

/** Ctrl with the wheel: ×1.15 for the wheel turned up, ÷1.15 down. */
export function wheelZoom(scale: number, up: boolean): number {
    return clampScale(up ? scale * 1.15 : scale / 1.15);
}

/** The zoom buttons: ×1.4 in, ÷1.4 out. */
export function buttonZoom(scale: number, zoomIn: boolean): number {
    return clampScale(zoomIn ? scale * 1.4 : scale / 1.4);
}

/** The logarithmic zoom slider: 0 is the smallest scale, 1 the largest. */
export function sliderScale(position: number): number {
    const t = Math.max(0, Math.min(1, position));
    return clampScale(MIN_SCALE * Math.pow(MAX_SCALE / MIN_SCALE, t));
}

export function sliderPosition(scale: number): number {
    return Math.log(clampScale(scale) / MIN_SCALE) / Math.log(MAX_SCALE / MIN_SCALE);
}

/** The zoom shown as a percentage of the default scale. */
export function zoomPercent(scale: number): number {
    return Math.round((scale / DEFAULT_SCALE) * 100);
}

/** "Fit the whole video in view": the scale at which the video fills the visible lanes. */
export function fitScale(visibleWidth: number, videoMs: number): number {
    if (!(videoMs > 0)) return DEFAULT_SCALE;
    return clampScale((visibleWidth - NAME_COLUMN - 24) / (videoMs / 1000));
}

const RULER_STEPS = [0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300];

/** The ruler's labelled step in seconds: the first that is at least 70 px wide; five minor ticks to a step. */
export function rulerStep(scale: number): { stepSec: number; minorSec: number } {
    const stepSec = RULER_STEPS.find((s) => s * scale >= 70) ?? RULER_STEPS[RULER_STEPS.length - 1]!;
    return { stepSec, minorSec: stepSec / 5 };
}

/** The end of everything on the timeline: the video's end or the last layer clip's end, whichever is later. */
export function timelineEndMs(videoMs: number, tracks: readonly Track[]): number {
    let end = videoMs;
    for (const t of tracks) for (const c of t.clips) end = Math.max(end, c.startMs + c.durationMs);
    return end;
}

/** The content's width in pixels: room past the end to drop things, never under 320. */
export function contentWidth(endMs: number, scale: number): number {
    return Math.max(320, (endMs / 1000) * scale + 240);
}

/**
 * Where the view scrolls to keep a moving playhead in sight: when it is left of the view or within 40 px of its
 * right edge, the view moves so that it sits 120 px from the left. Undefined when the view stays, and always while
 * something is dragged.
 */
export function followPlayhead(
    playheadPx: number,
    scrollLeft: number,
    viewWidth: number,
    dragging: boolean,
): number | undefined {
    if (dragging) return undefined;
    if (playheadPx >= scrollLeft && playheadPx <= scrollLeft + viewWidth - 40) return undefined;
    return Math.max(0, playheadPx - 120);
}

export const msAt = (x: number, scale: number) => (x / scale) * 1000;
export const xAt = (ms: number, scale: number) => (ms / 1000) * scale;

/** A press on the ruler or an empty part of a lane: the time under it, never before 0 or past the end. */
export function seekTime(x: number, scale: number, endMs: number): number {
    return Math.max(0, Math.min(endMs, Math.round(msAt(x, scale))));
}

export type LaneGroup = "Picture" | "Cuts" | "Sound";
export type LaneKind = "layer" | "captions" | "visual" | "transitions" | "light" | "narration" | "sfx" | "music";

export interface Lane {
    /** "captions", "visual", … or the id of a layer's track. */
    id: string;
    kind: LaneKind;
    group: LaneGroup;
    name: string;
    height: number;
    track?: Track;
}

/** The lanes the "Lanes" menu can hide, with their names there. */
export const HIDEABLE_LANES: { id: string; name: string }[] = [
    { id: "captions", name: "Captions" },
    { id: "transitions", name: "Transitions" },
    { id: "light", name: "Light effects" },
    { id: "sfx", name: "Sound effects" },
];

const HEIGHTS: Partial<Record<LaneKind, number>> = { captions: 32, transitions: 28, light: 28, sfx: 28 };

/** The lanes from top to bottom in their three groups, without the hidden ones. */
export function laneList(project: Pick<Project, "tracks">, hidden: readonly string[]): Lane[] {
    const lane = (id: string, kind: LaneKind, group: LaneGroup, name: string, track?: Track): Lane => {
        const l: Lane = { id, kind, group, name, height: HEIGHTS[kind] ?? 54 };
        if (track) l.track = track;
        return l;
    };
    const overlays = project.tracks.filter((t) => t.kind === "overlay").reverse();
    const audio = project.tracks.filter((t) => t.kind === "audio");
    const all = [
        ...overlays.map((t) => lane(t.id, "layer", "Picture", t.name, t)),
        lane("captions", "captions", "Picture", "Captions"),
        lane("visual", "visual", "Picture", "Visual"),
        lane("transitions", "transitions", "Cuts", "Transitions"),
        lane("light", "light", "Cuts", "Light FX"),
        lane("narration", "narration", "Sound", "Narration"),
        lane("sfx", "sfx", "Sound", "Sound FX"),
        ...audio.map((t) => lane(t.id, "layer", "Sound", t.name, t)),
        lane("music", "music", "Sound", "Music"),
    ];
    return all.filter((l) => !hidden.includes(l.id));
}

export interface LaneRow {
    /** A group's header row, or a lane. */
    header?: LaneGroup;
    lane?: Lane;
    top: number;
    height: number;
}

/** The rows below the ruler with their tops: each group's header, then its lanes. */
export function laneRows(lanes: readonly Lane[]): LaneRow[] {
    const rows: LaneRow[] = [];
    let top = RULER_HEIGHT;
    let group: LaneGroup | undefined;
    for (const lane of lanes) {
        if (lane.group !== group) {
            group = lane.group;
            rows.push({ header: group, top, height: GROUP_HEADER });
            top += GROUP_HEADER;
        }
        rows.push({ lane, top, height: lane.height });
        top += lane.height;
    }
    return rows;
}

/** The lane under a height inside the lane area, if any. */
export function laneAt(rows: readonly LaneRow[], y: number): Lane | undefined {
    return rows.find((r) => r.lane && y >= r.top && y < r.top + r.height)?.lane;
}

const DROP_LANES: Partial<Record<LaneKind, string>> = {
    layer: "layer",
    visual: "scene",
    narration: "narration",
    music: "music",
};

/**
 * The marks a lane's content carries for files dropped from the desktop: what the lane is, the layer's track, and
 * its pixels per second (the content's left edge is time 0). Lanes that take no files carry none.
 */
export function dropLaneMarks(lane: Pick<Lane, "kind" | "track">, scale: number): Record<string, string> {
    const kind = DROP_LANES[lane.kind];
    if (!kind) return {};
    const marks: Record<string, string> = { "data-drop-lane": kind, "data-px-per-second": String(scale) };
    if (lane.kind === "layer" && lane.track) marks["data-track-id"] = lane.track.id;
    return marks;
}
