// Placing layer clips on the preview: which clips are drawn over the picture at the playhead, and what dragging
// a clip's centre or its corner handle does to its position and size.

import type { Clip, Project } from "../project/document";
import { clockTenths } from "./derivedLanes";

export interface PlacedClip {
    trackId: string;
    clip: Clip;
    /** On screen at the playhead; the others are drawn faint because they are selected. */
    onScreen: boolean;
}

const VISUAL = new Set(["image", "video", "text", "shape"]);

/** Whether the "Position layers" button is offered: some overlay layer has clips. */
export function placingOffered(project: Pick<Project, "tracks">): boolean {
    return project.tracks.some((t) => t.kind === "overlay" && t.clips.length > 0);
}

/** The visual clips of unmuted overlay layers on screen at the playhead, and the selected clip wherever it is. */
export function clipsToPlace(
    project: Pick<Project, "tracks">,
    playheadMs: number,
    selectedClipId: string | undefined,
): PlacedClip[] {
    const out: PlacedClip[] = [];
    for (const track of project.tracks) {
        if (track.kind !== "overlay" || track.muted) continue;
        for (const clip of track.clips) {
            if (!VISUAL.has(clip.kind)) continue;
            const onScreen = playheadMs >= clip.startMs && playheadMs < clip.startMs + clip.durationMs;
            if (onScreen || clip.id === selectedClipId) out.push({ trackId: track.id, clip, onScreen });
        }
    }
    return out;
}

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));

/** A clip's centre dragged to a point of the preview, as fractions of the frame kept within 0..1. */
export function centreAt(px: number, py: number, width: number, height: number): { x: number; y: number } {
    return { x: clamp(px / width, 0, 1), y: clamp(py / height, 0, 1) };
}

/** The corner handle: twice the horizontal distance from the centre over the preview's width, within 0.02..1. */
export function scaleFromCorner(handleX: number, centreX: number, width: number): number {
    return clamp((2 * Math.abs(handleX - centreX)) / width, 0.02, 1);
}

/** The line under the preview while placing: the numbers while dragging, else the clip's label. */
export function placingLine(clip: Clip, onScreen: boolean, dragging: boolean): string {
    const pct = (v: number) => Math.round(v * 100);
    if (dragging) return `x ${pct(clip.x)}% · y ${pct(clip.y)}% · ${pct(clip.scale)}%`;
    return onScreen ? clip.label : `${clip.label} — starts ${clockTenths(clip.startMs)}`;
}

export interface Box {
    left: number;
    top: number;
    width: number;
    height: number;
}

/**
 * The video's frame on screen, where layers are placed: inside the element that shows the picture (its box, with
 * the picture's own size fitted in it as `object-fit: contain` does), the largest rectangle of the video's aspect,
 * centred. Answered relative to `origin` (the placing layer's box).
 */
export function pictureFrame(
    origin: Pick<Box, "left" | "top">,
    element: Box,
    natural: { width: number; height: number } | undefined,
    aspect: number,
): Box {
    const fit = (box: Box, ratio: number): Box => {
        if (!(ratio > 0) || box.width <= 0 || box.height <= 0) return box;
        const width = Math.min(box.width, box.height * ratio);
        const height = width / ratio;
        return { left: box.left + (box.width - width) / 2, top: box.top + (box.height - height) / 2, width, height };
    };
    const shown =
        natural && natural.width > 0 && natural.height > 0 ? fit(element, natural.width / natural.height) : element;
    const frame = fit(shown, aspect);
    return { left: frame.left - origin.left, top: frame.top - origin.top, width: frame.width, height: frame.height };
}
