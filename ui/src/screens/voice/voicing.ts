// Voicing one scene: a new take from the speech service, then its captions timed against the narration. The take is
// kept even when the timing fails; nothing is written once another project is open.

import type { Project, SceneAudio, WordTiming } from "../../project/document";
import type { AppStore } from "../../store/appStore";
import { countText } from "../../project/countText";
import { ttsRequest } from "../../project/speechRequest";
import { failedWith, transcriptionLabel } from "./voiceModel";

export interface Take {
    path: string;
    durationMs: number;
}

export interface VoicingDeps {
    store: Pick<AppStore, "getState">;
    synthesize(req: Record<string, unknown>): Promise<Take>;
    align(req: { provider: string; audioPath: string; narration: string }): Promise<{ words: WordTiming[] }>;
    inWindow(): boolean;
}

export const DESKTOP_ONLY = "Voices are made only in the Lumarro desktop application.";

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

function sceneOf(p: Project | undefined, id: string) {
    return p?.scenes.find((s) => s.id === id);
}

/**
 * Times a scene's take against its narration; answers the failure shown to the user, or undefined. The words are
 * written only while the same project is open and the scene still has the same take.
 */
export async function timeScene(deps: VoicingDeps, projectId: string, sceneId: string): Promise<string | undefined> {
    const p = deps.store.getState().project;
    const scene = sceneOf(p, sceneId);
    if (!p || p.id !== projectId || !scene?.audio) return undefined;
    const take: SceneAudio = scene.audio;
    try {
        const { words } = await deps.align({
            provider: p.transcription,
            audioPath: take.path,
            narration: scene.narration,
        });
        const now = deps.store.getState().project;
        if (now?.id === projectId && sceneOf(now, sceneId)?.audio === take)
            deps.store.getState().updateScene(sceneId, { words });
        return undefined;
    } catch (e) {
        return failedWith(`Captions could not be timed with ${transcriptionLabel(p.transcription)}`, errorText(e));
    }
}

/** Makes a new take for a scene and times its captions; answers the failure shown to the user, or undefined. */
export async function voiceScene(deps: VoicingDeps, sceneId: string): Promise<string | undefined> {
    if (!deps.inWindow()) return DESKTOP_ONLY;
    const p = deps.store.getState().project;
    const scene = sceneOf(p, sceneId);
    if (!p || !scene || !scene.narration.trim()) return undefined;
    let take: Take;
    try {
        take = await deps.synthesize(ttsRequest(p.id, sceneId, p.voice, scene.narration));
    } catch (e) {
        return errorText(e);
    }
    if (deps.store.getState().project?.id !== p.id || !sceneOf(deps.store.getState().project, sceneId))
        return undefined;
    // The old words belong to the old take: they go until the new take is timed.
    deps.store.getState().updateScene(sceneId, {
        audio: { path: take.path, durationMs: take.durationMs },
        words: undefined,
    });
    return timeScene(deps, p.id, sceneId);
}

/** The scenes the batch button voices: those with narration and no take yet, or all with narration when every one has a take. */
export function batchScenes(p: Pick<Project, "scenes">): { ids: string[]; regenerate: boolean } {
    const speakable = p.scenes.filter((s) => s.narration.trim() !== "");
    const unvoiced = speakable.filter((s) => !s.audio);
    if (unvoiced.length > 0) return { ids: unvoiced.map((s) => s.id), regenerate: false };
    return { ids: speakable.map((s) => s.id), regenerate: true };
}

/** The batch button's text: "Voicing…" while it runs, else what a press does. */
export function batchLabel(p: Pick<Project, "scenes">, running: boolean): string {
    if (running) return "Voicing…";
    const { ids, regenerate } = batchScenes(p);
    return regenerate ? "Regenerate all" : `Generate ${countText(ids.length, "scene")}`;
}

/**
 * Voices the scenes one after another, telling `progress` which scene starts (and undefined at the end) and
 * `done` each scene's failure; stops when another project is opened.
 */
export async function voiceScenes(
    deps: VoicingDeps,
    ids: readonly string[],
    report: { progress(sceneId: string | undefined): void; done(sceneId: string, failure: string | undefined): void },
): Promise<void> {
    const projectId = deps.store.getState().project?.id;
    try {
        for (const id of ids) {
            if (deps.store.getState().project?.id !== projectId) return;
            report.progress(id);
            report.done(id, await voiceScene(deps, id));
            if (!deps.inWindow()) return;
        }
    } finally {
        report.progress(undefined);
    }
}
