// Turning a drawing into a video clip: every frame is drawn, encoded and uploaded to the native
// side (up to six uploads at a time), then the native side encodes the frames into a stored clip.
// Everything outside the drawing (bridge, clock, job ids, yielding) is handed in.
import type { VisualAsset } from "../../project/document";

export class LeftProject extends Error {
    constructor() {
        super("The project was closed while a clip was being drawn.");
        this.name = "LeftProject";
    }
}

export interface DrawnClipSpec<C = unknown> {
    width: number;
    height: number;
    /** Clip length, ms; ignored when `frames` is given. */
    clipMs: number;
    frames?: number;
    draw: (canvas: C, tMs: number) => void;
    jpeg?: boolean;
    alpha?: boolean;
    /** Paths of earlier clips the native side must not remove. */
    keep?: readonly string[];
    mediaId?: string;
}

export interface ClipBridge {
    frame(job: string, index: number, bytes: ArrayBuffer): Promise<unknown>;
    finish(
        projectId: string,
        mediaId: string,
        job: string,
        fps: number,
        keep: string[],
        alpha: boolean,
    ): Promise<VisualAsset>;
    discard(job: string): Promise<unknown>;
}

export interface ClipCanvas<C> {
    canvas: C;
    /** Starts encoding at once (the picture is taken now) and answers the bytes. */
    encode(type: "image/png" | "image/jpeg", quality?: number): Promise<ArrayBuffer>;
}

export interface StreamDeps<C = unknown> {
    bridge: ClipBridge;
    /** Id of the project open now, or null. */
    openProjectId: () => string | null;
    makeCanvas: (w: number, h: number) => ClipCanvas<C>;
    yieldToPage: () => Promise<void>;
    /** A monotonic clock in ms. */
    now: () => number;
    newJobId: () => string;
}

export const MAX_IN_FLIGHT = 6;
export const YIELD_EVERY_MS = 16;

/** Frames per second of a project: its fps rounded, at least 1; 30 when unset or 0. */
export function projectFps(fps: unknown): number {
    const n = typeof fps === "number" && Number.isFinite(fps) && fps > 0 ? fps : 30;
    return Math.max(1, Math.round(n));
}

export function frameCount(spec: Pick<DrawnClipSpec, "frames" | "clipMs">, fps: number): number {
    return spec.frames ?? Math.ceil((spec.clipMs / 1000) * fps) + 1;
}

/** Media id of a shot: the scene id for a scene's implicit single shot, else scene and shot ids. */
export function shotMediaId(sceneId: string, shotId: string): string {
    return shotId.endsWith("__solo") ? sceneId : `${sceneId}__${shotId}`;
}

export async function streamDrawnClip<C>(
    deps: StreamDeps<C>,
    project: { id: string; fps?: number },
    sceneId: string,
    shotId: string,
    spec: DrawnClipSpec<C>,
): Promise<VisualAsset> {
    const fps = projectFps(project.fps);
    const count = frameCount(spec, fps);
    const job = deps.newJobId();
    const inFlight = new Set<Promise<void>>();
    // The first upload the native side refused: the clip would have a gap, so it ends the clip.
    let rejected: { error: unknown } | null = null;
    const stillOpen = () => {
        if (deps.openProjectId() !== project.id) throw new LeftProject();
    };
    const checkUploads = () => {
        if (rejected) throw rejected.error;
    };
    try {
        const { canvas, encode } = deps.makeCanvas(spec.width, spec.height);
        const type = spec.jpeg ? "image/jpeg" : "image/png";
        let lastYield = deps.now();
        for (let i = 0; i < count; i++) {
            stillOpen();
            checkUploads();
            spec.draw(canvas, (i * 1000) / fps);
            const encoded = encode(type, spec.jpeg ? 0.95 : undefined);
            const upload: Promise<void> = encoded
                .then((bytes) => deps.bridge.frame(job, i, bytes))
                .then(
                    () => undefined,
                    (error: unknown) => {
                        rejected ??= { error };
                    },
                )
                .finally(() => inFlight.delete(upload));
            inFlight.add(upload);
            if (inFlight.size >= MAX_IN_FLIGHT) await Promise.race(inFlight);
            if (deps.now() - lastYield >= YIELD_EVERY_MS) {
                await deps.yieldToPage();
                lastYield = deps.now();
            }
        }
        await Promise.all(inFlight);
        stillOpen();
        checkUploads();
        const keep = (spec.keep ?? []).filter((path) => path !== "");
        return await deps.bridge.finish(
            project.id,
            spec.mediaId ?? shotMediaId(sceneId, shotId),
            job,
            fps,
            keep,
            spec.alpha === true,
        );
    } catch (error) {
        await Promise.allSettled(inFlight);
        deps.bridge.discard(job).catch(() => undefined);
        throw error;
    }
}
