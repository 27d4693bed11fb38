// The timeline's preview render: a half-size proxy of the whole video or of one scene, written to a scratch file,
// with progress, Cancel and the failures shown in the bar. A small state machine over injected commands and
// events, so the pane only draws its state.

import type { Project, Scene, Shot } from "../project/document";
import { sceneShots } from "../project/timing";
import { assembleRequest, assembleSources, previewOptions, requestRange } from "./assemble";
import { OUTSIDE_WINDOW, PROJECT_CLOSED, type RenderProgress } from "./exportFlow";
import { prepareLine, prepareProject, type PrepareStep } from "./prepare";
import type { RenderRequest } from "./request";

/** FNV-1a, 32 bits, over the UTF-8 bytes of a text; as eight hex digits. */
export function fnv1a32(text: string): string {
    let h = 0x811c9dc5;
    for (const byte of new TextEncoder().encode(text)) {
        h ^= byte;
        h = Math.imul(h, 0x01000193) >>> 0;
    }
    return h.toString(16).padStart(8, "0");
}

function shotPart(s: Shot) {
    return {
        id: s.id,
        picture: s.visual?.path ?? null,
        kind: s.visual?.kind ?? null,
        footage: s.footage,
        weight: s.weight,
        fromWord: s.fromWord ?? null,
        move: s.animation?.kenBurns ?? null,
        transition: s.transition ?? null,
        card: Object.entries(s).filter(([key]) => key.startsWith("graphic")),
        data: [s.chart, s.map, s.timeline, s.figures],
        treatment: s.photoTreatment ?? null,
    };
}

function scenePart(scene: Scene, sourceMode: string) {
    return {
        id: scene.id,
        narrationMs: scene.audio?.durationMs ?? null,
        audio: scene.audio?.path ?? null,
        heldMs: scene.durationMs ?? null,
        volume: scene.audioVolume ?? null,
        move: scene.animation?.kenBurns ?? null,
        words: scene.words?.length ?? 0,
        shots: sceneShots(scene, sourceMode).map(shotPart),
    };
}

/**
 * The signature of what a preview of one scene (its index) or of the whole video (null) is made from: changes
 * anywhere else in the project leave it as it is.
 */
export function previewSignature(project: Project, sceneIndex: number | null): string {
    const scenes =
        sceneIndex === null ? project.scenes : project.scenes[sceneIndex] ? [project.scenes[sceneIndex]] : [];
    const parts = {
        aspectRatio: project.aspectRatio,
        caption: project.caption,
        music: project.music,
        cardBackground: project.cardBackground,
        cardBackdrop: project.cardBackdrop ?? null,
        graphicsType: project.graphicsType ?? null,
        pacing: project.director?.pacing ?? null,
        layers: project.tracks,
        scenes: scenes.map((s) => scenePart(s, project.sourceMode)),
    };
    return fnv1a32(JSON.stringify(parts));
}

/** A rendered proxy: its file, the scene it shows (null for the whole video) and what it was made from. */
export interface Proxy {
    path: string;
    sceneIndex: number | null;
    /** Where the proxy's time 0 sits on the timeline. */
    startMs: number;
    signature: string;
}

/** Where a proxy's time 0 sits on the timeline: 0 for the whole video or the first scene, else its scene's start. */
export function proxyStartMs(project: Project, sceneIndex: number | null): number {
    if (sceneIndex === null) return 0;
    return requestRange(project, [sceneIndex]).window.startMs;
}

/** The line of a running preview render. */
export function renderingText(message: string | undefined, sceneIndex: number | null): string {
    if (sceneIndex !== null) return `Rendering scene ${sceneIndex + 1}…`;
    return message && message.trim() !== "" ? message : "Rendering preview…";
}

export interface PreviewRenderDeps {
    inWindow: () => boolean;
    /** The project as it stands now (after drawing, the assembly reads it afresh). */
    project: () => Project | null;
    scratchMp4: () => Promise<string>;
    /** The steps that bring the scenes about to render up to date (converted words, drawn clips), in order. */
    prepare?: readonly PrepareStep[];
    renderVideo: (req: RenderRequest) => Promise<unknown>;
    cancel: () => Promise<unknown>;
    onProgress: (fn: (p: RenderProgress) => void) => () => void;
}

export interface PreviewRenderState {
    rendering: boolean;
    /** The scene being rendered (null for the whole video). */
    sceneIndex: number | null;
    status: string;
    progress: number | null;
    cancelling: boolean;
    /** The failure shown in the bar until dismissed. */
    error?: string;
    proxy?: Proxy;
}

function message(err: unknown): string {
    return err instanceof Error ? err.message : String(err);
}

export class PreviewRender {
    state: PreviewRenderState = { rendering: false, sceneIndex: null, status: "", progress: null, cancelling: false };
    private cancelSent = false;

    constructor(
        private readonly deps: PreviewRenderDeps,
        private readonly changed: (s: PreviewRenderState) => void = () => {},
    ) {}

    private set(patch: Partial<PreviewRenderState>): void {
        this.state = { ...this.state, ...patch };
        this.changed(this.state);
    }

    /** Renders a proxy of one scene (its index) or of the whole video (null); the earlier proxy stays until done. */
    async start(sceneIndex: number | null): Promise<void> {
        if (this.state.rendering) return;
        if (!this.deps.inWindow()) return this.set({ error: OUTSIDE_WINDOW });
        if (!this.deps.project()) return;
        this.cancelSent = false;
        this.set({
            rendering: true,
            sceneIndex,
            status: renderingText(undefined, sceneIndex),
            progress: null,
            cancelling: false,
            error: undefined,
        });
        const indices = sceneIndex === null ? undefined : [sceneIndex];
        let off = () => {};
        try {
            const outPath = await this.deps.scratchMp4();
            await prepareProject(this.deps.prepare, indices, (id, done, total) =>
                this.set({ status: prepareLine(id, done, total) }),
            );
            const project = this.deps.project();
            if (!project) throw new Error(PROJECT_CLOSED);
            const req = assembleRequest(project, {
                ...previewOptions(project),
                outPath,
                sceneIndices: indices,
                sources: assembleSources(project, indices),
            });
            const proxy: Proxy = {
                path: outPath,
                sceneIndex,
                startMs: proxyStartMs(project, sceneIndex),
                signature: previewSignature(project, sceneIndex),
            };
            off = this.deps.onProgress((p) =>
                this.set({ status: renderingText(p.message, sceneIndex), progress: p.value }),
            );
            await this.deps.renderVideo(req);
            off();
            this.set({ rendering: false, cancelling: false, progress: 1, proxy });
        } catch (err) {
            off();
            const text = message(err);
            // Only this preview's own Cancel, answered exactly so, ends without a word.
            const ownCancel = this.cancelSent && text === "cancelled";
            this.set({ rendering: false, cancelling: false, progress: null, error: ownCancel ? undefined : text });
        }
    }

    /** Stops the running preview render. */
    async cancel(): Promise<void> {
        if (!this.state.rendering || this.state.cancelling) return;
        this.cancelSent = true;
        this.set({ cancelling: true });
        try {
            await this.deps.cancel();
        } catch {
            // The render's own answer decides what is shown.
        }
    }

    dismissError(): void {
        if (this.state.error !== undefined) this.set({ error: undefined });
    }

    /** Forgets the proxy (another project was opened). */
    reset(): void {
        this.set({ proxy: undefined, error: undefined });
    }
}
