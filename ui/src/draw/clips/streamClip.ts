// Turning a drawing into a video clip: every frame is drawn, encoded and uploaded to the native
// side (up to six uploads at a time), which feeds each one, in frame order, straight to its video
// encoder while the next frames are drawn; the clip is stored when the last frame is in.
// Where the canvas hands out its raw pixels, those are uploaded instead of an encoded picture, so
// no picture is encoded on the page nor decoded again for the clip.
// Everything outside the drawing (bridge, clock, job ids, yielding) is handed in.
import type { VisualAsset } from "../../project/document";
import { LIMITS } from "../../project/limits";

export class LeftProject extends Error {
    constructor() {
        super("The project was closed while a clip was being drawn.");
        this.name = "LeftProject";
    }
}

/**
 * The native side did not make the clip from the frames it was sent: it refused a frame (one that never came, one
 * that did not fit) or the clip's encoding. The message is the native side's own, for the log.
 */
export class ClipNotMade extends Error {
    constructor(refusal: unknown) {
        super(refusal instanceof Error ? refusal.message : String(refusal));
        this.name = "ClipNotMade";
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

/**
 * What the native side needs to encode a frame as it arrives: the clip's rate and transparency, and for raw pixels
 * (8-bit RGBA, not premultiplied) their size.
 */
export interface FrameStream {
    fps: number;
    alpha: boolean;
    width?: number;
    height?: number;
}

export interface ClipBridge {
    /** Uploads an encoded picture, or raw pixels when `stream` gives their size. */
    frame(job: string, index: number, bytes: ArrayBuffer, stream: FrameStream): Promise<unknown>;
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
    /** The frame's raw RGBA pixels, read now; absent where the native side cannot take them. */
    pixels?: () => ArrayBuffer;
}

/**
 * Where one clip's time went, in ms: drawing, taking each frame from the canvas (pixels read or
 * an encoding started), encoding (from start to bytes, on the encoders), uploading (from bytes to
 * the native side's answer), finishing (graphic_finish) and the whole, from the first frame on.
 * Encoding and uploading overlap the drawing, so their sums may exceed the whole.
 */
export interface ClipTimes {
    frames: number;
    raw: boolean;
    drawMs: number;
    takeMs: number;
    encodeMs: number;
    uploadMs: number;
    finishMs: number;
    wallMs: number;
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
    /** Told where the time of each finished clip went. */
    onTimes?: (times: ClipTimes) => void;
}

export const MAX_IN_FLIGHT = 6;
export const YIELD_EVERY_MS = 16;

/** Frames per second of a project: its fps rounded, from 1 to the most a video has; 30 when unset or 0. */
export function projectFps(fps: unknown): number {
    const n = typeof fps === "number" && Number.isFinite(fps) && fps > 0 ? fps : 30;
    return Math.min(LIMITS.fps, Math.max(1, Math.round(n)));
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
        const { canvas, encode, pixels } = deps.makeCanvas(spec.width, spec.height);
        const type = spec.jpeg ? "image/jpeg" : "image/png";
        const alpha = spec.alpha === true;
        const stream: FrameStream = pixels ? { width: spec.width, height: spec.height, fps, alpha } : { fps, alpha };
        const times: ClipTimes = {
            frames: count,
            raw: pixels !== undefined,
            drawMs: 0,
            takeMs: 0,
            encodeMs: 0,
            uploadMs: 0,
            finishMs: 0,
            wallMs: 0,
        };
        const start = deps.now();
        let lastYield = start;
        for (let i = 0; i < count; i++) {
            stillOpen();
            checkUploads();
            const drawStart = deps.now();
            spec.draw(canvas, (i * 1000) / fps);
            const taken = deps.now();
            const encoded = pixels ? Promise.resolve(pixels()) : encode(type, spec.jpeg ? 0.95 : undefined);
            const encodeStart = deps.now();
            times.drawMs += taken - drawStart;
            times.takeMs += encodeStart - taken;
            const upload: Promise<void> = encoded
                .then((bytes) => {
                    const sent = deps.now();
                    if (!pixels) times.encodeMs += sent - encodeStart;
                    return deps.bridge.frame(job, i, bytes, stream).then(
                        () => {
                            times.uploadMs += deps.now() - sent;
                        },
                        (refusal: unknown) => {
                            throw new ClipNotMade(refusal);
                        },
                    );
                })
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
        const finishStart = deps.now();
        const visual = await deps.bridge
            .finish(project.id, spec.mediaId ?? shotMediaId(sceneId, shotId), job, fps, keep, alpha)
            .catch((refusal: unknown) => {
                throw new ClipNotMade(refusal);
            });
        const end = deps.now();
        deps.onTimes?.({ ...times, finishMs: end - finishStart, wallMs: end - start });
        return visual;
    } catch (error) {
        await Promise.allSettled(inFlight);
        deps.bridge.discard(job).catch(() => undefined);
        throw error;
    }
}
