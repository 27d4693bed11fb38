// Drawing every pending clip of the open project, one at a time: the job list, the missing-file
// sweep, and the failed set that the interface shows.
import type { DrawnClip, Project, Scene, Shot } from "../../project/document";
import { type AnyCanvas, context2d } from "../canvas";
import { cardKey, cardSpec, type CardContext } from "../card/cardInputs";
import { cardFaces, drawCardFrame, prepareCardAssets } from "../card/drawCardFrame";
import type { FaceRequest } from "../fonts/loadFaces";
import { clipKind, clipPaths, listDrawnClipJobs, shotsWithMissingClips, type ClipJob } from "./clipKinds";
import { LeftProject, streamDrawnClip, type StreamDeps } from "./streamClip";

export interface RunnerDeps extends StreamDeps<AnyCanvas> {
    project: () => Project | null;
    /** Stores (or, with none, clears) a shot's card record when that project is still open. */
    setCardClip: (projectId: string, sceneId: string, shotId: string, record: DrawnClip | undefined) => void;
    loadFaces: (faces: readonly FaceRequest[]) => Promise<void>;
    warn: (message: string) => void;
    /** The given paths whose files do not exist. */
    missingFiles: (paths: string[]) => Promise<string[]>;
    /** Loads a picture for a drawing (the shared picture loader). */
    loadPicture: (path: string, w: number, h: number) => Promise<ImageBitmap>;
}

export interface DrawStatus {
    current: { kind: string; sceneId: string; shotId?: string; sceneNumber: number } | null;
    /** "sceneId/shotId/kind" of the jobs whose last attempt failed. */
    failed: Set<string>;
}

export const REDRAW_DELAY_MS = 900;

const jobName = (job: ClipJob) => `${job.scene.id}/${job.shot?.id ?? ""}/${job.kind}`;

/** Draws a card clip and answers its record. */
export async function renderCardClip(
    deps: RunnerDeps,
    project: Project,
    scene: Scene,
    shot: Shot,
    shotMs: number,
    context: CardContext,
): Promise<DrawnClip> {
    const spec = cardSpec(project, shot, shotMs, context);
    await deps.loadFaces(cardFaces(spec));
    const assets = await prepareCardAssets(spec, deps.loadPicture);
    const row = clipKind("card")!;
    const visual = await streamDrawnClip(deps, project, scene.id, shot.id, {
        width: spec.w,
        height: spec.h,
        clipMs: spec.clipMs,
        draw: (canvas, t) => drawCardFrame(context2d(canvas), spec, t, assets),
        keep: row.keep(scene, shot),
        mediaId: row.mediaId(scene, shot),
    });
    return { path: visual.path, key: cardKey(spec) };
}

/** How the runner draws a job of each kind and stores its record. */
const DRAW_JOB: Record<string, (deps: RunnerDeps, project: Project, job: ClipJob) => Promise<void>> = {
    card: async (deps, project, job) => {
        if (!job.shot) return;
        const record = await renderCardClip(deps, project, job.scene, job.shot, job.durMs, job.context ?? {});
        deps.setCardClip(project.id, job.scene.id, job.shot.id, record);
    },
};

export function createClipRunner(deps: RunnerDeps) {
    const status: DrawStatus = { current: null, failed: new Set() };
    let running: Promise<unknown> = Promise.resolve();

    async function run(
        filter: (job: ClipJob) => boolean,
        progress: (done: number, total: number) => void,
    ): Promise<void> {
        const start = deps.project();
        if (!start) return;
        const jobs = listDrawnClipJobs(start).filter((job) => !job.drawn && filter(job));
        progress(0, jobs.length);
        for (const [done, job] of jobs.entries()) {
            const project = deps.project();
            if (!project || project.id !== start.id) break;
            const sceneNumber = project.scenes.findIndex((s) => s.id === job.scene.id) + 1;
            status.current = { kind: job.kind, sceneId: job.scene.id, shotId: job.shot?.id, sceneNumber };
            try {
                const draw = DRAW_JOB[job.kind];
                if (!draw) throw new Error(`no drawing for clips of kind ${job.kind}`);
                await draw(deps, project, job);
                status.failed.delete(jobName(job));
            } catch (error) {
                if (error instanceof LeftProject) break;
                deps.warn(
                    `${clipKind(job.kind)?.warning(sceneNumber) ?? `A ${job.kind} clip could not be drawn.`} (${String(error)})`,
                );
                status.failed.add(jobName(job));
            }
            progress(done + 1, jobs.length);
        }
        status.current = null;
    }

    /** Draws the pending jobs that pass the filter; runs never overlap. */
    function drawPendingClips(
        filter: (job: ClipJob) => boolean = () => true,
        progress: (done: number, total: number) => void = () => {},
    ): Promise<void> {
        const next = running.then(() => run(filter, progress));
        running = next.catch(() => undefined);
        return next;
    }

    /** Clears records whose files are gone, then draws what is pending in the chosen scenes. */
    async function redrawClips(
        sceneIndexes?: readonly number[],
        progress?: (done: number, total: number) => void,
    ): Promise<Project | null> {
        const project = deps.project();
        if (!project) return null;
        const ids = sceneIndexes
            ? new Set(sceneIndexes.map((i) => project.scenes[i]?.id).filter((id): id is string => !!id))
            : undefined;
        const missing = await deps.missingFiles(clipPaths(project, ids)).catch(() => [] as string[]);
        for (const { sceneId, shotId } of shotsWithMissingClips(project, new Set(missing)))
            deps.setCardClip(project.id, sceneId, shotId, undefined);
        await drawPendingClips((job) => !ids || ids.has(job.scene.id), progress);
        return deps.project();
    }

    /**
     * Redraws pending clips 900 ms after the open project last changed, unless `busy` says another
     * pipeline is at work. Answers the operation that stops watching.
     */
    function watchForRedraw(subscribe: (onChange: () => void) => () => void, busy: () => boolean): () => void {
        let timer: ReturnType<typeof setTimeout> | undefined;
        const fire = () => {
            timer = undefined;
            const project = deps.project();
            if (!project || busy()) return;
            if (listDrawnClipJobs(project).some((job) => !job.drawn)) void drawPendingClips();
        };
        const unsubscribe = subscribe(() => {
            if (timer !== undefined) clearTimeout(timer);
            timer = setTimeout(fire, REDRAW_DELAY_MS);
        });
        return () => {
            if (timer !== undefined) clearTimeout(timer);
            unsubscribe();
        };
    }

    return { status, drawPendingClips, redrawClips, watchForRedraw };
}
