// The doodle video road joined to the native side and the open project: making the boards from the
// wizard's script, planning every board (director, else rules), and drawing one board now.
import { audio, llm, visuals } from "../bridge/api";
import { dialogs } from "../bridge/dialogs";
import { logLine } from "../bridge/log";
import { BOARD_ROW } from "../draw/board/boardClip";
import { listDrawnClipJobs } from "../draw/clips/clipKinds";
import { newId } from "../project/ids";
import { newScene, type Scene, type VisualAsset } from "../project/document";
import { voiceoverProgress } from "../script/importVoiceover";
import type { SliceAnswer } from "../script/recording";
import type { PlanThing } from "../plan/board/answers";
import { boardsFromRecording, boardsFromScript, convertingText, titleFromScript } from "../plan/board/doodle";
import { SCREEN_TEXT_WARNING } from "../plan/director/run/finishing";
import { conversionKey } from "../project/screenText";
import { planAllBoards, planOneBoard, type PlanDeps } from "../plan/board/planBoards";
import { asLineArt, picturesToMake, portraitsFirst, withoutAiPictures } from "../plan/board/pictures";
import { systemClock } from "../store/clock";
import { appStore } from "../store/instance";
import { director } from "./director";
import { clipRunner } from "./drawnClips";
import { screenTextRunner } from "./screenText";
import { fillShot, uploadShot } from "./shotActions";

const openId = () => appStore.getState().project?.id;

/**
 * Makes the boards of the wizard's project: cut from its recording (each board with its take), or split
 * from its script. Answers the sentence that says why not, or nothing; boards cut for a video the user
 * left meanwhile are dropped.
 */
export async function createDoodleBoards(progress: (text: string) => void = () => {}): Promise<string | undefined> {
    const store = appStore.getState();
    const p = store.project;
    if (!p) return "No video is open.";
    const recording = p.scriptSource === "voiceover";
    progress("Setting up your boards…");
    let made: { scenes: Scene[] } | { error: string };
    if (recording) {
        progress("Cutting your recording into boards…");
        try {
            made = await boardsFromRecording(p, {
                slice: (req) => audio.slice(req) as Promise<SliceAnswer[]>,
                progress: (state) => voiceoverProgress.setState(state),
                clock: systemClock,
            });
        } finally {
            voiceoverProgress.setState({ busy: false, value: 1, message: "" });
        }
    } else made = boardsFromScript(p, (narration, i) => newScene(narration, narration, i, systemClock));
    if ("error" in made) return made.error;
    if (openId() !== p.id) return undefined;
    const script = recording ? (p.voiceover?.transcript ?? p.script) : p.script;
    appStore.getState().patchProject({
        scenes: made.scenes,
        script,
        title: p.title.trim() ? p.title : titleFromScript(script),
        whiteboardStage: "voice",
    });
    appStore.getState().setView("whiteboard-project");
    appStore.getState().setStage(recording ? "plan" : "voice");
    await appStore.getState().save();
    await appStore.getState().refreshLibrary();
    return undefined;
}

/** How the planning waits before repeating a failed request: really, unless a window test set a quick wait. */
let planWait = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/** The planning steps wired to the native side, for the project open now. */
function planDeps(projectId: string, progress: (text: string) => void): PlanDeps {
    return {
        brief: (req) => llm.briefWhiteboard(req) as Promise<string>,
        plan: (req) => llm.planWhiteboard(req) as Promise<PlanThing[][]>,
        sleep: (ms) => planWait(ms),
        log: (message) => logLine("warn", message),
        progress,
        // The cast of consistent characters from the story bible (read when it no longer matches the boards).
        characters: async () => {
            await director.readStoryBible(false);
            return appStore.getState().project?.cast;
        },
        stillOpen: () => openId() === projectId,
        newId: () => newId("shot_", systemClock.random, systemClock.now),
    };
}

/** Plans every board of the open project and saves it; a result for a project the user left is dropped. */
export async function planBoardsNow(progress: (text: string) => void): Promise<boolean> {
    const project = appStore.getState().project;
    if (!project) return false;
    const planned = await planAllBoards(planDeps(project.id, progress), project);
    if (!planned || openId() !== project.id) return false;
    const { scenes, whiteboardStage, whiteboard, boardWorld } = planned;
    appStore.getState().patchProject({ scenes, whiteboardStage, whiteboard, ...(boardWorld ? { boardWorld } : {}) });
    // A video shown in another language has its notes converted before it is saved.
    if (conversionKey(planned)) {
        const r = await screenTextRunner.convert({
            captions: false,
            onProgress: (done, total) => progress(convertingText(done, total)),
        });
        if (r.error) logLine("warn", `${SCREEN_TEXT_WARNING} ${r.error}`);
    }
    if (openId() !== project.id) return false;
    await appStore.getState().save();
    return true;
}

/** Draws one board of the open project now (pictures not made yet are written as words). */
export async function drawBoardNow(sceneId: string, progress?: (done: number, total: number) => void): Promise<void> {
    await clipRunner.drawPendingClips((job) => job.kind === "board" && job.scene.id === sceneId, progress);
    if (openId()) await appStore.getState().save();
}

/** Plans one board again; answers the sentence that says why it was left as it was, or nothing. */
export async function planOneBoardNow(sceneId: string): Promise<string | undefined> {
    const project = appStore.getState().project;
    if (!project) return undefined;
    const before = project.scenes.find((s) => s.id === sceneId)?.narration;
    const out = await planOneBoard(
        planDeps(project.id, () => {}),
        project,
        sceneId,
    );
    if ("error" in out) return out.error;
    const now = appStore.getState().project;
    if (!now || now.id !== project.id) return undefined;
    const scene = now.scenes.find((s) => s.id === sceneId);
    if (!scene) return "This board is no longer in the video.";
    // A board whose words changed meanwhile keeps what it has.
    if (scene.narration !== before) return undefined;
    const planned = out.project.scenes.find((s) => s.id === sceneId)!;
    appStore.getState().updateScene(sceneId, { shots: planned.shots, visualPrompt: planned.visualPrompt });
    if (now.whiteboardStage === "ready") appStore.getState().patchProject({ whiteboardStage: "making" });
    await appStore.getState().save();
    return undefined;
}

/** Auto fill: voices and pictures of every board by the automatic run; a run that ends done makes the video ready. */
export async function autoFill(): Promise<void> {
    const project = appStore.getState().project;
    if (!project) return;
    appStore.getState().patchProject({ whiteboardStage: "making" });
    await director.startAutoRun({ writePrompts: false });
    const now = appStore.getState();
    if (now.project?.id === project.id && now.autoRun.phase === "done") {
        now.patchProject({ whiteboardStage: "ready" });
        await appStore.getState().save();
    }
}

/** Stops Auto fill. */
export const stopAutoFill = (): void => director.cancelAutoRun();

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** What making pictures came to: the board number of each picture that failed, and the first failure. */
export interface PicturesMade {
    failed: number[];
    error?: string;
}

/**
 * Makes the missing pictures of the given boards, after the portraits of the characters they show; a failed
 * portrait is logged and the pictures go on without it. Stops when the user leaves the video.
 */
export async function makeBoardPictures(
    sceneIds: readonly string[],
    progress: (done: number, total: number) => void,
): Promise<PicturesMade> {
    const start = appStore.getState().project;
    if (!start) return { failed: [] };
    const tried = new Set<string>();
    for (const sceneId of sceneIds) {
        const scene = start.scenes.find((s) => s.id === sceneId);
        for (const c of scene ? portraitsFirst(start, scene) : []) {
            if (tried.has(c.id) || openId() !== start.id) continue;
            tried.add(c.id);
            try {
                await director.makeCastPortrait(c.id, `doodle-${Math.floor(systemClock.now())}/castref_${c.id}`);
            } catch (error) {
                logLine("warn", `portrait for ${c.name}: ${errorText(error)}`);
            }
        }
    }
    const now = appStore.getState().project ?? start;
    const todo = sceneIds.flatMap((id) => {
        const at = now.scenes.findIndex((s) => s.id === id);
        return at < 0 ? [] : picturesToMake(now.scenes[at]!).map((shot) => ({ id, shot: shot.id, board: at + 1 }));
    });
    const out: PicturesMade = { failed: [] };
    progress(0, todo.length);
    for (const [i, t] of todo.entries()) {
        if (openId() !== start.id) break;
        const error = await fillShot(t.id, t.shot);
        if (error) {
            out.failed.push(t.board);
            out.error ??= error;
        }
        progress(i + 1, todo.length);
    }
    return out;
}

/** A picture file of the user's own for a drawn thing. */
export async function pictureFromFile(sceneId: string, shotId: string): Promise<string | undefined> {
    const picked = await dialogs.open({ filters: [{ name: "Pictures", extensions: ["png", "jpg", "jpeg", "webp"] }] });
    const path = Array.isArray(picked) ? picked[0] : picked;
    return path ? uploadShot(sceneId, shotId, path) : undefined;
}

/** A drawn thing's picture cleared and made again. */
export async function newPicture(sceneId: string, shotId: string): Promise<string | undefined> {
    appStore.getState().updateShot(sceneId, shotId, { visual: undefined });
    return fillShot(sceneId, shotId);
}

/** Every AI picture of a board made again as a line drawing. */
export async function redrawAsLineArt(
    sceneId: string,
    progress: (done: number, total: number) => void,
): Promise<PicturesMade> {
    const scene = appStore.getState().project?.scenes.find((s) => s.id === sceneId);
    if (!scene) return { failed: [] };
    appStore.getState().updateScene(sceneId, { shots: asLineArt(scene).shots });
    return makeBoardPictures([sceneId], progress);
}

/** Clears the AI pictures of one board and makes them again, or of every board and runs Auto fill. */
export async function remakePictures(
    sceneId: string | undefined,
    progress: (done: number, total: number) => void,
): Promise<PicturesMade> {
    const p = appStore.getState().project;
    if (!p) return { failed: [] };
    for (const s of p.scenes) {
        if (sceneId !== undefined && s.id !== sceneId) continue;
        const cleared = withoutAiPictures(s);
        if (cleared !== s) appStore.getState().updateScene(s.id, { shots: cleared.shots });
    }
    if (sceneId !== undefined) return makeBoardPictures([sceneId], progress);
    await autoFill();
    return { failed: [] };
}

/** The tip of the pen on an own hand picture as clicked: fractions rounded to three decimals. */
export const handTip = (x: number, y: number): { tipX: number; tipY: number } => ({
    tipX: Math.round(Math.min(1, Math.max(0, x)) * 1000) / 1000,
    tipY: Math.round(Math.min(1, Math.max(0, y)) * 1000) / 1000,
});

/** Imports a picture of the user's own hand holding a pen and draws the boards with it. */
export async function importOwnHand(): Promise<string | undefined> {
    const project = appStore.getState().project;
    if (!project) return undefined;
    const picked = await dialogs.open({ filters: [{ name: "Pictures", extensions: ["png", "webp", "jpg", "jpeg"] }] });
    const path = Array.isArray(picked) ? picked[0] : picked;
    if (!path) return undefined;
    try {
        const asset = (await visuals.importVisual(project.id, "whiteboard-hand", path)) as VisualAsset;
        const now = appStore.getState().project;
        if (now?.id !== project.id) return undefined;
        appStore.getState().patchProject({
            whiteboard: { ...(now.whiteboard ?? {}), ownHand: { file: asset.path, tipX: 0.12, tipY: 0.1, size: 1 } },
        });
        return undefined;
    } catch (error) {
        return errorText(error);
    }
}

/**
 * Under automation: `quickDoodleWaits()`, after which the planning's waits before a repeated request end at once
 * and are only counted; `doodleWaits()`, the waits asked for since (in ms); and `openBoardsDrawn(id, clip, sound)`,
 * which opens a stored video, records the given files as every board's current clip and pen sound, and saves it,
 * so that a check of what comes after drawing need not wait for the drawing.
 */
export function installDoodleTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    const asked: number[] = [];
    window.__lumarroTest = {
        ...window.__lumarroTest,
        quickDoodleWaits: () => {
            planWait = (ms) => {
                asked.push(ms);
                return Promise.resolve();
            };
            return true;
        },
        doodleWaits: () => asked.slice(),
        openBoardsDrawn: async (id: string, clip: string, sound: string) => {
            await appStore.getState().openProject(id);
            const p = appStore.getState().project;
            if (!p) return false;
            for (const job of listDrawnClipJobs(p, [BOARD_ROW]))
                appStore.getState().updateScene(job.scene.id, {
                    boardClip: { path: clip, sound, key: BOARD_ROW.key(BOARD_ROW.inputs(p, job)) },
                });
            await appStore.getState().save();
            return true;
        },
    };
}
