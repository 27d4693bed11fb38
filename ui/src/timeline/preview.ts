// Motion of the in-app preview, which plays a project without rendering it, as the export moves it: the small zooms of
// a picture (the punch after a cut, the slow push on a held last frame), the caption's size and word motion, the
// entrance and fade of layer clips, and the fades of the sounds. Every function is a pure function of a time in
// milliseconds.

import { smoothstep } from "../draw/math/easing";

const clamp01 = (x: number): number => (x <= 0 ? 0 : x >= 1 ? 1 : x);

/** A punch-in at a cut that settles back: 1 + amount × (1 − t/length)² during the punch, else 1. */
export function punchZoom(t: number, amount: number, length: number): number {
    if (!(amount > 0) || !(t >= 0) || !(t < length)) return 1;
    return 1 + amount * (1 - t / length) ** 2;
}

/** A slow 4 % push over a span of at least two seconds that starts after the video's start, else 1. */
export function slowDrift(t: number, start: number, end: number): number {
    if (!(start > 0) || !(end - start >= 2000)) return 1;
    return 1 + 0.04 * smoothstep(clamp01((t - start) / (end - start)));
}

export interface CaptionMetrics {
    fontSize: number;
    outline: number;
    /** Distance from the top (top position) or the bottom (bottom position). */
    margin: number;
    sideMargin: number;
    align: "flex-start" | "center" | "flex-end";
}

/** The caption's sizes scaled from the frame (1920 high for 9:16, 1080 for 16:9) to the preview's height. */
export function captionMetrics(
    caption: { size: number; outlineSize: number; position: string },
    aspectRatio: string,
    previewHeight: number,
): CaptionMetrics {
    const s = previewHeight / (aspectRatio === "9:16" ? 1920 : 1080);
    const top = caption.position === "top";
    const center = caption.position === "center";
    return {
        fontSize: caption.size * s,
        outline: caption.outlineSize * s,
        margin: top ? 60 * s : center ? 0 : 90 * s,
        sideMargin: 40 * s,
        align: top ? "flex-start" : center ? "center" : "flex-end",
    };
}

/** The spoken word's scale: up to 1.25 and back over its first 150 ms (or its own length when shorter). */
export function wordPop(t: number, length: number): number {
    return 1 + 0.25 * Math.sin(Math.PI * clamp01(t / Math.min(150, Math.max(length, 1))));
}

/** How far the spoken word sits below its place, settling over 150 ms from 3 % of the font size. */
export function wordRise(t: number, size: number): number {
    return (1 - smoothstep(clamp01(t / 150))) * 0.03 * size;
}

/**
 * Opacity (or gain) of an item `length` ms long at t, as the export fades it: none outside the item; a ramp in over
 * its first `fade` ms and out over its last `fadeOut` ms (`fade` unless given), each at most half the item and left
 * out when 10 ms or shorter.
 */
export function fadeEnvelope(t: number, length: number, fade: number, fadeOut = fade): number {
    if (!(t >= 0) || !(t <= length)) return 0;
    const fin = Math.min(fade, length / 2);
    const fout = Math.min(fadeOut, length / 2);
    let g = 1;
    if (fin > 10) g = Math.min(g, t / fin);
    if (fout > 10) g = Math.min(g, (length - t) / fout);
    return g;
}

/** A clip's fade: 5 % of its length in seconds (counted at least half a second), between 0.1 and 1.5 s, in ms. */
export function fadeLength(clipMs: number): number {
    const seconds = Math.min(1.5, Math.max(0.1, 0.05 * Math.max(clipMs / 1000, 0.5)));
    return seconds * 1000;
}

export interface OverlayPlacement {
    opacity: number;
    /** Offsets in pixels: positive x moves right, positive y moves down. */
    dx: number;
    dy: number;
}

/** Opacity and offset of an overlay text `t` ms into its `length`: its entrance, and its fade out at the end. */
export function overlayEntrance(
    animation: string | undefined,
    t: number,
    length: number,
    fadeOut: number,
    opacity: number,
    w: number,
    h: number,
): OverlayPlacement {
    const e = Math.min(400, length / 2);
    const p = clamp01(t / Math.max(e, 50));
    const s = smoothstep(p);
    let alpha = opacity * s;
    const out = Math.min(fadeOut, length / 2);
    if (out > 10) alpha *= clamp01((length - t) / out);
    const rest = 1 - s;
    const bump = Math.sin(Math.PI * p);
    let dx = 0;
    let dy = 0;
    switch (animation) {
        case "fade-up":
            dy = rest * 0.08 * h;
            break;
        case "fade-down":
            dy = -rest * 0.08 * h;
            break;
        case "slide-left":
            dx = rest * 0.14 * w;
            break;
        case "slide-right":
            dx = -rest * 0.14 * w;
            break;
        case "pop":
            dy = -Math.round(0.05 * h) * bump;
            break;
        case "zoom-in":
            dx = Math.round(0.04 * w) * bump;
            break;
    }
    return { opacity: alpha, dx, dy };
}
