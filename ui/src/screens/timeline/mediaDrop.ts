// Files added to the timeline: from "Add media to this layer" or dropped from the desktop. The window reports a
// desktop drag as events with the page position and, on the drop, the local paths; the lane under the point says
// what the files become. Each file is imported into the project and placed after the previous one.

import type { Clip, Project, Track, VisualAsset } from "../../project/document";
import { newClip } from "../../project/document";
import { LIMITS } from "../../project/limits";
import { projectTimeline } from "../../project/timing";
import { requestRange } from "../../render/assemble";
import { MIN_CLIP_MS } from "../../timeline/trackPlacement";
import { systemClock } from "../../store/clock";

/** The window's events of a drag of desktop files over the page. */
export const DRAG_OVER = "window://drag-over";
export const DRAG_DROP = "window://drag-drop";
export const DRAG_LEAVE = "window://drag-leave";

export interface DropPoint {
    x: number;
    y: number;
}
export interface DragOverPayload {
    position: DropPoint;
}
export interface DragDropPayload {
    paths: string[];
    position: DropPoint;
}

export type LaneKind = "layer" | "music" | "scene" | "narration";

/** The lane under a drop and the timeline time at the point. */
export interface DropTarget {
    lane: LaneKind;
    trackId?: string;
    atMs: number;
}

export const PICTURE_LENGTH_MS = 3000;
/** How long the page waits for a file's length from its metadata. */
export const LENGTH_WAIT_MS = 8000;

export type MediaKind = "image" | "video" | "audio";

const EXTENSIONS: Record<MediaKind, string[]> = {
    image: ["png", "jpg", "jpeg", "webp", "bmp", "gif"],
    video: ["mp4", "mov", "mkv", "webm", "avi", "m4v"],
    audio: ["mp3", "wav", "m4a", "aac", "ogg", "oga", "flac", "opus"],
};

/** The open dialog's filter for files a layer of this kind takes. */
export function layerFileFilter(kind: Track["kind"]): { name: string; extensions: string[] } {
    return kind === "audio"
        ? { name: "Audio", extensions: EXTENSIONS.audio }
        : { name: "Pictures and videos", extensions: [...EXTENSIONS.image, ...EXTENSIONS.video] };
}

export function fileName(path: string): string {
    return path.split(/[\\/]/).pop() ?? path;
}

/** The kind of a file by its extension; undefined for anything else. */
export function mediaKindOf(path: string): MediaKind | undefined {
    const name = fileName(path);
    const dot = name.lastIndexOf(".");
    if (dot <= 0) return undefined;
    const ext = name.slice(dot + 1).toLowerCase();
    return (Object.keys(EXTENSIONS) as MediaKind[]).find((k) => EXTENSIONS[k].includes(ext));
}

export const MUSIC_TAKES_AUDIO = "The music layer takes an audio file.";
export const SCENE_TAKES_PICTURES = "Drop a picture or a video on a scene to replace its visual.";
export const NARRATION_REFUSES = "Narration comes from the Voice step. Drop your own audio on an audio layer instead.";
export const OUTSIDE_WINDOW_MEDIA = "Adding media runs only in the Lumarro desktop app.";

/** Why a file cannot go on a layer of this kind; nothing when it can. */
export function layerRefusal(track: Pick<Track, "kind">, kind: string, label: string): string | undefined {
    if (track.kind === "audio" && kind !== "audio") return `“${label}” is not an audio file.`;
    if (track.kind === "overlay" && kind === "audio") return `“${label}” is audio — drop it on an audio layer.`;
    return undefined;
}

/** The first start at or after `fromMs` where a clip of `length` fits between the layer's clips. */
export function firstFreeStart(clips: readonly Pick<Clip, "startMs" | "durationMs">[], length: number, fromMs: number) {
    const need = Math.max(length, MIN_CLIP_MS);
    let at = Math.max(0, Math.round(fromMs));
    for (const c of [...clips].sort((a, b) => a.startMs - b.startMs)) {
        const end = c.startMs + c.durationMs;
        if (end <= at) continue;
        if (c.startMs - at >= need) break;
        at = Math.max(at, end);
    }
    return at;
}

/** The scene under a timeline time (the first scene over the hook, the last past the end). */
export function sceneIndexAt(project: Project, atMs: number): number {
    const items = projectTimeline(project.scenes, requestRange(project).leadInMs).items;
    const i = items.findIndex((s) => atMs < s.endMs);
    return i >= 0 ? i : items.length - 1;
}

export interface ImportedMedia {
    path: string;
    label: string;
    kind: string;
}

export interface MediaDropDeps {
    inWindow: () => boolean;
    project: () => Project | null;
    importMedia: (projectId: string, srcPath: string) => Promise<ImportedMedia>;
    importVisual: (projectId: string, sceneId: string, srcPath: string) => Promise<VisualAsset>;
    /** The file's own length from its metadata; undefined when unknown. */
    mediaLength: (path: string, kind: MediaKind) => Promise<number | undefined>;
    allowMusic: (path: string) => Promise<unknown>;
    addClip: (trackId: string, clip: Clip) => void;
    setMusic: (music: Project["music"]) => void;
    setVisual: (sceneId: string, shotId: string | undefined, visual: VisualAsset) => void;
    /** Shows a refusal or a failure in the bar above the preview. */
    notify: (message: string) => void;
}

function failure(err: unknown): string {
    return err instanceof Error ? err.message : String(err);
}

/** Imports the files onto a layer one after another from `atMs`; a refused or failed file is skipped. */
export async function addFilesToLayer(deps: MediaDropDeps, trackId: string, paths: readonly string[], atMs: number) {
    if (!deps.inWindow()) return deps.notify(OUTSIDE_WINDOW_MEDIA);
    let at = atMs;
    for (const src of paths) {
        const project = deps.project();
        const track = project?.tracks.find((t) => t.id === trackId);
        if (!project || !track || track.locked) return;
        const guess = mediaKindOf(src);
        const early = guess ? layerRefusal(track, guess, fileName(src)) : undefined;
        if (early) {
            deps.notify(early);
            continue;
        }
        let media: ImportedMedia;
        try {
            media = await deps.importMedia(project.id, src);
        } catch (err) {
            deps.notify(failure(err));
            continue;
        }
        const refusal = layerRefusal(track, media.kind, media.label);
        if (refusal) {
            deps.notify(refusal);
            continue;
        }
        const kind = media.kind as MediaKind;
        const told = kind === "image" ? undefined : await deps.mediaLength(media.path, kind);
        // A file longer than a day is placed for its first day, the longest a clip is read at.
        const own = told === undefined ? undefined : Math.min(told, LIMITS.mediaMs);
        const length = kind === "image" ? PICTURE_LENGTH_MS : (own ?? PICTURE_LENGTH_MS);
        const latest = deps.project()?.tracks.find((t) => t.id === trackId);
        const startMs = firstFreeStart(latest?.clips ?? [], length, at);
        const clip = newClip({ kind, path: media.path, startMs, durationMs: length, sourceMs: own }, systemClock);
        clip.label = media.label || clip.label;
        deps.addClip(trackId, clip);
        at = startMs + clip.durationMs;
    }
}

/** What a drop of desktop files on a lane does. */
export async function dropFiles(deps: MediaDropDeps, target: DropTarget, paths: readonly string[]): Promise<void> {
    const project = deps.project();
    if (!project || paths.length === 0) return;
    switch (target.lane) {
        case "narration":
            return deps.notify(NARRATION_REFUSES);
        case "music": {
            const song = paths.find((p) => mediaKindOf(p) === "audio");
            if (!song) return deps.notify(MUSIC_TAKES_AUDIO);
            await deps.allowMusic(song).catch(() => undefined);
            return deps.setMusic({
                ...project.music,
                enabled: true,
                path: song,
                name: fileName(song) || "Custom track",
            });
        }
        case "scene": {
            const picture = paths.find((p) => {
                const k = mediaKindOf(p);
                return k === "image" || k === "video";
            });
            if (!picture) return deps.notify(SCENE_TAKES_PICTURES);
            if (!deps.inWindow()) return deps.notify(OUTSIDE_WINDOW_MEDIA);
            const scene = project.scenes[sceneIndexAt(project, target.atMs)];
            if (!scene) return;
            try {
                const visual = await deps.importVisual(project.id, scene.id, picture);
                deps.setVisual(scene.id, scene.shots?.[0]?.id, visual);
            } catch (err) {
                deps.notify(failure(err));
            }
            return;
        }
        case "layer":
            if (!target.trackId) return;
            return addFilesToLayer(deps, target.trackId, paths, target.atMs);
    }
}

/**
 * The lane under a page point: the nearest element marked `data-drop-lane` (with `data-track-id` on layer lanes)
 * whose left edge is the timeline's time 0 at `data-px-per-second`.
 */
export function dropTargetAt(doc: Pick<Document, "elementFromPoint">, point: DropPoint): DropTarget | undefined {
    const el = doc.elementFromPoint(point.x, point.y)?.closest<HTMLElement>("[data-drop-lane]");
    if (!el) return undefined;
    const lane = el.dataset.dropLane as LaneKind;
    if (!["layer", "music", "scene", "narration"].includes(lane)) return undefined;
    const pxPerSecond = Number(el.dataset.pxPerSecond);
    const left = el.getBoundingClientRect().left;
    const atMs = pxPerSecond > 0 ? Math.max(0, ((point.x - left) / pxPerSecond) * 1000) : 0;
    return { lane, trackId: el.dataset.trackId, atMs: Math.round(atMs) };
}
