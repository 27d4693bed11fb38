// The MP4 export: checks the files of the request, asks where to save, renders with progress, encoder notices and
// cancel, then saves subtitles beside the video. The flow is a small state machine over injected commands, events,
// dialogs and clock, so the dialog only draws its state.

import { isBoardScene } from "../draw/board/boardClip";
import type { Project } from "../project/document";
import { sceneShots } from "../project/timing";
import {
    assembleRequest,
    assembleSources,
    frameSizeAt,
    safeRenderName,
    subtitlesPath,
    subtitleScenes,
} from "./assemble";
import { PREPARE_TEXT, prepareProject, type PrepareStep } from "./prepare";
import type { RenderRequest } from "./request";
import { joinList } from "../plan/storyMarks";

export type ExportPhase = "rendering" | "problems" | "done" | "error" | "cancelled";
export type StepId = "prepare" | "scenes" | "join" | "picture" | "sound";

export interface RenderProblem {
    fatal: boolean;
    origin: string;
    problem: string;
    path: string;
}

export interface RenderProgress {
    phase: string;
    value: number;
    message: string;
    detail?: string;
}

export interface EncoderNotice {
    label: string;
    hardware: boolean;
    device?: string;
}

export const OUTSIDE_WINDOW = "Rendering runs only in the Lumarro desktop app.";
export const PROJECT_CLOSED = "The project was closed.";

/** The dialog header of a phase. */
export function exportHeading(phase: ExportPhase, problems: readonly RenderProblem[]): string {
    switch (phase) {
        case "rendering":
            return "Exporting your video";
        case "problems":
            return problems.some((p) => p.fatal) ? "Some files are missing" : "Check before exporting";
        case "done":
            return "Your video is ready";
        case "error":
            return "Export failed";
        case "cancelled":
            return "Export cancelled";
    }
}

/** The text around the problem list. */
export function problemsText(problems: readonly RenderProblem[]): {
    lead: string;
    tail?: string;
    exportAnyway: boolean;
} {
    const fatal = problems.filter((p) => p.fatal).length;
    if (fatal > 0) {
        const files = fatal === 1 ? "1 file" : `${fatal} files`;
        return {
            lead: `${files} this video needs can't be used. Nothing has been rendered`,
            tail: "Make them again or put them back, then export.",
            exportAnyway: false,
        };
    }
    return {
        lead: "Nothing has been rendered yet. You can fix these first, or export the video as it is.",
        exportAnyway: true,
    };
}

export const STEP_LABELS: Record<Exclude<StepId, "picture">, string> = {
    prepare: "Prepare",
    scenes: "Scenes",
    join: "Join",
    sound: "Sound",
};

/** The steps shown for a request: the picture step only when the request burns captions, lays layers or a finish. */
export function exportSteps(req: RenderRequest): { id: StepId; label: string }[] {
    const captions = req.caption.enabled && req.scenes.some((s) => s.words.length > 0);
    const layers = req.overlays.length > 0 || req.graphics.length > 0;
    const picture = captions ? "Captions" : layers ? "Layers" : req.look?.finish ? "Finish" : undefined;
    const steps: { id: StepId; label: string }[] = [
        { id: "prepare", label: STEP_LABELS.prepare },
        { id: "scenes", label: STEP_LABELS.scenes },
        { id: "join", label: STEP_LABELS.join },
    ];
    if (picture) steps.push({ id: "picture", label: picture });
    steps.push({ id: "sound", label: STEP_LABELS.sound });
    return steps;
}

const PHASE_TEXT: Record<string, string> = {
    prepare: "Preparing…",
    scenes: "Rendering scenes…",
    concat: "Joining scenes…",
    layers: "Compositing layers…",
    captions: "Burning captions…",
    audio: "Mixing the sound…",
};

const PHASE_STEP: Record<string, StepId> = {
    prepare: "prepare",
    scenes: "scenes",
    concat: "join",
    captions: "picture",
    layers: "picture",
    audio: "sound",
};

export function progressStatus(p: RenderProgress): string {
    return p.message || PHASE_TEXT[p.phase] || "Rendering…";
}

export function progressStep(phase: string): StepId {
    return PHASE_STEP[phase] ?? "scenes";
}

/** "M:SS", or "H:MM:SS" from one hour. */
export function clockText(ms: number): string {
    return clockOfSeconds(Math.max(0, Math.floor(ms / 1000)));
}

/** Whole seconds as "M:SS", or "H:MM:SS" from one hour. */
export function clockOfSeconds(total: number): string {
    const h = Math.floor(total / 3600);
    const m = Math.floor((total % 3600) / 60);
    const s = String(total % 60).padStart(2, "0");
    return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

/** The time left from the elapsed time and the progress, or "Estimating time…" while too early to tell. */
export function timeLeftText(elapsedMs: number, p: number | null): string {
    if (p === null || !(p > 0.02) || !(elapsedMs > 8000)) return "Estimating time…";
    const left = (elapsedMs * (1 - p)) / p;
    if (left < 45_000) return "less than a minute left";
    const minutes = Math.round(left / 60_000);
    if (minutes < 60) return `about ${minutes} min left`;
    const h = Math.floor(minutes / 60);
    const m = minutes % 60;
    return `about ${h} h${m !== 0 ? ` ${m} min` : ""} left`;
}

export function encoderLine(e: EncoderNotice | undefined): string {
    if (!e) return "Choosing the encoder…";
    if (!e.hardware) return "CPU · x264 software encoding";
    return e.device ? `GPU · ${e.device} · ${e.label}` : `GPU · ${e.label}`;
}

/** The hint under the progress, from the video's length (the sum of the request's scene durations). */
export function minimizeHint(lengthMs: number): string {
    return lengthMs > 20 * 60_000
        ? "Long videos take a while. You can minimize the app — progress shows on the taskbar."
        : "You can minimize the app — progress shows on the taskbar.";
}

/** The shown progress moved 12 % of the way to the latest value, snapped when the gap is under 0.0005. */
export function easeProgress(shown: number, target: number): number {
    const gap = target - shown;
    return Math.abs(gap) < 0.0005 ? target : shown + gap * 0.12;
}

/** The percentage and bar width of the shown progress: "—" before the first value, the bar at least 2 % wide. */
export function progressDisplay(shown: number | null): { text: string; barPercent: number } {
    if (shown === null) return { text: "—", barPercent: 2 };
    const p = Math.max(0, Math.min(1, shown));
    return { text: `${Math.floor(p * 100)}%`, barPercent: Math.max(2, p * 100) };
}

/** The line under the header: aspect ratio, frame size once known, frame rate and length. */
export function exportSubtitle(
    aspectRatio: string,
    size: { width: number; height: number } | undefined,
    fps: number,
    lengthMs: number,
): string {
    const parts = [aspectRatio];
    if (size) parts.push(`${size.width} × ${size.height}`);
    parts.push(`${fps} fps`);
    if (lengthMs > 0) parts.push(`${clockText(lengthMs)} long`);
    return parts.join(" · ");
}

/**
 * What the dialog says when captions are on but voiced scenes have no word timings: the burned captions are made
 * from the words' timings, so those scenes are exported without them (the subtitles file spreads their words by
 * length). None when captions are off or every voiced scene is timed.
 */
export function captionsLeftOut(project: Pick<Project, "caption" | "scenes">): string | undefined {
    if (!project.caption.enabled) return undefined;
    const untimed = project.scenes.flatMap((s, i) =>
        s.audio?.path.trim() && s.narration.trim() !== "" && !(s.words?.length ?? 0) ? [i + 1] : [],
    );
    if (untimed.length === 0) return undefined;
    const one = untimed.length === 1;
    const their = one ? "its" : "their";
    return (
        `Captions are on, but ${one ? "scene" : "scenes"} ${joinList(untimed.map(String))} ${one ? "has" : "have"} no word ` +
        `timings yet, so ${their} captions are left out of this video; the subtitles file spreads ${their} words by ` +
        `length. Time ${their} captions on the Voice stage (it needs a transcription key in Settings), then export again.`
    );
}

/** Export MP4 is offered once some shot has a picture or is a motion graphic, or a board has something to draw. */
export function exportEnabled(project: Pick<Project, "scenes" | "sourceMode" | "director" | "whiteboard">): boolean {
    return project.scenes.some(
        (scene) =>
            sceneShots(scene, project.sourceMode).some(
                (s) => s.footage === "motion-graphic" || (s.visual !== undefined && s.visual.path.trim() !== ""),
            ) || isBoardScene(project, scene),
    );
}

/** The default file of the save dialog: the native render path, else a cleaned name with the extension. */
export async function defaultRenderPath(
    renderPath: (id: string, name: string) => Promise<string>,
    project: Pick<Project, "id" | "title">,
): Promise<string> {
    const name = project.title.trim() === "" ? "video" : project.title;
    try {
        return await renderPath(project.id, name);
    } catch {
        return `${safeRenderName(name)}.mp4`;
    }
}

export interface ExportDeps {
    inWindow: () => boolean;
    /** The open project as it stands now: the request is assembled from it once the preparing steps are done. */
    project: () => Project | null;
    /** The steps that bring the project up to date (converted words, drawn clips), in order. */
    prepare?: readonly PrepareStep[];
    check: (req: RenderRequest) => Promise<RenderProblem[]>;
    renderPath: (id: string, name: string) => Promise<string>;
    saveDialog: (defaultPath: string) => Promise<string | null>;
    renderVideo: (req: RenderRequest) => Promise<unknown>;
    cancel: () => Promise<unknown>;
    onProgress: (fn: (p: RenderProgress) => void) => () => void;
    onEncoder: (fn: (e: EncoderNotice) => void) => () => void;
    saveSubtitles: (scenes: unknown, path: string) => Promise<number>;
    /** Records the finished export in the project (rendered time, path). */
    finished: (outPath: string, atMs: number) => void;
    /** Records the exported video's editing choices in the edit memory. */
    rememberEdit?: (project: Project, atMs: number) => void;
    hasFocus: () => boolean;
    requestAttention: () => void;
    /** Taskbar progress in percent, a bar without a known value, or none. */
    setTaskbar: (progress: number | "indeterminate" | null) => void;
    now: () => number;
}

export interface ExportState {
    phase: ExportPhase;
    status: string;
    detail: string;
    progress: number | null;
    step: StepId;
    steps: { id: StepId; label: string }[];
    encoder?: EncoderNotice;
    encoderNote?: string;
    problems: RenderProblem[];
    error?: string;
    outPath?: string;
    startedAt?: number;
    renderedMs?: number;
    subtitles?: { saved: true; file: string } | { saved: false; error: string };
    /** Why some scenes are exported without their burned captions; none when all have theirs. */
    captionsNote?: string;
    muted: boolean;
    cancel: "idle" | "asking" | "cancelling";
    width: number;
    height: number;
    fps: number;
    lengthMs: number;
    closed: boolean;
}

function fileName(path: string): string {
    return path.split(/[\\/]/).pop() ?? path;
}

function message(err: unknown): string {
    return err instanceof Error ? err.message : String(err);
}

export class ExportFlow {
    state: ExportState;
    private request?: RenderRequest;
    private cancelSent = false;
    private started = false;
    private unlisten: (() => void)[] = [];

    constructor(
        private project: Project,
        private readonly deps: ExportDeps,
        private readonly changed: (s: ExportState) => void = () => {},
    ) {
        const { width, height } = frameSizeAt(project.aspectRatio, 1);
        this.state = {
            phase: "rendering",
            status: "",
            detail: "",
            progress: null,
            step: "prepare",
            steps: [],
            problems: [],
            muted: false,
            cancel: "idle",
            width,
            height,
            fps: project.fps,
            lengthMs: 0,
            closed: false,
        };
    }

    private set(patch: Partial<ExportState>): void {
        this.state = { ...this.state, ...patch };
        this.changed(this.state);
    }

    /** Runs the export from the start: preparation, check, save dialog and render. */
    async start(): Promise<void> {
        if (this.started) return;
        this.started = true;
        if (!this.deps.inWindow()) return this.set({ phase: "error", error: OUTSIDE_WINDOW });
        // Each step's words show from its start, before it has a count: it may first wait, for a file sweep or a
        // drawing already under way.
        const steps = this.deps.prepare?.map((step) => ({
            ...step,
            run: (...args: Parameters<PrepareStep["run"]>) => {
                this.set({ status: PREPARE_TEXT[step.id], detail: "" });
                return step.run(...args);
            },
        }));
        try {
            await prepareProject(steps, undefined, (id, done, total) =>
                this.set({ status: PREPARE_TEXT[id], detail: `${done} of ${total}` }),
            );
        } catch (err) {
            return this.set({ phase: "error", error: message(err) });
        }
        // The steps may have stored new clips and words: the request is made from the project as they left it.
        const project = this.deps.project();
        if (!project || project.id !== this.project.id) return this.set({ phase: "error", error: PROJECT_CLOSED });
        this.project = project;
        const { width, height } = frameSizeAt(project.aspectRatio, 1);
        const req = assembleRequest(project, { width, height, outPath: "", sources: assembleSources(project) });
        this.request = req;
        const lengthMs = req.scenes.reduce((a, s) => a + s.durationMs, 0);
        this.set({
            status: "Checking your files…",
            detail: "",
            steps: exportSteps(req),
            fps: req.fps,
            lengthMs,
            captionsNote: captionsLeftOut(project),
        });
        let problems: RenderProblem[] = [];
        try {
            problems = (await this.deps.check(req)) ?? [];
        } catch {
            problems = [];
        }
        if (problems.length > 0) return this.set({ phase: "problems", problems });
        await this.saveAndRender();
    }

    /** Continues past problems that are not fatal with the request already built. */
    async exportAnyway(): Promise<void> {
        if (this.state.phase !== "problems" || this.state.problems.some((p) => p.fatal)) return;
        this.set({ phase: "rendering" });
        await this.saveAndRender();
    }

    private async saveAndRender(): Promise<void> {
        const req = this.request!;
        this.set({ status: "Choosing where to save…" });
        const fallback = await defaultRenderPath(this.deps.renderPath, this.project);
        const chosen = await this.deps.saveDialog(fallback);
        if (!chosen) return this.close();
        const startedAt = this.deps.now();
        req.outPath = chosen;
        this.set({ status: "Getting your scenes ready…", outPath: chosen, startedAt });
        this.deps.setTaskbar("indeterminate");
        this.unlisten.push(
            this.deps.onEncoder((e) => {
                const before = this.state.encoder;
                const encoderNote =
                    before?.hardware && !e.hardware
                        ? `moved off ${before.label} after an error`
                        : this.state.encoderNote;
                this.set({ encoder: e, encoderNote });
            }),
            this.deps.onProgress((p) => {
                this.set({
                    status: progressStatus(p),
                    detail: p.detail ?? "",
                    progress: p.value,
                    step: progressStep(p.phase),
                });
                if (!this.state.closed && Number.isFinite(p.value)) this.deps.setTaskbar(Math.round(p.value * 100));
            }),
        );
        try {
            await this.deps.renderVideo(req);
        } catch (err) {
            this.stopListening();
            this.deps.setTaskbar(null);
            const text = message(err);
            if (this.cancelSent && text === "cancelled") return this.set({ phase: "cancelled", cancel: "idle" });
            return this.set({ phase: "error", error: text, cancel: "idle" });
        }
        this.stopListening();
        this.deps.setTaskbar(null);
        const renderedMs = this.deps.now() - startedAt;
        const finishedAt = this.deps.now();
        this.deps.finished(chosen, finishedAt);
        try {
            this.deps.rememberEdit?.(this.project, finishedAt);
        } catch {
            // The memory only guides the next video; the export itself succeeded.
        }
        const srt = subtitlesPath(chosen);
        let subtitles: ExportState["subtitles"];
        try {
            const scenes = subtitleScenes(this.project, assembleSources(this.project));
            const n = await this.deps.saveSubtitles(scenes, srt);
            if (n > 0) subtitles = { saved: true, file: fileName(srt) };
        } catch (err) {
            subtitles = { saved: false, error: message(err) };
        }
        let focused = true;
        try {
            focused = this.deps.hasFocus();
        } catch {
            focused = true;
        }
        if (!focused) this.deps.requestAttention();
        this.set({ phase: "done", progress: 1, renderedMs, subtitles, muted: !focused, cancel: "idle" });
    }

    /** The Cancel button: the first press asks, the second (after "Yes, cancel") stops the render. */
    async pressCancel(): Promise<void> {
        if (this.state.phase !== "rendering" || this.state.cancel === "cancelling") return;
        if (this.state.cancel === "idle") return this.set({ cancel: "asking" });
        this.cancelSent = true;
        this.set({ cancel: "cancelling", status: "Cancelling…" });
        try {
            await this.deps.cancel();
        } catch {
            // The render's own answer decides what is shown.
        }
    }

    keepGoing(): void {
        if (this.state.cancel === "asking") this.set({ cancel: "idle" });
    }

    close(): void {
        this.stopListening();
        this.deps.setTaskbar(null);
        this.set({ closed: true });
    }

    private stopListening(): void {
        for (const off of this.unlisten.splice(0)) off();
    }
}
