// The director pipeline of the application: the automatic run and the planning entry points, wired to the native
// commands, the open store, the page's clock and timers, and the drawn-clip runner.

import { inWindow, llm, logLine, projects, tts, visuals, whisper } from "../bridge/api";
import { computeSummary } from "../project/summary";
import type { Project, VisualAsset, WordTiming } from "../project/document";
import { createPipeline } from "../plan/director/run/pipeline";
import { finishingPasses, SCREEN_TEXT_WARNING, setFinishingPass } from "../plan/director/run/finishing";
import { cameraPass } from "../plan/aim";
import { marksPass, placeProjectMarks } from "../plan/marks";
import type { StockCandidate } from "../plan/stockChoice";
import { appStore } from "../store/instance";
import { openStored } from "../store/openStored";
import { readCustomStyles } from "../store/ownLists";
import { clipRunner, renderGraphic } from "./drawnClips";
import { cutTheVideo } from "./editorCuts";
import { screenTextRunner } from "./screenText";

type Req = Record<string, unknown>;

/** Changes the open project when it is the given one. */
export function editOpenProject(projectId: string, fn: (p: Project) => Project): void {
    const p = appStore.getState().project;
    if (p?.id !== projectId) return;
    const next = fn(p);
    if (next !== p) appStore.setState({ project: next });
}

export const director = createPipeline({
    commands: {
        synthesize: (req) => tts.synthesize(req) as Promise<{ path: string; durationMs: number }>,
        align: (req) => whisper.align(req) as Promise<{ words: WordTiming[] }>,
        storyBible: (req) => llm.storyBible(req),
        directScenes: (req) => llm.directScenes(req),
        reviseShots: (req) => llm.reviseShots(req),
        generateVisuals: (req) => llm.generateVisuals(req),
        writeHook: (req) => llm.writeHook(req),
        directorPlan: (query) => llm.directorPlan(query),
        generateImage: (req) => visuals.generateImage(req) as Promise<VisualAsset>,
        stockSearch: ({ sources, ...rest }: Req) => {
            const list = Array.isArray(sources) ? (sources as string[]) : [];
            return visuals.searchStock({ provider: list[0] ?? "auto", ...rest }) as Promise<StockCandidate[]>;
        },
        stockPick: (req) => visuals.pickStock(req) as Promise<VisualAsset>,
        cancel: (tag) => visuals.cancel(tag),
        referenceImport: (projectId, srcPath, name) => visuals.importReference(projectId, srcPath, name),
        referenceRemove: (projectId, path) => visuals.removeReference(projectId, path),
        drawShot: async (project, sceneId, shotId) => {
            const scene = project.scenes.find((s) => s.id === sceneId);
            const shot = scene?.shots?.find((s) => s.id === shotId);
            if (shot && shot.footage !== "motion-graphic") return renderGraphic(sceneId, shotId);
            await clipRunner.redrawClips(scene ? [project.scenes.indexOf(scene)] : []);
            const now = appStore.getState().project?.scenes.find((s) => s.id === sceneId);
            const drawn = now?.shots?.find((s) => s.id === shotId)?.cardClip;
            return { kind: "video", source: "graphic", path: drawn?.path ?? "" };
        },
        redrawClips: (report) => clipRunner.redrawClips(undefined, report),
        loadProject: async (id) => (await openStored(() => projects.loadBytes(id), id)).project,
        saveProject: (doc) => projects.save(doc.id, doc, computeSummary(doc)),
    },
    host: {
        project: () => appStore.getState().project,
        edit: editOpenProject,
        state: () => appStore.getState().autoRun,
        setState: (patch) => appStore.getState().setAutoRun(patch),
        inWindow,
        log: (level, line) => logLine(level, line),
    },
    savedStyles: () => readCustomStyles(appStore.prefs),
    clock: { now: () => Date.now(), random: () => Math.random() },
    timers: {
        set: (fn, ms) => setTimeout(fn, ms),
        clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    },
});

// The run's camera pass looks at the pictures and aims the camera of the open project.
setFinishingPass(
    "camera",
    cameraPass({
        project: () => appStore.getState().project,
        edit: editOpenProject,
        findThings: (items, prefer, model) => visuals.findThings(items, prefer, model),
        inWindow,
    }),
);

const openProjectMarks = { project: () => appStore.getState().project, edit: editOpenProject, now: () => Date.now() };

/** Places the words and marks of the open project, as the run, "Draw the marks" and the YouTube check's fix do. */
export const placeOpenProjectMarks = (): number => placeProjectMarks(openProjectMarks);

setFinishingPass("marks", marksPass(openProjectMarks));

// With another language, the captions are converted once every scene is voiced; a failure is only logged, and the
// conversion before the export tries again.
const captionsLabel = finishingPasses().find((p) => p.id === "captions")?.progress ?? "";
setFinishingPass("captions", async (ctx) => {
    const r = await screenTextRunner.convert({ onProgress: (i, n) => ctx.progress(captionsLabel, i, n) });
    if (r.error) logLine("warn", `${SCREEN_TEXT_WARNING} ${r.error}`);
});

// The editor's cuts, as "Cut the video" makes them; the wipes are drawn again when any transition was placed.
setFinishingPass("cuts", async () => {
    const out = await cutTheVideo(() => undefined);
    return { changed: (out?.result.transitions ?? 0) > 0 };
});

/** Under automation: `startAutoRun(options)`, which starts the automatic run on the open project and answers at once. */
export function installDirectorTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = {
        ...window.__lumarroTest,
        startAutoRun: (options?: Parameters<typeof director.startAutoRun>[0]) => {
            void director.startAutoRun(options);
            return true;
        },
    };
}
