// The Live preview's sound: one source per narration take, audio-layer clip and the music, and what each frame
// does with a source's audio element — release it when the playhead is far away, hold it paused at the right
// place, or play it at its faded volume, seeking only when it has drifted.

import type { Project } from "../project/document";
import { projectTimeline } from "../project/timing";
import { requestRange } from "../render/assemble";

/** Elements further than this before a source's start, or after its end, are released. */
export const RELEASE_BEFORE_MS = 1500;
export const RELEASE_AFTER_MS = 4000;
/** How far a paused or a playing element may drift before it is seeked. */
export const PAUSED_DRIFT_MS = 50;
export const PLAYING_DRIFT_MS = 120;
/** A clip longer than its file by more than this loops. */
export const LOOP_SLACK_MS = 50;

export interface MixSource {
    id: string;
    path: string;
    /** Span on the timeline. */
    startMs: number;
    lengthMs: number;
    /** Where in the file the span starts. */
    sourceInMs: number;
    volume: number;
    fadeInMs: number;
    fadeOutMs: number;
    /** A looped source wraps its position within the file's length after `sourceInMs`. */
    loop: boolean;
    /** The file's own length, when known. */
    fileMs?: number;
}

export interface ElementState {
    /** Seconds into the file. */
    currentTime: number;
    paused: boolean;
    /** The file's length in seconds, once the element knows it. */
    duration?: number;
}

export type MixAction =
    { kind: "release" } | { kind: "hold"; seekTo?: number } | { kind: "play"; volume: number; seekTo?: number };

/** The fade-in and fade-out multiplier at a point of a span: ramps of the fade lengths, each at most half the span. */
export function fadeAt(atMs: number, lengthMs: number, fadeInMs: number, fadeOutMs: number): number {
    const half = lengthMs / 2;
    const fin = Math.min(fadeInMs, half);
    const fout = Math.min(fadeOutMs, half);
    let g = 1;
    if (fin > 0 && atMs < fin) g = Math.min(g, Math.max(0, atMs / fin));
    if (fout > 0 && atMs > lengthMs - fout) g = Math.min(g, Math.max(0, (lengthMs - atMs) / fout));
    return g;
}

/** The music's fade at each end: 5 % of its length in seconds (at least 0.5 s long), kept within 0.1..1.5 s. */
export function musicFadeMs(lengthMs: number): number {
    const seconds = Math.max(lengthMs / 1000, 0.5);
    return Math.min(Math.max(0.05 * seconds, 0.1), 1.5) * 1000;
}

/** Where in its file a source should be at a point of its span (kept within the span), in milliseconds. */
export function filePositionMs(src: MixSource, atMs: number, fileMs: number | undefined): number {
    const at = Math.max(0, Math.min(src.lengthMs, atMs));
    const room = fileMs !== undefined ? fileMs - src.sourceInMs : 0;
    if (src.loop && room > 0) return src.sourceInMs + (at % room);
    return src.sourceInMs + at;
}

/** What one frame does with a source's element at the playhead. */
export function mixStep(
    src: MixSource,
    playheadMs: number,
    playing: boolean,
    el: ElementState,
    masterVolume: number,
): MixAction {
    const at = playheadMs - src.startMs;
    if (at < -RELEASE_BEFORE_MS || at > src.lengthMs + RELEASE_AFTER_MS) return { kind: "release" };
    const fileMs = src.fileMs ?? (el.duration && Number.isFinite(el.duration) ? el.duration * 1000 : undefined);
    const wanted = filePositionMs(src, at, fileMs);
    const off = Math.abs(el.currentTime * 1000 - wanted);
    const inside = at >= 0 && at < src.lengthMs;
    if (!playing || !inside) return off > PAUSED_DRIFT_MS ? { kind: "hold", seekTo: wanted / 1000 } : { kind: "hold" };
    const volume = src.volume * fadeAt(at, src.lengthMs, src.fadeInMs, src.fadeOutMs) * masterVolume;
    return off > PLAYING_DRIFT_MS ? { kind: "play", volume, seekTo: wanted / 1000 } : { kind: "play", volume };
}

/** The sound sources of the Live preview: narration takes, unmuted audio-layer clips and the music. */
export function mixSources(project: Project): MixSource[] {
    const { leadInMs, window } = requestRange(project);
    const endMs = window.endMs;
    const out: MixSource[] = [];
    for (const item of projectTimeline(project.scenes, leadInMs).items) {
        const take = item.scene.audio;
        if (!take || take.path.trim() === "") continue;
        const volume = typeof item.scene.audioVolume === "number" ? item.scene.audioVolume : 1;
        out.push({
            id: `narration:${item.scene.id}`,
            path: take.path,
            startMs: item.startMs,
            lengthMs: Math.min(item.durationMs, take.durationMs),
            sourceInMs: take.sourceInMs ?? 0,
            volume,
            fadeInMs: 0,
            fadeOutMs: 0,
            loop: false,
        });
    }
    for (const track of project.tracks) {
        if (track.kind !== "audio" || track.muted) continue;
        for (const clip of track.clips) {
            if (!clip.path || clip.path.trim() === "" || !(clip.volume > 0) || clip.startMs >= endMs) continue;
            const lengthMs = Math.min(clip.durationMs, endMs - clip.startMs);
            const fileMs = typeof clip.sourceMs === "number" && clip.sourceMs > 0 ? clip.sourceMs : undefined;
            out.push({
                id: `clip:${clip.id}`,
                path: clip.path,
                startMs: clip.startMs,
                lengthMs,
                sourceInMs: clip.sourceInMs,
                volume: clip.volume,
                fadeInMs: clip.fadeMs,
                fadeOutMs: clip.fadeMs,
                loop: fileMs !== undefined && clip.durationMs > fileMs - clip.sourceInMs + LOOP_SLACK_MS,
                fileMs,
            });
        }
    }
    const music = project.music;
    if (music.enabled && music.path.trim() !== "" && music.volume > 0 && endMs > leadInMs) {
        const lengthMs = endMs - leadInMs;
        const fade = musicFadeMs(lengthMs);
        out.push({
            id: "music",
            path: music.path,
            startMs: leadInMs,
            lengthMs,
            sourceInMs: 0,
            volume: music.volume,
            fadeInMs: fade,
            fadeOutMs: fade,
            loop: true,
        });
    }
    return out;
}

/** The playhead after a step of the play clock: it stops at the end. */
export function advancePlayhead(playheadMs: number, elapsedMs: number, endMs: number): { at: number; ended: boolean } {
    const at = playheadMs + Math.max(0, elapsedMs);
    return at >= endMs ? { at: endMs, ended: true } : { at, ended: false };
}

/** Where playing starts: from the end it starts again at 0. */
export function playFrom(playheadMs: number, endMs: number): number {
    return playheadMs >= endMs ? 0 : playheadMs;
}
