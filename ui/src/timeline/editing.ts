// The rules of editing on the timeline by pointer and by button: moving and trimming scenes, moving and trimming
// layer clips (placed through the layer rules so that clips of one layer never overlap), choosing the layer under
// the pointer, and moving a cut by one spoken word.

import type { Clip, Scene, Track } from "../project/document";
import { LIMITS } from "../project/limits";
import type { ProjectTimeline } from "../project/timing";
import { MIN_CLIP_MS, nearestFreeStart } from "./trackPlacement";

export const MIN_SCENE_MS = 300;

/** The scene under a time: the one whose stretch holds it, the first before the timeline, the last after it. */
export function sceneAtTime(timeline: ProjectTimeline, ms: number): number {
    const items = timeline.items;
    if (items.length === 0) return -1;
    for (let i = 0; i < items.length; i++) if (ms < items[i]!.endMs) return i;
    return items.length - 1;
}

/**
 * The length a scene is held for when `wishedMs` is asked: never under 300 ms nor under its narration, never over a
 * day (the longest a scene is read at). A wish that is no number gives the shortest.
 */
export function heldSceneMs(scene: Pick<Scene, "audio">, wishedMs: number): number {
    const narration = scene.audio && Number.isFinite(scene.audio.durationMs) ? scene.audio.durationMs : 0;
    const wish = Number.isNaN(wishedMs) ? 0 : wishedMs;
    return Math.round(Math.min(LIMITS.mediaMs, Math.max(MIN_SCENE_MS, narration, wish)));
}

/** The length a scene's trim handle shows. */
export function trimmedSceneMs(scene: Pick<Scene, "audio">, startMs: number, movementMs: number): number {
    return heldSceneMs(scene, startMs + movementMs);
}

/** The length typed in seconds into a scene's length box; undefined when the box holds no number. */
export function typedSceneMs(scene: Pick<Scene, "audio">, typed: string): number | undefined {
    const seconds = Number(typed);
    return Number.isFinite(seconds) ? heldSceneMs(scene, seconds * 1000) : undefined;
}

/** The layer a dragged clip goes to: the unlocked layer of its kind under the pointer, else the one it is on. */
export function dropTrack(tracks: readonly Track[], underPointer: string | undefined, current: Track): Track {
    const t = tracks.find((x) => x.id === underPointer);
    return t && !t.locked && t.kind === current.kind ? t : current;
}

/**
 * The start of a clip being moved: where the pointer holds it, snapped into the nearest free gap of the layer. It
 * stays where it is when that gap starts after a day (the latest a clip is read to start) or the pointer gave no
 * number.
 */
export function movedClipStart(target: Track, clip: Clip, pointerMs: number, grabOffsetMs: number): number {
    const wished = Math.min(LIMITS.mediaMs, Math.max(0, pointerMs - grabOffsetMs));
    if (Number.isNaN(wished)) return clip.startMs;
    const others = target.clips.filter((c) => c.id !== clip.id);
    const start = nearestFreeStart(others, clip.durationMs, wished);
    return start <= LIMITS.mediaMs ? start : clip.startMs;
}

/** A clip's right edge dragged: the new length, never under 200 ms nor over a day (the longest a clip is read). */
export function trimRight(clip: Pick<Clip, "durationMs">, movementMs: number): Pick<Clip, "durationMs"> {
    return { durationMs: Math.round(Math.min(LIMITS.mediaMs, Math.max(MIN_CLIP_MS, clip.durationMs + movementMs))) };
}

/**
 * A clip's left edge dragged: start and the point in the file move together and the length changes by the same
 * amount; it stops at the file's start, 200 ms before the clip's end and at a day's length.
 */
export function trimLeft(
    clip: Pick<Clip, "startMs" | "durationMs" | "sourceInMs">,
    movementMs: number,
): Pick<Clip, "startMs" | "durationMs" | "sourceInMs"> {
    const sourceIn = Math.max(0, clip.sourceInMs || 0);
    const d = Math.max(
        -sourceIn,
        clip.durationMs - LIMITS.mediaMs,
        Math.min(clip.durationMs - MIN_CLIP_MS, movementMs),
    );
    return {
        startMs: Math.round(clip.startMs + d),
        durationMs: Math.round(clip.durationMs - d),
        sourceInMs: Math.max(0, Math.round(sourceIn + d)),
    };
}

/**
 * The word a cut moves to with "Word earlier" (-1) or "Word later" (+1): it must stay after the previous shot's
 * first word and before the next shot's (or the scene's end). Undefined when the move is not possible.
 */
export function movedCutWord(
    firstWords: readonly number[],
    shotIndex: number,
    step: -1 | 1,
    wordCount: number,
): number | undefined {
    if (shotIndex <= 0 || shotIndex >= firstWords.length) return undefined;
    const to = firstWords[shotIndex]! + step;
    const previous = firstWords[shotIndex - 1]!;
    const next = shotIndex + 1 < firstWords.length ? firstWords[shotIndex + 1]! : wordCount;
    return to > previous && to < next ? to : undefined;
}

/** The first word of every shot of a scene: its anchor, else the first word spoken inside it. */
export function shotFirstWords(
    shots: readonly { fromWord?: number; offsetMs: number }[],
    starts: readonly number[],
): number[] {
    return shots.map((s, i) => {
        if (i === 0) return 0;
        if (typeof s.fromWord === "number" && Number.isInteger(s.fromWord)) return s.fromWord;
        const at = starts.findIndex((t) => t >= s.offsetMs);
        return at < 0 ? starts.length : at;
    });
}

/** The neighbour of a selected item in a list (a cut or a caption) for the arrow keys. */
export function neighbourKey<T extends { key: string }>(list: readonly T[], key: string, step: -1 | 1): T | undefined {
    const i = list.findIndex((x) => x.key === key);
    if (i < 0) return undefined;
    return list[i + step];
}
