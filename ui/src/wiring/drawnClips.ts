// The drawn-clip runner of the application: the streaming routine wired to the native side, the
// open project in the store, the page's clock, the picture loader and the host's voice reader.
import { createStore } from "zustand/vanilla";
import { assetUrl, avatar, graphics, render, visuals } from "../bridge/api";
import { logError, logLine } from "../bridge/log";
import { type AnyCanvas, context2d } from "../draw/canvas";
import { entryPatch, type PaintDeps } from "../draw/clips/clipKinds";
import { createClipRunner, type DrawStatus, type RunnerDeps } from "../draw/clips/clipRunner";
import { renderGraphicClip } from "../draw/clips/graphicClip";
import { loadPicture } from "../draw/clips/loadPicture";
import type { ClipCanvas, ClipTimes } from "../draw/clips/streamClip";
import { loadFaces } from "../draw/fonts/loadFaces";
import type { Project, Shot, VisualAsset } from "../project/document";
import type { ScenePicture } from "../draw/figures/drawScene";
import type { Pixels } from "../draw/figures/inkCutout";
import type { FigureScene } from "../draw/figures/sceneTypes";
import { loadFigurePictures, makeFigurePictures } from "../plan/figures/figurePictures";
import { loadFontCatalog } from "../store/fontCatalog";
import { appStore } from "../store/instance";
import { createEncoderPool, onePixelFrame, type EncodeJob } from "../render/frameEncoders";
import type { PrepareStep } from "../render/prepare";
import { screenProject, screenShot } from "../project/screenText";
import { sceneLength } from "../project/timing";
import { hookLeadInMs, placedShots } from "../timeline/captionsAndCuts";
import { screenTextForClips, screenWordsStep, setGraphicRedraw } from "./screenText";

/** "g", eight random base-36 characters, then the last four base-36 digits of the time. */
export function newJobId(random: () => number = Math.random, now: () => number = Date.now): string {
    const rand = Array.from({ length: 8 }, () => Math.floor(random() * 36).toString(36)).join("");
    return `g${rand}${now().toString(36).slice(-4)}`;
}

/** Encodes a frame's pixels on the page's thread. */
async function encodeHere({ picture, type, quality }: EncodeJob): Promise<ArrayBuffer> {
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    context2d(canvas).putImageData(picture, 0, 0);
    return (await canvas.convertToBlob({ type, quality })).arrayBuffer();
}

/**
 * Most encoder workers: two keep up with the drawing, and every further one holds its own engine, canvas and frames
 * in memory while a clip is drawn.
 */
const ENCODERS = 2;

const encoders = createEncoderPool({
    spawn: () => new Worker(new URL("../render/frameEncoder.worker.ts", import.meta.url), { type: "module" }),
    size: Math.max(1, Math.min(ENCODERS, (globalThis.navigator?.hardwareConcurrency || 4) - 2)),
    probe: onePixelFrame,
    encodeHere,
    idleMs: 20000,
});

function clipCanvas(w: number, h: number): ClipCanvas<AnyCanvas> {
    if (typeof OffscreenCanvas !== "undefined") {
        // Each frame's pixels are read at once and encoded while the next frames are drawn.
        const canvas = new OffscreenCanvas(w, h);
        const ctx = context2d(canvas);
        return {
            canvas,
            encode: (type, quality) => encoders.encode({ picture: ctx.getImageData(0, 0, w, h), type, quality }),
        };
    }
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    return {
        canvas,
        encode: (type, quality) =>
            new Promise<Blob>((resolve, reject) =>
                canvas.toBlob(
                    (blob) => (blob ? resolve(blob) : reject(new Error("Could not encode a frame."))),
                    type,
                    quality,
                ),
            ).then((blob) => blob.arrayBuffer()),
    };
}

/** A map kept on the project with entries set, or removed where the patch gives undefined. */
function withEntries(map: unknown, patch: Record<string, unknown>): Record<string, unknown> {
    const out: Record<string, unknown> = map && typeof map === "object" ? { ...(map as Record<string, unknown>) } : {};
    for (const [k, v] of Object.entries(patch)) {
        if (v === undefined) delete out[k];
        else out[k] = v;
    }
    return out;
}

/** Lets the page paint and take input between frames. */
function yieldToPage(): Promise<void> {
    const scheduler = (globalThis as { scheduler?: { yield?: () => Promise<void> } }).scheduler;
    if (scheduler?.yield) return scheduler.yield();
    return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
    });
}

/** A picture's pixels, read through the picture loader at the given size. */
async function loadPixels(path: string, w: number, h: number): Promise<Pixels> {
    const bitmap = await runnerDeps.loadPicture(path, w, h);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = context2d(canvas);
    ctx.drawImage(bitmap, 0, 0);
    // A closed bitmap reads as 0 × 0: the canvas keeps the size.
    bitmap.close();
    return ctx.getImageData(0, 0, canvas.width, canvas.height);
}

/** Ink cut-out pixels as a picture a figures scene draws. */
function scenePicture(pixels: Pixels): ScenePicture {
    const canvas = new OffscreenCanvas(pixels.width, pixels.height);
    context2d(canvas).putImageData(
        new ImageData(new Uint8ClampedArray(pixels.data), pixels.width, pixels.height),
        0,
        0,
    );
    return { image: canvas, width: pixels.width, height: pixels.height };
}

/**
 * The substitute pictures of a figures shot: the missing ones generated with the project's image service in the
 * whiteboard drawing style, the shot's figures written back while the project is open, then each loaded and cut out.
 */
async function figurePictures(project: Project, sceneId: string, shot: Shot) {
    const scene = shot.figures as unknown as FigureScene;
    const sceneNumber = project.scenes.findIndex((s) => s.id === sceneId) + 1;
    const made = await makeFigurePictures(
        {
            generate: async (mediaId, prompt) => {
                const asset = (await visuals.generateImage({
                    projectId: project.id,
                    sceneId: mediaId,
                    provider: project.auto.imageProvider,
                    model: project.auto.imageModel,
                    sceneDescription: prompt,
                    imageStyle: "whiteboard-drawing",
                    aspectRatio: project.aspectRatio,
                })) as VisualAsset;
                return asset.path;
            },
            logError,
        },
        scene,
        shot.id,
        sceneNumber,
    );
    const updated: Shot = { ...shot, figures: made as unknown as Shot["figures"] };
    if (made !== scene && JSON.stringify(made) !== JSON.stringify(scene)) {
        const store = appStore.getState();
        if (store.project?.id === project.id) store.updateShot(sceneId, shot.id, { figures: updated.figures });
    }
    const pixels = await loadFigurePictures({ load: loadPixels, logError }, made);
    const pictures: Record<string, ScenePicture> = {};
    for (const [name, p] of Object.entries(pixels)) pictures[name] = scenePicture(p);
    return { shot: updated, pictures };
}

/** What the clip runner draws now and which items failed, as the views show them (a copy per change). */
export const clipDrawStatus = createStore<DrawStatus>()(() => ({ current: null, failed: new Set<string>() }));

// Warnings of the run a test hook is waiting for, and where each of its clips' time went.
let collected: string[] | null = null;
let timesCollected: ClipTimes[] | null = null;

const runnerDeps: RunnerDeps = {
    bridge: {
        frame: (job, index, bytes, stream) => graphics.frame(job, index, bytes, stream),
        finish: (projectId, mediaId, job, fps, keep, alpha) =>
            graphics.finish(projectId, mediaId, job, fps, keep, alpha) as Promise<VisualAsset>,
        discard: (job) => graphics.discard(job),
    },
    openProjectId: () => appStore.getState().project?.id ?? null,
    makeCanvas: clipCanvas,
    yieldToPage,
    now: () => performance.now(),
    newJobId: () => newJobId(),
    onTimes: (times) => timesCollected?.push(times),
    // Clips are drawn in the words shown on screen (converted when the project shows them in another language).
    project: () => {
        const p = appStore.getState().project;
        return p ? screenProject(p) : null;
    },
    writeRecord: (projectId, write) => {
        const store = appStore.getState();
        if (store.project?.id !== projectId) return;
        const { sceneId, shotId, into } = write;
        const patch = write.entry ? entryPatch(store.project, write) : write.patch;
        if (!patch) return;
        if (into !== undefined) store.patchProject({ [into]: withEntries(store.project[into], patch) });
        else if (sceneId !== undefined && shotId !== undefined) store.updateShot(sceneId, shotId, patch);
        else if (sceneId !== undefined) store.updateScene(sceneId, patch);
        else store.patchProject(patch);
    },
    // The faces are loaded once the font catalogue is in, so that a caption font of the renderer's fonts folder
    // (a card in the caption style) is known to the page.
    loadFaces: async (faces) => {
        await loadFontCatalog();
        await loadFaces(faces);
    },
    warn: (message) => {
        collected?.push(message);
        console.warn(message);
    },
    missingFiles: (paths) => render.missingFiles(paths),
    screenText: screenTextForClips,
    avatarVoice: (path, sourceInMs, durationMs, fps) => avatar.voice(path, sourceInMs, durationMs, fps),
    figurePictures,
    onStatus: ({ current, failed }) => clipDrawStatus.setState({ current, failed: new Set(failed) }, true),
    logInfo: (message) => logLine("info", message),
    storeSound: (projectId, mediaId, wav, keep) => graphics.sound(projectId, mediaId, wav, keep) as Promise<string>,
    loadPicture: (path, w, h, atMs) =>
        loadPicture(
            {
                url: assetUrl,
                fetch: (url) => fetch(url),
                wait: (ms) => new Promise((r) => setTimeout(r, ms)),
                videoFrame: (video, atMs) => visuals.videoFrame(video, atMs) as Promise<string>,
            },
            path,
            w,
            h,
            atMs,
        ),
};

export const clipRunner = createClipRunner(runnerDeps);

/** A picture of the project at about w × h, as the drawn clips load it. */
export const loadClipPicture = (path: string, w: number, h: number): Promise<ImageBitmap> =>
    runnerDeps.loadPicture(path, w, h);
/** What painting a drawn kind needs from the page (faces, pictures), for painters outside the runner. */
export const paintDeps: PaintDeps = runnerDeps;

/**
 * What runs before every export, CapCut export and preview, in order: the words on screen still shown as written
 * are converted, then the drawn clips that are missing or out of date are drawn (only for the chosen scenes when
 * some are given).
 */
export const prepareSteps: readonly PrepareStep[] = [
    screenWordsStep,
    { id: "drawn-clips", run: (indices, report) => clipRunner.redrawClips(indices, report) },
];

/**
 * Draws a chart, map, timeline or figure shot of the open project and stores it as the shot's visual. It takes its
 * turn with the clip runner (which draws the same shots into the same media), and reads the shot when its turn comes.
 */
export function renderGraphic(sceneId: string, shotId: string): Promise<VisualAsset> {
    return clipRunner.drawOnRequest({ kind: "graphic", sceneId, shotId }, async () => {
        const project = appStore.getState().project;
        const scene = project?.scenes.find((s) => s.id === sceneId);
        const shot = scene?.shots?.find((s) => s.id === shotId);
        if (!project || !scene || !shot) throw new Error(`no shot ${sceneId}/${shotId} in the open project`);
        const visual = await renderGraphicClip({ ...runnerDeps, screenShot }, project, scene, shot);
        if (appStore.getState().project?.id === project.id) appStore.getState().updateShot(sceneId, shotId, { visual });
        return visual;
    });
}

setGraphicRedraw(renderGraphic);

declare global {
    interface Window {
        __lumarroTest?: Record<string, unknown>;
    }
}

/**
 * Under automation: `openProject(id)`; `redrawClips()`, which draws every pending clip, saves
 * the project and answers {project, failed, warnings, times} (times: where each clip's time went); `renderGraphic(sceneId, shotId)`, which
 * draws one drawn-footage shot, stores and saves it and answers its visual; `editShot(sceneId,
 * shotId, fields)`, which edits a shot of the open project as its editor would and answers the
 * project; `openProjectNow()`, the open project as it stands; `videoTiming(project)`, the scenes' lengths added up,
 * the opening hook's lead-in and where each shot starts on the video.
 */
export function installClipTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = {
        ...window.__lumarroTest,
        openProject: (id: string) => appStore.getState().openProject(id),
        editShot: (sceneId: string, shotId: string, fields: Partial<Shot>) => {
            appStore.getState().updateShot(sceneId, shotId, fields);
            return appStore.getState().project ?? null;
        },
        openProjectNow: () => appStore.getState().project ?? null,
        videoTiming: (project: Project) => ({
            scenesMs: project.scenes.reduce((ms, scene) => ms + sceneLength(scene), 0),
            leadInMs: hookLeadInMs(project),
            shotStartsMs: Object.fromEntries(placedShots(project).map((p) => [p.shot.id, p.startMs])),
        }),
        renderGraphic: async (sceneId: string, shotId: string) => {
            const visual = await renderGraphic(sceneId, shotId);
            await appStore.getState().save();
            return visual;
        },
        redrawClips: async () => {
            collected = [];
            timesCollected = [];
            try {
                await clipRunner.redrawClips();
                await appStore.getState().save();
                return {
                    project: appStore.getState().project ?? null,
                    failed: [...clipRunner.status.failed],
                    warnings: collected,
                    times: timesCollected,
                };
            } finally {
                collected = null;
                timesCollected = null;
            }
        },
    };
}
