// The open project's script, scenes and shots: cutting the script into scenes, taking a recording's scenes,
// editing scenes and shots, their order, and their camera moves. Every edit replaces the project with a changed
// copy, and does nothing when no project is open.

import {
    newScene,
    titleFromScript,
    type CameraMove,
    type Project,
    type Scene,
    type Shot,
} from "../../project/document";
import { reanchorShots } from "../../project/anchors";
import { randomCameraMove } from "../../tables/camera";
import type { GeneratedScene } from "../appStore";
import { merge, renumber, type SliceContext } from "./context";
import { pendingFlag } from "./navigation";

export interface ScenesSlice {
    generateScenes(): Promise<void>;
    setVoiceoverScenes(scenes: Scene[], recording: NonNullable<Project["voiceover"]>): void;
    rechunk(mode: "auto" | "manual", target: number): Promise<void>;
    patchProject(fields: Partial<Project>): void;
    /** Sets fields the screens settle by themselves (see `SliceContext.settle`): written only with the next edit. */
    settleProject(fields: Partial<Project>): void;
    setScenes(scenes: Scene[]): void;
    setScenesFromGenerated(scenes: GeneratedScene[], title: string): void;
    updateScene(id: string, fields: Partial<Scene>): void;
    updateShot(sceneId: string, shotId: string, fields: Partial<Shot>): void;
    updateShots(list: { sceneId: string; shotId: string; patch: Partial<Shot> }[]): void;
    addScene(afterId?: string): void;
    removeScene(id: string): void;
    moveScene(id: string, step: number): void;
    reorderScene(id: string, position: number): void;
    randomizeMotion(sceneId: string): void;
    randomizeAllMotion(): void;
    applyMotionToAll(move: CameraMove): void;
    setSceneMotion(sceneId: string, move: CameraMove): void;
}

export const RECHUNK_REFUSED =
    "This project's scenes are cut from your recording — change the cut on the Script stage so the audio is re-cut with it.";

/** The fields of a shot that a scene without shots keeps as its own picture fields. */
const PICTURE_FIELDS = new Set([
    "visual",
    "cardClip",
    "transition",
    "transitionBy",
    "cutWhy",
    "characterIds",
    "sfx",
    "sfxSound",
    "lightFx",
    "hook",
    "hookClip",
    "photoTreatment",
    "treatmentClip",
    "wb",
    "marks",
    "marksBy",
    "atmos",
    "atmosBy",
]);

function userMove(move: CameraMove): CameraMove {
    const { aim: _aim, keyframes: _keyframes, ...rest } = move;
    return { ...rest, by: "user" };
}

/** A scene with a new random move; each shot after the first gets its own. */
function randomizeScene(s: Scene, random: () => number, exclude: CameraMove | undefined): Scene {
    const move = randomCameraMove(random, exclude);
    const next: Scene = { ...s, animation: { kenBurns: move } };
    if (s.shots && s.shots.length > 0) {
        next.shots = s.shots.map((sh, i) =>
            i === 0
                ? { ...sh, animation: { kenBurns: { ...move } } }
                : { ...sh, animation: { kenBurns: randomCameraMove(random, sh.animation?.kenBurns) } },
        );
    }
    return next;
}

/** A scene and all its shots with the user's move. */
function withMove(s: Scene, move: CameraMove): Scene {
    const kb = userMove(move);
    const next: Scene = { ...s, animation: { kenBurns: { ...kb } } };
    if (s.shots) next.shots = s.shots.map((sh) => ({ ...sh, animation: { kenBurns: { ...kb } } }));
    return next;
}

export function createScenesSlice({ set, get, deps, clock, edit, settle }: SliceContext): ScenesSlice {
    const editScenes = (fn: (scenes: Scene[]) => Scene[]) =>
        edit((p) => {
            const scenes = fn(p.scenes);
            return scenes === p.scenes ? p : { ...p, scenes: renumber(scenes) };
        });

    const newScenes = (gen: GeneratedScene[]) => gen.map((g, i) => newScene(g.narration, g.visualPrompt, i, clock));

    return {
        generateScenes: async () => {
            const p = get().project;
            if (!p || !deps.splitScript) return;
            const gen = await deps.splitScript(p.script, p.chunkMode, p.targetScenes);
            if (gen.length === 0) return;
            const cur = get().project;
            if (!cur || cur.id !== p.id) return;
            const next: Project = { ...cur, scenes: newScenes(gen) };
            if (!next.title.trim()) next.title = titleFromScript(next.script);
            set({ project: next, view: "project", stage: "scenes", ...pendingFlag(next) });
        },

        setVoiceoverScenes: (scenes, recording) => {
            const p = get().project;
            if (!p || scenes.length === 0) return;
            const next: Project = {
                ...p,
                script: recording.transcript,
                scriptSource: "voiceover",
                voiceover: recording,
                scenes: renumber(scenes),
            };
            if (!next.title.trim()) next.title = titleFromScript(recording.transcript);
            set({ project: next, view: "project", stage: "scenes", ...pendingFlag(next) });
        },

        rechunk: async (mode, target) => {
            const p = get().project;
            if (!p) return;
            if (p.scriptSource === "voiceover") throw new Error(RECHUNK_REFUSED);
            const gen = deps.splitScript ? await deps.splitScript(p.script, mode, target) : [];
            edit((cur) =>
                cur.id !== p.id
                    ? undefined
                    : {
                          ...cur,
                          chunkMode: mode,
                          targetScenes: target,
                          scenes: gen.map((g, i) => newScene(g.narration, g.narration, i, clock)),
                      },
            );
        },

        patchProject: (fields) => edit((p) => merge(p, fields)),
        settleProject: (fields) => settle((p) => merge(p, fields)),

        setScenes: (scenes) =>
            edit((p) => ({
                ...p,
                scenes: renumber(
                    scenes.map((s) =>
                        s.animation?.kenBurns ? s : { ...s, animation: { kenBurns: randomCameraMove(clock.random) } },
                    ),
                ),
            })),

        setScenesFromGenerated: (gen, title) =>
            edit((p) => ({ ...p, scenes: newScenes(gen), ...(title.trim() ? { title } : {}) })),

        updateScene: (id, fields) =>
            editScenes((scenes) =>
                scenes.map((s) => {
                    if (s.id !== id) return s;
                    const next = merge(s, fields);
                    if (
                        fields.narration !== undefined &&
                        fields.narration !== s.narration &&
                        fields.shots === undefined &&
                        s.shots &&
                        s.shots.length > 0
                    ) {
                        next.shots = reanchorShots(s.shots, s.narration, fields.narration);
                    }
                    return next;
                }),
            ),

        updateShot: (sceneId, shotId, fields) => get().updateShots([{ sceneId, shotId, patch: fields }]),

        updateShots: (list) =>
            editScenes((scenes) =>
                scenes.map((s) => {
                    const mine = list.filter((u) => u.sceneId === s.id);
                    if (mine.length === 0) return s;
                    let next = s;
                    for (const { shotId, patch } of mine) {
                        if (next.shots && next.shots.length > 0) {
                            next = {
                                ...next,
                                shots: next.shots.map((sh) => (sh.id === shotId ? merge(sh, patch) : sh)),
                            };
                        } else {
                            const own: Record<string, unknown> = {};
                            for (const [k, v] of Object.entries(patch)) {
                                if (k === "visualPrompt" || k === "animation") {
                                    if (v !== undefined) own[k] = v;
                                } else if (PICTURE_FIELDS.has(k)) own[k] = v;
                            }
                            next = merge(next, own as Partial<Scene>);
                        }
                    }
                    return next;
                }),
            ),

        addScene: (afterId) =>
            editScenes((scenes) => {
                const at = afterId === undefined ? -1 : scenes.findIndex((s) => s.id === afterId);
                const scene = newScene("", "", 0, clock);
                const out = [...scenes];
                out.splice(at < 0 ? out.length : at + 1, 0, scene);
                return out;
            }),

        removeScene: (id) => editScenes((scenes) => scenes.filter((s) => s.id !== id)),

        moveScene: (id, step) =>
            editScenes((scenes) => {
                const i = scenes.findIndex((s) => s.id === id);
                const j = i + step;
                if (i < 0 || j < 0 || j >= scenes.length || step === 0) return scenes;
                const out = [...scenes];
                [out[i], out[j]] = [out[j]!, out[i]!];
                return out;
            }),

        reorderScene: (id, position) =>
            editScenes((scenes) => {
                const i = scenes.findIndex((s) => s.id === id);
                if (i < 0) return scenes;
                const out = [...scenes];
                const [scene] = out.splice(i, 1);
                const to = Math.max(0, Math.min(out.length, Math.round(position)));
                out.splice(to, 0, scene!);
                return out;
            }),

        randomizeMotion: (sceneId) =>
            editScenes((scenes) =>
                scenes.map((s) => (s.id === sceneId ? randomizeScene(s, clock.random, s.animation?.kenBurns) : s)),
            ),

        randomizeAllMotion: () =>
            editScenes((scenes) => {
                let previous: CameraMove | undefined;
                return scenes.map((s) => {
                    const next = randomizeScene(s, clock.random, previous);
                    previous = next.animation?.kenBurns;
                    return next;
                });
            }),

        applyMotionToAll: (move) => editScenes((scenes) => scenes.map((s) => withMove(s, move))),

        setSceneMotion: (sceneId, move) =>
            editScenes((scenes) => scenes.map((s) => (s.id === sceneId ? withMove(s, move) : s))),
    };
}
