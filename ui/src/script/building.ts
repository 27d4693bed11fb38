// Turning a project's source into scenes, as the wizard's Create and the Script stage's Generate do: the recording
// cut into takes, or the script split; scenes that already hold work are only replaced after the user agrees.

import type { Clock, Project, Scene } from "../project/document";
import { cutRecordingIntoScenes, recordingPlan, type SliceAnswer } from "./recording";
import { listenVoiceoverProgress, voiceoverProgress, type VoiceoverDeps } from "./importVoiceover";

export const REBUILD_WARNING = (n: number) =>
    `Rebuilds all ${n} scenes from your script — visual prompts and per-scene edits are replaced.`;

/** Whether any scene holds work a rebuild would throw away: a voice take, shots or a picture. */
export function scenesHoldWork(scenes: readonly Scene[]): boolean {
    return scenes.some((s) => s.audio || (s.shots && s.shots.length > 0) || s.visual);
}

/** The store's actions that building calls: the application store gives them. */
export interface SceneStore {
    getState(): {
        project: Pick<Project, "id"> | undefined;
        setVoiceoverScenes(scenes: Scene[], recording: NonNullable<Project["voiceover"]>): void;
        generateScenes(): Promise<void>;
    };
}

export interface BuildDeps {
    store: SceneStore;
    slice: (req: {
        projectId: string;
        sourcePath: string;
        cuts: { sceneId: string; startMs: number; endMs: number }[];
    }) => Promise<SliceAnswer[]>;
    /** Native events, for the slicing progress. */
    listen?: VoiceoverDeps["listen"];
    /** Ids and camera moves of the new scenes. */
    clock: Clock;
}

/** Cuts the recording into scenes, or splits the script; results for a project no longer open are dropped. */
export async function buildScenes(deps: BuildDeps, p: Project): Promise<void> {
    const vo = p.voiceover;
    if (p.scriptSource === "voiceover" && vo) {
        const plan = recordingPlan(vo.transcript, vo.words, vo.durationMs);
        const stop = deps.listen ? listenVoiceoverProgress({ listen: deps.listen }) : undefined;
        let scenes;
        try {
            scenes = await cutRecordingIntoScenes(p.id, vo, plan, {
                slice: deps.slice,
                clock: deps.clock,
                progress: (state) => voiceoverProgress.setState(state),
            });
        } finally {
            stop?.();
        }
        voiceoverProgress.setState({ busy: false, value: 1, message: "" });
        if (deps.store.getState().project?.id !== p.id) return;
        deps.store.getState().setVoiceoverScenes(scenes, vo);
        return;
    }
    await deps.store.getState().generateScenes();
}

export type GenerateCheck = { ok: true } | { ok: false; message: string };

/** What the Script stage checks before generating, in order. */
export function generateCheck(p: Project, planLength: number, words: number): GenerateCheck {
    if (!p.imageStyle && !p.customStyle)
        return { ok: false, message: "Pick a visual style — it shapes every image prompt." };
    if (p.scriptSource === "voiceover") {
        if (!p.voiceover || planLength === 0)
            return { ok: false, message: "There is nothing in the transcript to cut into scenes." };
    } else if (words === 0) return { ok: false, message: "Paste a script first — it is the source for every scene." };
    return { ok: true };
}

/**
 * The Script stage's Generate: checks, then asks before replacing scenes that hold work (`confirm` answers whether
 * to go on), then builds. Answers whether the scenes were rebuilt.
 */
export async function generateFromSource(
    deps: BuildDeps & { confirm: (text: string) => Promise<boolean> },
    p: Project,
    planLength: number,
    words: number,
): Promise<GenerateCheck> {
    const check = generateCheck(p, planLength, words);
    if (!check.ok) return check;
    if (scenesHoldWork(p.scenes) && !(await deps.confirm(REBUILD_WARNING(p.scenes.length))))
        return { ok: false, message: "" };
    await buildScenes(deps, p);
    return { ok: true };
}
