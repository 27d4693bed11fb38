// The live stage: what the timeline shows at a time t, worked out from the project without rendering. The scene and
// shot at t (the opening hook before the lead-in), the shot's camera (its keyed or plain move, scaled as the render
// request scales it, followed as the renderer follows it), the punch-in after a plain cut, the overlapping transition
// drawn over the start of a shot, the caption on screen with its spoken word, and the layer clips on screen with their
// entrances and fades. A pure function of the project and t; the painter draws what it answers.

import type { Project, Scene, Shot } from "../project/document";
import { sceneLength } from "../project/timing";
import { captionsHidden } from "../tables/catalog";
import { isOverlapTransition } from "../tables/transitions";
import { captionGroups, groupAt, wordAt, type BlockedSpan } from "../timeline/captionGroups";
import {
    cutTransition,
    hookLeadInMs,
    hookOn,
    firstShot,
    placedShots,
    sceneTimeline,
} from "../timeline/captionsAndCuts";
import { fadeEnvelope, overlayEntrance, punchZoom } from "../timeline/preview";
import { cameraMove, frameSizeAt, requestRange, timelineLayers } from "./assemble";
import { wholeMs, type GraphicLayer, type KenBurnsSpec, type OverlaySpec } from "./request";
import type { CameraView } from "../draw/live/paintLive";

export type { CameraView };

/** How long the punch-in after a plain cut takes to settle (the renderer's 0.22 s). */
export const PUNCH_MS = 220;
/** The strongest punch the renderer draws. */
const PUNCH_MAX = 0.3;
/** Keys the renderer follows at most. */
const MAX_KEYS = 8;

/** What one shot shows at a time since its start. */
export interface LiveShot {
    sceneIndex: number;
    shotIndex: number;
    scene: Scene;
    shot: Shot;
    /** Time since the shot's start, and the shot's length. */
    atMs: number;
    lengthMs: number;
    /** Time since the scene's start (scene-wide drawings run on it). */
    sceneAtMs: number;
    /** "hook" before the lead-in (with the first shot's clip, which shows until the hook is drawn), "video" for a clip, "picture" for a still, "none" without a visual. */
    layer: "hook" | "picture" | "video" | "none";
    /** The camera over a still picture. */
    camera?: CameraView;
    /** A clip's time into its file (its offset plus the time into the shot, before any wrap) and what it does past
     * its end. */
    video?: { fileMs: number; end: VideoEnd };
}

/** What a clip does past the end of its file: holds its last frame, plays again from the file's start, or is gone. */
export type VideoEnd = "hold" | "loop" | "stop";

/** How far before its end a held clip is shown, so that the element still has a frame to show. */
const HOLD_BACK_MS = 40;

/**
 * Where in a file of `lengthMs` (unknown until the file is read) a clip `wantMs` into it is, as the export plays
 * it: a held clip stays on its last frame, a looped one starts again from the file's start (wherever it was entered),
 * and a stopping one is gone (undefined) once its file has ended.
 */
export function videoFileMs(wantMs: number, lengthMs: number | undefined, end: VideoEnd): number | undefined {
    const want = Math.max(0, wantMs);
    if (lengthMs === undefined || !(lengthMs > 0)) return want;
    if (end === "hold") return Math.max(0, Math.min(want, lengthMs - HOLD_BACK_MS));
    if (want < lengthMs) return want;
    return end === "loop" ? want % lengthMs : undefined;
}

export interface LiveCaption {
    words: string[];
    /** The spoken word, −1 when none is marked. */
    active: number;
    /** Time since the spoken word began, and its length (for the pop and rise). */
    wordAtMs: number;
    wordMs: number;
}

export interface LiveFrame {
    /** The time on the timeline. */
    tMs: number;
    /** The sentence shown when there is nothing to draw. */
    message?: string;
    current?: LiveShot;
    /** The scale of the whole frame: above 1 during the punch after a plain cut. */
    punch: number;
    /** The previous shot drawn over the start of this one, and how far the transition is (0..1). */
    transition?: { kind: string; progress: number; previous: LiveShot };
    caption?: LiveCaption;
    /** The layer clips on screen, in the order the export lays them over the video. */
    overlays: LiveOverlay[];
}

/**
 * A layer clip on screen, as the render request carries it: a picture or a video at a time into its file, faded at
 * both ends; a text entering and fading out; a shape once it appears. `dx` and `dy`: the entrance's offsets, in
 * fractions of the frame's width and height.
 */
export type LiveOverlay =
    | { kind: "media"; layer: OverlaySpec; fileMs: number; alpha: number }
    | { kind: "graphic"; layer: GraphicLayer; alpha: number; dx: number; dy: number };

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/**
 * The camera at a time into a shot, as the renderer follows a move: a plain move runs linearly over the shot (and
 * carries on at its pace past the end); a keyed move goes from key to key on the frame grid, eased with smoothstep,
 * holding before the first and after the last key.
 */
export function cameraAt(move: KenBurnsSpec, atMs: number, lengthMs: number, fps: number): CameraView {
    const lastFrame = Math.max(1, Math.floor((Math.max(lengthMs, 300) / 1000) * fps) - 1);
    const on = (atMs / 1000) * fps;
    if (!move.keys || move.keys.length === 0) {
        const p = on / lastFrame;
        const sz = Math.max(move.startZoom, 1);
        const sx = clamp(move.startX, 0, 1);
        const sy = clamp(move.startY, 0, 1);
        return {
            zoom: sz + (Math.max(move.endZoom, 1) - sz) * p,
            x: sx + (clamp(move.endX, 0, 1) - sx) * p,
            y: sy + (clamp(move.endY, 0, 1) - sy) * p,
        };
    }
    const keys: { frame: number; zoom: number; x: number; y: number }[] = [];
    for (const k of [...move.keys].filter((k) => Number.isFinite(k.ms)).sort((a, b) => a.ms - b.ms)) {
        const frame = clamp(Math.round((k.ms / 1000) * fps), 0, lastFrame);
        const entry = { frame, zoom: clamp(k.zoom, 1, 4), x: clamp(k.x, 0, 1), y: clamp(k.y, 0, 1) };
        if (keys.length > 0 && keys[keys.length - 1]!.frame === frame) keys[keys.length - 1] = entry;
        else if (keys.length < MAX_KEYS) keys.push(entry);
    }
    if (keys.length === 0) return { zoom: 1, x: 0.5, y: 0.5 };
    for (let i = 0; i + 1 < keys.length; i++) {
        const a = keys[i]!;
        const b = keys[i + 1]!;
        if (on >= b.frame) continue;
        const t = clamp((on - a.frame) / (b.frame - a.frame), 0, 1);
        const s = t * t * (3 - 2 * t);
        return { zoom: a.zoom + (b.zoom - a.zoom) * s, x: a.x + (b.x - a.x) * s, y: a.y + (b.y - a.y) * s };
    }
    const last = keys[keys.length - 1]!;
    return { zoom: last.zoom, x: last.x, y: last.y };
}

function layerOf(shot: Shot): LiveShot["layer"] {
    if (!shot.visual?.path) return "none";
    return shot.visual.kind === "video" ? "video" : "picture";
}

function liveShot(
    project: Project,
    placed: { sceneIndex: number; shotIndex: number; scene: Scene; shot: Shot; offsetMs: number; durationMs: number },
    atMs: number,
): LiveShot {
    const { scene, shot } = placed;
    const layer = layerOf(shot);
    const out: LiveShot = {
        sceneIndex: placed.sceneIndex,
        shotIndex: placed.shotIndex,
        scene,
        shot,
        atMs,
        lengthMs: placed.durationMs,
        sceneAtMs: placed.offsetMs + atMs,
        layer,
    };
    if (layer === "picture") {
        const move = cameraMove(
            project,
            scene,
            shot.animation?.kenBurns,
            placed.offsetMs,
            placed.durationMs,
            sceneLength(scene),
        );
        out.camera = move
            ? cameraAt(move, Math.min(atMs, placed.durationMs * 2), placed.durationMs, project.fps || 30)
            : { zoom: 1, x: 0.5, y: 0.5 };
    } else if (layer === "video") {
        // As the render request plays it: held when the app drew it, else looped.
        out.video = clipAt(shot, atMs, shot.visual?.source === "graphic" ? "hold" : "loop");
    }
    return out;
}

/** A shot's clip at a time into the shot, as the render request plays it: from the shot's offset into its file. */
function clipAt(shot: Shot, atMs: number, end: VideoEnd): LiveShot["video"] {
    return { fileMs: wholeMs(Number(shot.sourceInMs ?? 0)) + atMs, end };
}

/** The spans where no caption shows: the opening hook, and shots whose graphics hide the captions. */
function blockedSpans(project: Project, leadInMs: number, shots: ReturnType<typeof placedShots>): BlockedSpan[] {
    const out: BlockedSpan[] = leadInMs > 0 ? [{ startMs: 0, endMs: leadInMs }] : [];
    const over = project.caption.overGraphics || undefined;
    for (const p of shots)
        if (captionsHidden(p.shot, over)) out.push({ startMs: p.startMs, endMs: p.startMs + p.durationMs });
    return out;
}

function captionAt(project: Project, leadInMs: number, shots: ReturnType<typeof placedShots>, t: number) {
    if (!project.caption.enabled) return undefined;
    const timeline = sceneTimeline(project);
    const clips = timeline.items.map((item) => ({
        sceneId: item.scene.id,
        startMs: item.startMs,
        lengthMs: item.durationMs,
    }));
    const words = new Map(project.scenes.map((s) => [s.id, s.words ?? []]));
    const groups = captionGroups(
        clips,
        project.caption.wordsPerCaption,
        (id) => words.get(id),
        blockedSpans(project, leadInMs, shots),
    );
    const group = groupAt(groups, t);
    if (!group) return undefined;
    const highlight = project.caption.highlightCurrentWord !== false;
    const active = highlight ? wordAt(group, t) : -1;
    const word = group.words[active];
    return {
        words: group.words.map((w) => w.word.trim()),
        active,
        wordAtMs: word ? t - word.startMs : 0,
        wordMs: word ? word.endMs - word.startMs : 0,
    };
}

const layersOf = new WeakMap<Project, ReturnType<typeof timelineLayers>>();

/** The layer clips of the whole video's render request, worked out once per project object. */
function videoLayers(project: Project) {
    let layers = layersOf.get(project);
    if (!layers) {
        layers = timelineLayers(project, requestRange(project).window);
        layersOf.set(project, layers);
    }
    return layers;
}

/** A shape shows from 30 % into its entrance, which is at most 400 ms and half its length. */
const shapeAppearsMs = (layer: GraphicLayer) => 0.3 * Math.min(400, Math.max(layer.durationMs, 50) / 2);

/** The layer clips on screen at t, placed and faded as the renderer draws them on a frame of the project's size. */
export function overlaysAt(project: Project, t: number): LiveOverlay[] {
    const { overlays, graphics } = videoLayers(project);
    const out: LiveOverlay[] = [];
    for (const layer of overlays) {
        const at = t - layer.startMs;
        if (!(at >= 0 && at <= layer.durationMs)) continue;
        const alpha = clamp(layer.opacity, 0, 1) * fadeEnvelope(at, layer.durationMs, layer.fadeMs);
        out.push({ kind: "media", layer, fileMs: layer.sourceInMs + at, alpha });
    }
    const { width, height } = frameSizeAt(project.aspectRatio, 1);
    for (const layer of graphics) {
        const at = t - layer.startMs;
        if (!(at >= 0 && at <= layer.durationMs)) continue;
        const opacity = clamp(layer.opacity, 0, 1);
        if (layer.kind === "shape") {
            if (at >= shapeAppearsMs(layer)) out.push({ kind: "graphic", layer, alpha: opacity, dx: 0, dy: 0 });
            continue;
        }
        const length = Math.max(layer.durationMs, 50);
        const e = overlayEntrance(layer.preset, at, length, layer.fadeMs, opacity, width, height);
        out.push({ kind: "graphic", layer, alpha: e.opacity, dx: e.dx / width, dy: e.dy / height });
    }
    return out;
}

/** The frame of the timeline at t. */
export function liveFrameAt(project: Project, t: number): LiveFrame {
    const leadInMs = hookLeadInMs(project);
    const first = project.scenes[0];
    if (t < leadInMs && first && hookOn(firstShot(first))) {
        const shot = firstShot(first)!;
        return {
            tMs: t,
            punch: 1,
            overlays: overlaysAt(project, t),
            current: {
                sceneIndex: 0,
                shotIndex: 0,
                scene: first,
                shot,
                atMs: t,
                lengthMs: leadInMs,
                sceneAtMs: t,
                layer: "hook",
                // Until the hook is drawn, the export opens on the first shot's clip, held on its last frame.
                ...(shot.visual?.kind === "video" && shot.visual.path ? { video: clipAt(shot, t, "hold") } : {}),
            },
        };
    }
    const shots = placedShots(project);
    if (shots.length === 0)
        return { tMs: t, punch: 1, overlays: overlaysAt(project, t), message: "Nothing on the timeline yet" };
    let k = shots.findIndex((p) => t >= p.startMs && t < p.startMs + p.durationMs);
    if (k < 0) k = t < shots[0]!.startMs ? 0 : shots.length - 1;
    const p = shots[k]!;
    const atMs = clamp(t - p.startMs, 0, p.durationMs);
    const current = liveShot(project, p, atMs);
    const frame: LiveFrame = {
        tMs: t,
        punch: 1,
        current,
        caption: captionAt(project, leadInMs, shots, t),
        overlays: overlaysAt(project, t),
    };
    if (current.layer === "none") {
        const many = (p.scene.shots?.length ?? 0) > 1;
        frame.message = many
            ? `Scene ${p.sceneIndex + 1}, shot ${p.shotIndex + 1} has no visual yet`
            : `Scene ${p.sceneIndex + 1} has no visual yet`;
    }
    if (k > 0) {
        const before = shots[k - 1]!;
        const cut = cutTransition(project, p.shot, before.durationMs, p.durationMs);
        if (isOverlapTransition(cut.kind) && cut.transitionMs > 0 && atMs < cut.transitionMs) {
            frame.transition = {
                kind: cut.kind,
                progress: atMs / cut.transitionMs,
                previous: liveShot(project, before, before.durationMs + atMs),
            };
        } else if (!isOverlapTransition(cut.kind)) {
            const amount = Math.min(PUNCH_MAX, clamp(Number(project.cutPunch) || 0, 0, 1) * 0.08);
            frame.punch = punchZoom(atMs, amount, PUNCH_MS);
        }
    }
    return frame;
}
