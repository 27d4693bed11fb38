// Drawing every pending clip of the open project, one at a time: the job list, the missing-file
// sweep, and the failed set that the interface shows. Every kind is drawn the same way, through its
// row of the table of drawn kinds.
import type { DrawnClip, Project } from "../../project/document";
import { type AnyCanvas, context2d } from "../canvas";
import {
    CLIP_KINDS,
    clipKind,
    listDrawnClipJobs,
    storedClips,
    uniquePaths,
    type ClipJob,
    type ClipKindRow,
    type PaintDeps,
    type RecordWrite,
} from "./clipKinds";
import { LeftProject, projectFps, streamDrawnClip, type StreamDeps } from "./streamClip";

export interface RunnerDeps extends StreamDeps<AnyCanvas>, PaintDeps {
    project: () => Project | null;
    /** Stores (or clears) a clip record when that project is still open. */
    writeRecord: (projectId: string, write: RecordWrite) => void;
    warn: (message: string) => void;
    /** The given paths whose files do not exist. */
    missingFiles: (paths: string[]) => Promise<string[]>;
    /** The table of drawn kinds; the application's own unless another is given. */
    kinds?: readonly ClipKindRow[];
    /**
     * The conversion of the on-screen words into another language or script: `due` says the open project
     * wants it now (with words still shown as written), `convert` runs it (its failure only warns). Clips are drawn in the converted words.
     */
    screenText?: { due: () => boolean; convert: () => Promise<void> };
    /** Told after the item being drawn or the failed set changed, for the views that show them. */
    onStatus?: (status: DrawStatus) => void;
}

export interface DrawStatus {
    current: { kind: string; sceneId: string; shotId?: string; sceneNumber: number } | null;
    /** "sceneId/shotId/kind" of the jobs whose last attempt failed. */
    failed: Set<string>;
}

export const REDRAW_DELAY_MS = 900;

const itemName = (sceneId: string, shotId: string | undefined, kind: string) => `${sceneId}/${shotId ?? ""}/${kind}`;
/** The name of a job in the failed set: "sceneId/shotId/kind". */
export const jobName = (job: ClipJob) => itemName(job.scene.id, job.shot?.id, job.kind);

/** Draws the clip of a job from the project's current inputs and answers its record. */
export async function renderDrawnClip(
    deps: RunnerDeps,
    row: ClipKindRow,
    project: Project,
    job: ClipJob,
): Promise<DrawnClip> {
    const spec = row.inputs(project, job);
    const assets = await row.prepare(deps, spec);
    const visual = await streamDrawnClip(deps, project, job.scene.id, job.shot?.id ?? "", {
        ...row.format(spec, assets),
        draw: (canvas, t) => row.paint(context2d(canvas), spec, t, assets),
        keep: row.keep(job.scene, job.shot),
        mediaId: row.mediaId(job.scene, job.shot),
    });
    const record = { path: visual.path, key: row.key(spec) };
    if (!row.finish) return record;
    if (deps.openProjectId() !== project.id) throw new LeftProject();
    return row.finish({ ...deps, fps: projectFps(project.fps) }, project, job, assets, record);
}

export function createClipRunner(deps: RunnerDeps) {
    const kinds = deps.kinds ?? CLIP_KINDS;
    const status: DrawStatus = { current: null, failed: new Set() };
    const told = () => deps.onStatus?.(status);
    let running: Promise<unknown> = Promise.resolve();
    // How far the run under way is, and the drawings waiting for it that show its progress as theirs meanwhile.
    let underWay: { done: number; total: number } | null = null;
    const followers = new Set<(done: number, total: number) => void>();
    let failedFor: string | undefined;
    // One drawing at a time, in the order asked: two drawings of one item would stream into the same stored clip.
    let drawing: Promise<unknown> = Promise.resolve();
    // Turns taken by drawings on request, and the turn in which each item was last drawn on request.
    let turns = 0;
    const drawnOnRequest = new Map<string, number>();

    function inTurn<T>(work: () => Promise<T>): Promise<T> {
        const next = drawing.then(work);
        drawing = next.catch(() => undefined);
        return next;
    }

    /** The failures are the open project's: another project's (whose ids may be the same) go once it is left. */
    function failuresOf(projectId: string): void {
        if (failedFor !== projectId && status.failed.size > 0) {
            status.failed.clear();
            told();
        }
        failedFor = projectId;
    }

    /** Draws one job of a run and stores its record; answers false once its project is no longer open. */
    async function drawJob(projectId: string, job: ClipJob, listedAt: number): Promise<boolean> {
        const project = deps.project();
        if (!project || project.id !== projectId) return false;
        if ((drawnOnRequest.get(jobName(job)) ?? 0) > listedAt) return true;
        const sceneNumber = project.scenes.findIndex((s) => s.id === job.scene.id) + 1;
        status.current = { kind: job.kind, sceneId: job.scene.id, shotId: job.shot?.id, sceneNumber };
        told();
        const row = clipKind(job.kind, kinds)!;
        try {
            const record = await renderDrawnClip(deps, row, project, job);
            if (status.failed.delete(jobName(job))) told();
            deps.writeRecord(project.id, row.write(job.scene, job.shot, record));
        } catch (error) {
            if (error instanceof LeftProject) return false;
            deps.warn(`${row.warning(sceneNumber, job)} (${String(error)})`);
            status.failed.add(jobName(job));
            told();
        }
        return true;
    }

    async function run(
        filter: (job: ClipJob) => boolean,
        progress: (done: number, total: number) => void,
    ): Promise<void> {
        const start = deps.project();
        if (!start) return;
        failuresOf(start.id);
        const jobs = listDrawnClipJobs(start, kinds).filter((job) => !job.drawn && filter(job));
        const listedAt = turns;
        // A run with nothing to draw leaves what the drawings waiting for it show as it is.
        const report = (done: number) => {
            progress(done, jobs.length);
            if (jobs.length === 0) return;
            underWay = { done, total: jobs.length };
            for (const follower of followers) follower(done, jobs.length);
        };
        try {
            report(0);
            for (const [done, job] of jobs.entries()) {
                if (!(await inTurn(() => drawJob(start.id, job, listedAt)))) break;
                report(done + 1);
            }
        } finally {
            underWay = null;
        }
        status.current = null;
        told();
    }

    /**
     * Shows `progress` the progress of the runs under way (at once, then as they go) until the answered operation
     * stops it, which answers whether it showed any: a drawing that waits for them tells how far they are.
     */
    function follow(progress: (done: number, total: number) => void): () => boolean {
        let shown = false;
        const follower = (done: number, total: number) => {
            shown = true;
            progress(done, total);
        };
        followers.add(follower);
        if (underWay) follower(underWay.done, underWay.total);
        return () => {
            followers.delete(follower);
            return shown;
        };
    }

    /**
     * Queues a run; `progress` follows the runs before it until its own starts. When it showed one and its own run
     * finds nothing left to draw, that run's count stays shown.
     */
    function queueRun(
        filter: (job: ClipJob) => boolean,
        progress: (done: number, total: number) => void,
        following = follow(progress),
    ): Promise<void> {
        const next = running.then(() => {
            const waited = following();
            return run(filter, (done, total) => (total > 0 || !waited) && progress(done, total));
        });
        running = next.catch(() => undefined);
        return next;
    }

    /**
     * Draws the pending jobs that pass the filter; runs never overlap. While it waits for a run under way, `progress`
     * is told that run's.
     */
    function drawPendingClips(
        filter: (job: ClipJob) => boolean = () => true,
        progress: (done: number, total: number) => void = () => {},
    ): Promise<void> {
        return queueRun(filter, progress);
    }

    /**
     * Clears records whose files are gone, converts the on-screen words when that is due, then draws what is
     * pending in the chosen scenes. From the start, `progress` is told the progress of a run under way (the redraw
     * after an edit), which this drawing waits for, until its own run starts.
     */
    async function redrawClips(
        sceneIndexes?: readonly number[],
        progress: (done: number, total: number) => void = () => {},
    ): Promise<Project | null> {
        const project = deps.project();
        if (!project) return null;
        const following = follow(progress);
        try {
            const ids = sceneIndexes
                ? new Set(sceneIndexes.map((i) => project.scenes[i]?.id).filter((id): id is string => !!id))
                : undefined;
            const stored = storedClips(project, ids, kinds);
            const paths = uniquePaths(stored.flatMap((s) => s.paths));
            const missing = new Set(paths.length > 0 ? await deps.missingFiles(paths).catch(() => [] as string[]) : []);
            for (const s of stored) if (s.paths.some((p) => missing.has(p))) deps.writeRecord(project.id, s.clear);
            if (deps.screenText?.due()) await deps.screenText.convert();
            await queueRun((job) => !ids || ids.has(job.scene.id), progress, following);
        } finally {
            following();
        }
        return deps.project();
    }

    /**
     * Redraws pending clips 900 ms after the open project last changed, unless `busy` says another
     * pipeline is at work; when the on-screen words are due to be converted, converts them instead.
     * `shown` holds the start until the page has drawn the change (drawing a clip keeps the page's thread
     * busy for a while, and the screen showing the change goes first). Answers the operation that stops watching.
     */
    function watchForRedraw(
        subscribe: (onChange: () => void) => () => void,
        busy: () => boolean,
        shown: (go: () => void) => void = (go) => go(),
    ): () => void {
        let timer: ReturnType<typeof setTimeout> | undefined;
        let stopped = false;
        const fire = () => {
            timer = undefined;
            shown(start);
        };
        const start = () => {
            // A change since then waits for its own quiet time; a watch stopped meanwhile starts nothing.
            if (timer !== undefined || stopped) return;
            const project = deps.project();
            if (!project || busy()) return;
            // The conversion redraws what its new words change: it goes alone, and the next change draws the rest.
            if (deps.screenText?.due()) {
                void deps.screenText.convert();
                return;
            }
            if (listDrawnClipJobs(project, kinds).some((job) => !job.drawn)) void drawPendingClips();
        };
        const unsubscribe = subscribe(() => {
            const open = deps.project();
            if (open) failuresOf(open.id);
            if (timer !== undefined) clearTimeout(timer);
            timer = setTimeout(fire, REDRAW_DELAY_MS);
        });
        return () => {
            stopped = true;
            if (timer !== undefined) clearTimeout(timer);
            unsubscribe();
        };
    }

    /**
     * Draws one item outside the runs (the Draw button of a shot) in its turn: after the drawing under way, before the
     * runs' next jobs. A run listed before it then skips that item, drawn since from the project as it stood later.
     */
    function drawOnRequest<T>(
        item: { kind: string; sceneId: string; shotId?: string },
        work: () => Promise<T>,
    ): Promise<T> {
        return inTurn(async () => {
            const turn = ++turns;
            const name = itemName(item.sceneId, item.shotId, item.kind);
            const sceneNumber = (deps.project()?.scenes.findIndex((s) => s.id === item.sceneId) ?? -1) + 1;
            status.current = { ...item, sceneNumber };
            told();
            try {
                const result = await work();
                drawnOnRequest.set(name, turn);
                status.failed.delete(name);
                return result;
            } catch (error) {
                if (!(error instanceof LeftProject)) status.failed.add(name);
                throw error;
            } finally {
                status.current = null;
                told();
            }
        });
    }

    return { status, drawPendingClips, redrawClips, watchForRedraw, drawOnRequest };
}
