// The shots of a video laid out in time with the narration words each one is on, and writing a changed shot back
// into its scene (a scene without shots keeps its one picture's fields on itself).

import { splitWords, type Project, type Scene, type Shot } from "./document";
import { anchorsValid } from "./anchors";
import { sceneLength, sceneShots, shotLimits, timeShots, wordStarts } from "./timing";
import { DATA_FOOTAGE } from "../tables/catalog";

export interface ShotSpan {
    sceneIndex: number;
    shotIndex: number;
    scene: Scene;
    shot: Shot;
    /** Start in the video (without an opening hook) and length, in ms. */
    startMs: number;
    durationMs: number;
    /** The narration words said while the shot is on. */
    words: string[];
    /** Index of the shot's first word in its scene's narration. */
    firstWord: number;
}

interface Layout {
    mode: string;
    limits: string;
    words: string[];
    shots: { shotIndex: number; shot: Shot; startMs: number; durationMs: number; from: number; to: number }[];
}

// Timing a scene's shots is the costly part and depends only on the scene and the project's limits: it is kept
// per scene object, and a changed scene is a new object.
const layouts = new WeakMap<Scene, Layout>();

function layoutOf(project: Pick<Project, "sourceMode" | "director">, scene: Scene): Layout {
    const limits = shotLimits(project);
    const key = JSON.stringify(limits);
    const cached = layouts.get(scene);
    if (cached && cached.mode === project.sourceMode && cached.limits === key) return cached;
    const L = sceneLength(scene);
    const times = timeShots(scene, project.sourceMode, L, limits);
    const words = splitWords(scene.narration);
    const shots = sceneShots(scene, project.sourceMode);
    const anchored = anchorsValid(shots, words.length);
    const starts = anchored ? [] : wordStarts(scene, L);
    const layout: Layout = { mode: project.sourceMode, limits: key, words, shots: [] };
    times.forEach((t, k) => {
        if (!t.timed) return;
        let from: number;
        let to: number;
        if (anchored) {
            from = shots[k]!.fromWord!;
            to = k + 1 < shots.length ? shots[k + 1]!.fromWord! : words.length;
        } else {
            const end = t.startMs + t.durationMs;
            const last = k === times.length - 1 || !times[k + 1]!.timed;
            from = starts.findIndex((s) => s >= t.startMs);
            if (from < 0) from = words.length;
            to = last ? words.length : starts.findIndex((s) => s >= end);
            if (to < 0) to = words.length;
        }
        layout.shots.push({
            shotIndex: k,
            shot: t.shot,
            startMs: t.startMs,
            durationMs: t.durationMs,
            from,
            to: Math.max(from, to),
        });
    });
    layouts.set(scene, layout);
    return layout;
}

/** Every timed shot of a scene; `startMs` is the scene's start in the video. */
export function sceneSpans(
    project: Pick<Project, "sourceMode" | "director">,
    scene: Scene,
    sceneIndex: number,
    startMs: number,
): ShotSpan[] {
    const layout = layoutOf(project, scene);
    const current = scene.shots && scene.shots.length > 0 ? scene.shots : undefined;
    return layout.shots.map((l) => ({
        sceneIndex,
        shotIndex: l.shotIndex,
        scene,
        shot: current?.[l.shotIndex] ?? (l.shotIndex === 0 ? sceneShots(scene, project.sourceMode)[0]! : l.shot),
        startMs: startMs + l.startMs,
        durationMs: l.durationMs,
        words: layout.words.slice(l.from, l.to),
        firstWord: l.from,
    }));
}

export function videoSpans(project: Pick<Project, "sourceMode" | "director" | "scenes">): ShotSpan[] {
    const out: ShotSpan[] = [];
    let t = 0;
    project.scenes.forEach((scene, i) => {
        for (const span of sceneSpans(project, scene, i, t)) out.push(span);
        t += sceneLength(scene);
    });
    return out;
}

const TIMING_FIELDS = ["footage", "fromWord", "weight", "cutShift", "chart", "map", "timeline", "figures"] as const;

/** The scene with shot k replaced by `shot`; a scene without shots takes the picture fields onto itself. */
export function withShot(scene: Scene, k: number, shot: Shot): Scene {
    if (scene.shots && scene.shots.length > 0) {
        const shots = scene.shots.slice();
        const old = shots[k];
        shots[k] = shot;
        const next = { ...scene, shots };
        // a shot that keeps its timing fields keeps the scene's timing
        const layout = layouts.get(scene);
        if (layout && old && TIMING_FIELDS.every((f) => old[f] === shot[f])) layouts.set(next, layout);
        return next;
    }
    const next: Scene = { ...scene };
    for (const key of ["photoTreatment", "treatmentClip", "hook", "hookClip", "atmos", "atmosBy"] as const) {
        if (shot[key] === undefined) delete next[key];
        else (next as Record<string, unknown>)[key] = shot[key];
    }
    const layout = layouts.get(scene);
    if (layout) layouts.set(next, layout);
    return next;
}

/** A shot shows a still picture: no card, stock clip or drawn footage, and no visual other than a photo. */
export function isPictureShot(shot: Pick<Shot, "footage" | "visual">): boolean {
    if (shot.footage === "motion-graphic" || shot.footage === "stock-video") return false;
    if (DATA_FOOTAGE.includes(shot.footage)) return false;
    if (shot.visual === undefined) return true;
    return shot.visual.kind === "image" && shot.visual.source !== "graphic";
}

/**
 * The file a still view of a shot shows (a card on the Visuals stage, a block of the Timeline): its visual, or, for a
 * text card, the card's drawn clip; none while it has neither.
 */
export function shownFile(
    shot: Pick<Shot, "footage" | "visual" | "cardClip">,
): { path: string; kind: "image" | "video" } | undefined {
    if (shot.visual?.path) return { path: shot.visual.path, kind: shot.visual.kind === "video" ? "video" : "image" };
    if (shot.footage === "motion-graphic" && shot.cardClip?.path) return { path: shot.cardClip.path, kind: "video" };
    return undefined;
}
