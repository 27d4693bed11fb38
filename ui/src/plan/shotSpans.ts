// The shots of a video laid out in time with the narration words each one is on, and writing a changed shot back
// into its scene (a scene without shots keeps its one picture's fields on itself).

import { splitWords, type Project, type Scene, type Shot } from "../project/document";
import { anchorsValid } from "../project/anchors";
import { sceneLength, sceneShots, shotLimits, timeShots, wordStarts } from "../project/timing";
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

/** Every timed shot of the given scenes, in order; `startMs` counts from the start of the first of them. */
export function sceneSpans(project: Pick<Project, "sourceMode" | "director">, scene: Scene, sceneIndex: number, startMs: number): ShotSpan[] {
    const L = sceneLength(scene);
    const times = timeShots(scene, project.sourceMode, L, shotLimits(project));
    const words = splitWords(scene.narration);
    const shots = sceneShots(scene, project.sourceMode);
    const anchored = anchorsValid(shots, words.length);
    const starts = anchored ? [] : wordStarts(scene, L);
    const out: ShotSpan[] = [];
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
        out.push({
            sceneIndex,
            shotIndex: k,
            scene,
            shot: t.shot,
            startMs: startMs + t.startMs,
            durationMs: t.durationMs,
            words: words.slice(from, Math.max(from, to)),
            firstWord: from,
        });
    });
    return out;
}

export function videoSpans(project: Pick<Project, "sourceMode" | "director" | "scenes">): ShotSpan[] {
    const out: ShotSpan[] = [];
    let t = 0;
    project.scenes.forEach((scene, i) => {
        out.push(...sceneSpans(project, scene, i, t));
        t += sceneLength(scene);
    });
    return out;
}

/** The scene with shot k replaced by `shot`; a scene without shots takes the picture fields onto itself. */
export function withShot(scene: Scene, k: number, shot: Shot): Scene {
    if (scene.shots && scene.shots.length > 0) {
        const shots = scene.shots.slice();
        shots[k] = shot;
        return { ...scene, shots };
    }
    const next: Scene = { ...scene };
    for (const key of ["photoTreatment", "treatmentClip", "hook", "hookClip"] as const) {
        if (shot[key] === undefined) delete next[key];
        else (next as Record<string, unknown>)[key] = shot[key];
    }
    return next;
}

/** A shot shows a still picture: no card, stock clip or drawn footage, and no visual other than a photo. */
export function isPictureShot(shot: Pick<Shot, "footage" | "visual">): boolean {
    if (shot.footage === "motion-graphic" || shot.footage === "stock-video") return false;
    if (DATA_FOOTAGE.includes(shot.footage)) return false;
    if (shot.visual === undefined) return true;
    return shot.visual.kind === "image" && shot.visual.source !== "graphic";
}
