// What the timeline, the render request and the sound effects all read the same way: the opening hook's lead-in,
// every timed shot of the video, the caption cues grouped from the spoken words, and the list of cuts with the
// transition each one plays. Pure: computed from the project document on every change, never stored.

import type { Project, Scene, Shot, WordTiming } from "../project/document";
import { projectTimeline, shotLimits, timeShots, type ProjectTimeline } from "../project/timing";
import { cutTransitionMs } from "../tables/transitions";

export const HOOK_LEAD_IN_MS = 4000;

const blank = (v: unknown) => typeof v !== "string" || v.trim() === "";

/** The shot that opens a scene: its first shot, or the scene itself when it has none. */
export function firstShot(scene: Scene | undefined): Shot | undefined {
    if (!scene) return undefined;
    return scene.shots && scene.shots.length > 0 ? scene.shots[0] : (scene as unknown as Shot);
}

/** Whether a shot carries an opening hook that plays: not switched off and with a punch line. */
export function hookOn(shot: Shot | undefined): boolean {
    const hook = shot?.hook;
    return hook !== undefined && hook.off !== true && !blank(hook.punch);
}

/** The time before scene 1 that the opening hook takes: 4000 ms when the first shot opens with one, else 0. */
export function hookLeadInMs(project: Pick<Project, "scenes">): number {
    return project.scenes.length > 0 && hookOn(firstShot(project.scenes[0])) ? HOOK_LEAD_IN_MS : 0;
}

/** The scenes placed one after another after the hook's lead-in. */
export function sceneTimeline(project: Pick<Project, "scenes">): ProjectTimeline {
    return projectTimeline(project.scenes, hookLeadInMs(project));
}

/** Whether a scene is drawn as one whiteboard board, which the video shows as one shot. */
export function isBoard(scene: Scene): boolean {
    return scene.board?.on === true;
}

/** Positions of the words that start inside [fromMs, fromMs + lengthMs) of their scene. */
export function wordsStartingIn(words: readonly WordTiming[], fromMs: number, lengthMs: number): number[] {
    const out: number[] = [];
    for (let i = 0; i < words.length; i++) {
        const s = words[i]!.startMs;
        if (s >= fromMs && s < fromMs + lengthMs) out.push(i);
    }
    return out;
}

/** One shot as the video shows it: a board scene is one shot lasting the whole scene. */
export interface PlacedShot {
    sceneIndex: number;
    scene: Scene;
    shot: Shot;
    shotIndex: number;
    /** Start inside the scene and on the whole video's timeline. */
    offsetMs: number;
    startMs: number;
    durationMs: number;
}

/** Every timed shot of the video in order, on the timeline that starts after the hook's lead-in. */
export function placedShots(project: Project, timeline: ProjectTimeline = sceneTimeline(project)): PlacedShot[] {
    const out: PlacedShot[] = [];
    const limits = shotLimits(project);
    timeline.items.forEach((item, sceneIndex) => {
        const { scene, startMs, durationMs } = item;
        if (isBoard(scene)) {
            const shot = firstShot(scene)!;
            out.push({ sceneIndex, scene, shot, shotIndex: 0, offsetMs: 0, startMs, durationMs });
            return;
        }
        timeShots(scene, project.sourceMode, durationMs, limits).forEach((t, shotIndex) => {
            if (!t.timed) return;
            out.push({
                sceneIndex,
                scene,
                shot: t.shot,
                shotIndex,
                offsetMs: t.startMs,
                startMs: startMs + t.startMs,
                durationMs: t.durationMs,
            });
        });
    });
    return out;
}

export interface CaptionCue {
    /** The scene id, ":" and the position of the cue's first word in the scene's word timings. */
    key: string;
    sceneIndex: number;
    sceneId: string;
    wordIndices: number[];
    text: string;
    startMs: number;
    endMs: number;
}

/** Whether a word ends a sentence: its last character that is not white space is . ! or ?. */
function endsSentence(word: string): boolean {
    let i = word.length - 1;
    while (i >= 0 && word.charCodeAt(i) <= 32) i--;
    const c = word.charCodeAt(i);
    return c === 46 || c === 33 || c === 63;
}

/**
 * The captions as they show on screen: the spoken words of each shot grouped in order. A group closes when it
 * holds the words-per-caption count, or (with a count of 0) after a word that ends a sentence, and always at the
 * end of the shot.
 */
export function captionCues(project: Project, shots: readonly PlacedShot[] = placedShots(project)): CaptionCue[] {
    const perCaption = Math.max(0, Math.floor(Number(project.caption?.wordsPerCaption) || 0));
    const out: CaptionCue[] = [];
    for (const placed of shots) {
        const words = placed.scene.words;
        if (!words || words.length === 0) continue;
        const sceneStart = placed.startMs - placed.offsetMs;
        const from = placed.offsetMs;
        const shotEnd = from + placed.durationMs;
        let group: number[] = [];
        let text = "";
        const close = () => {
            const first = words[group[0]!]!;
            const last = words[group[group.length - 1]!]!;
            out.push({
                key: `${placed.scene.id}:${group[0]}`,
                sceneIndex: placed.sceneIndex,
                sceneId: placed.scene.id,
                wordIndices: group,
                text,
                startMs: sceneStart + first.startMs,
                endMs: sceneStart + Math.min(last.endMs, shotEnd),
            });
            group = [];
            text = "";
        };
        for (let i = 0; i < words.length; i++) {
            const w = words[i]!;
            if (!(w.startMs >= from && w.startMs < shotEnd)) continue;
            const said = typeof w.word === "string" ? w.word.trim() : "";
            if (said === "") continue;
            group.push(i);
            text = text === "" ? said : `${text} ${said}`;
            if (perCaption > 0 ? group.length >= perCaption : endsSentence(said)) close();
        }
        if (group.length > 0) close();
    }
    return out;
}

export interface Cut {
    /** The id of the shot after the cut. */
    key: string;
    shot: Shot;
    sceneIndex: number;
    shotIndex: number;
    cutMs: number;
    /** The first shot of its scene. */
    sceneChange: boolean;
    kind: string;
    transitionMs: number;
    /** The shot names no transition of its own. */
    auto: boolean;
}

/** The transition a cut plays on the timeline, and its length, from the shots before and after it. */
export function cutTransition(
    project: Pick<Project, "director">,
    shot: Pick<Shot, "transition">,
    previousMs: number,
    nextMs: number,
): { kind: string; transitionMs: number } {
    const on = project.director?.transitionsEnabled !== false;
    const kind = on ? (blank(shot.transition) ? "fade" : shot.transition!) : "none";
    const ms = kind === "none" ? 0 : cutTransitionMs(kind, previousMs, nextMs);
    return ms > 0 ? { kind, transitionMs: ms } : { kind: "none", transitionMs: 0 };
}

/** Every shot start of the video but the very first, with the transition played there. */
export function cutList(project: Project, shots: readonly PlacedShot[] = placedShots(project)): Cut[] {
    const out: Cut[] = [];
    for (let i = 1; i < shots.length; i++) {
        const p = shots[i]!;
        const { kind, transitionMs } = cutTransition(project, p.shot, shots[i - 1]!.durationMs, p.durationMs);
        out.push({
            key: p.shot.id,
            shot: p.shot,
            sceneIndex: p.sceneIndex,
            shotIndex: p.shotIndex,
            cutMs: p.startMs,
            sceneChange: p.shotIndex === 0,
            kind,
            transitionMs,
            auto: blank(p.shot.transition),
        });
    }
    return out;
}
