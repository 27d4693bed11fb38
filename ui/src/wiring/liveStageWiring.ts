// The live stage's sources in the page: pictures loaded once per file, clips played in video elements kept in step
// with the playhead (moved when more than 150 ms off; a held clip keeps its last frame), the live painters of drawn
// kinds, and the sounds through the live mixer.

import { assetUrl, mediaUrl } from "../bridge/api";
import { LivePainters } from "../draw/clips/livePainters";
import { keepInPage, liveContext, type Source } from "../draw/live/paintLive";
import type { Project } from "../project/document";
import { paintLiveFrame, type LiveSources } from "../render/livePaint";
import { liveFrameAt } from "../render/liveStage";
import { appStore } from "../store/instance";
import { LiveMixer } from "../timeline/liveMixer";
import { mixSources } from "../timeline/mixer";
import { paintDeps } from "./drawnClips";
import { placeLookFilter } from "../draw/look/lookFilter";
import { readLook, type Look } from "../tables/looks";
import { placedShots } from "../timeline/captionsAndCuts";

/** How far a clip may be from its time before it is moved. */
const VIDEO_DRIFT_MS = 150;

let lookDefs: { svg: SVGSVGElement; key: string; ref: string } | undefined;

/** The project's colour look as a canvas filter, kept in one hidden SVG element of the page: "url(#…)" or "none". */
export function liveLookFilter(project: Project): string {
    const look = readLook(project.look);
    const key = JSON.stringify(look);
    if (lookDefs?.key === key && lookDefs.svg.isConnected) return lookDefs.ref;
    let svg = lookDefs?.svg;
    if (!svg || !svg.isConnected) {
        svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
        svg.setAttribute("width", "0");
        svg.setAttribute("height", "0");
        svg.setAttribute("aria-hidden", "true");
        svg.style.position = "absolute";
        document.body.appendChild(svg);
    }
    lookDefs = { svg, key, ref: placeLookFilter(svg, "live-look", look) };
    return lookDefs.ref;
}

export interface LiveStageSources extends LiveSources {
    /** Plays or pauses the clips and the sounds for the playhead. */
    step(project: Project, playheadMs: number, playing: boolean, volume: number): void;
    dispose(): void;
}

export function createLiveSources(onReady: () => void, live = true): LiveStageSources {
    const pictures = new Map<string, HTMLImageElement>();
    const videos = new Map<string, HTMLVideoElement>();
    const used = new Set<HTMLVideoElement>();
    const painters = new LivePainters(paintDeps, onReady);
    const mixer = new LiveMixer((path) => {
        const el = new Audio(mediaUrl(path));
        el.preload = "auto";
        return Object.assign(el, {
            release: () => {
                el.pause();
                el.removeAttribute("src");
                el.load();
            },
        });
    });
    let playing = false;
    let project: Project | undefined;
    return {
        picture(path) {
            let img = pictures.get(path);
            if (!img) {
                img = new Image();
                img.decoding = "async";
                img.onload = onReady;
                img.src = assetUrl(path);
                pictures.set(path, img);
            }
            return img.complete && img.naturalWidth > 0
                ? { source: img, width: img.naturalWidth, height: img.naturalHeight }
                : undefined;
        },
        video(path, atMs): Source | undefined {
            let v = videos.get(path);
            if (!v) {
                v = document.createElement("video");
                v.muted = true;
                v.preload = "auto";
                v.playsInline = true;
                v.onloadeddata = onReady;
                v.src = mediaUrl(path);
                videos.set(path, v);
            }
            used.add(v);
            const want = v.duration > 0 ? Math.min(atMs / 1000, v.duration - 0.04) : atMs / 1000;
            if (Math.abs(v.currentTime - want) * 1000 > VIDEO_DRIFT_MS) v.currentTime = Math.max(0, want);
            if (playing && v.paused && atMs / 1000 < v.duration) void v.play().catch(() => undefined);
            if (!playing && !v.paused) v.pause();
            return v.readyState >= 2 ? { source: v, width: v.videoWidth, height: v.videoHeight } : undefined;
        },
        painters(shot, role) {
            if (!project) return [];
            const hook = shot.layer === "hook";
            return painters.forShot(project, shot.scene.id, shot.shot.id, role, (kind) => (kind === "hook") === hook);
        },
        step(p, playheadMs, nowPlaying, volume) {
            project = p;
            playing = nowPlaying;
            for (const v of videos.values()) if (!used.has(v) && !v.paused) v.pause();
            used.clear();
            if (live) mixer.frame(mixSources(p), playheadMs, nowPlaying, volume);
        },
        dispose() {
            mixer.frame([], 0, false, 0);
            for (const v of videos.values()) {
                v.pause();
                v.removeAttribute("src");
                v.load();
            }
            videos.clear();
            pictures.clear();
        },
    };
}

/** Variations of the live stage painted under automation: for the benchmark's breakdown and the window checks. */
export interface LiveStageOptions {
    /** Parts of the frame left out. */
    without?: ("grain" | "vignette" | "captions")[];
    /** Settings of the colour look changed from the project's. */
    look?: Partial<Look>;
    /** Paint on the engine's default canvas rather than the live stage's own. */
    defaultCanvas?: boolean;
    /** Work out the frames without painting them. */
    modelOnly?: boolean;
    /** A transition played at every cut. */
    transition?: string;
    /** Times counted from the start of this shot of the timeline (0 = the first). */
    fromShot?: number;
}

/** The project as a variation paints it. */
function varied(project: Project, options: LiveStageOptions): Project {
    const without = new Set(options.without ?? []);
    const look = { ...readLook(project.look), ...options.look };
    return {
        ...project,
        look: {
            ...look,
            grain: without.has("grain") ? "off" : look.grain,
            vignette: without.has("vignette") ? "off" : look.vignette,
        },
        caption: { ...project.caption, enabled: project.caption.enabled && !without.has("captions") },
        ...(options.transition === undefined
            ? {}
            : {
                  director: { ...project.director, transitionsEnabled: true },
                  scenes: project.scenes.map((s) => ({
                      ...s,
                      shots: s.shots?.map((shot) => ({ ...shot, transition: options.transition })),
                  })),
              }),
    };
}

/** A w × h stage for the open project under a variation, once the project's pictures are loaded. */
async function stageFor(w: number, h: number, options: LiveStageOptions) {
    const open = appStore.getState().project;
    if (!open) throw new Error("no project is open");
    const project = varied(open, options);
    let ready: () => void = () => undefined;
    const sources = createLiveSources(() => ready(), false);
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    // In the page, as the Live mode's canvas is, so that the colour look's filter applies.
    keepInPage(canvas);
    const ctx = options.defaultCanvas ? canvas.getContext("2d")! : liveContext(canvas);
    const fromMs = placedShots(project)[options.fromShot ?? 0]?.startMs ?? 0;
    const paths = project.scenes.flatMap((s) => (s.shots ?? []).map((shot) => shot.visual?.path ?? ""));
    for (const path of paths.filter(Boolean)) {
        if (sources.picture(path)) continue;
        await new Promise<void>((resolve) => {
            ready = resolve;
            setTimeout(resolve, 5000);
        });
    }
    const paint = (t: number) => {
        sources.step(project, fromMs + t, true, 0);
        const frame = liveFrameAt(project, fromMs + t);
        if (!options.modelOnly) paintLiveFrame(ctx, w, h, project, frame, sources, liveLookFilter(project));
    };
    const dispose = () => {
        sources.dispose();
        canvas.remove();
    };
    return { canvas, ctx, dispose, paint };
}

/**
 * Under automation: `liveFrames(count, w, h, fromMs, options)` paints `count` frames of the open project's live stage
 * at 30 frames a second from `fromMs` onto a w × h canvas and answers each frame's cost in milliseconds;
 * `liveFrameImage(t, w, h, options)` answers the frame at t as a PNG data URL. Times count from the start of the
 * options' shot (the timeline's start without one).
 */
export function installLiveStageTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = {
        ...window.__lumarroTest,
        liveFrames: async (count: number, w: number, h: number, fromMs = 0, options: LiveStageOptions = {}) => {
            const stage = await stageFor(w, h, options);
            const costs: number[] = [];
            try {
                for (let i = 0; i < count; i++) {
                    const start = performance.now();
                    stage.paint(fromMs + (i * 1000) / 30);
                    // Reading one pixel waits for the drawing to finish.
                    if (!options.modelOnly) stage.ctx.getImageData(0, 0, 1, 1);
                    costs.push(performance.now() - start);
                }
            } finally {
                stage.dispose();
            }
            return costs;
        },
        liveFrameImage: async (t: number, w: number, h: number, options: LiveStageOptions = {}) => {
            const stage = await stageFor(w, h, options);
            try {
                stage.paint(t);
                return stage.canvas.toDataURL("image/png");
            } finally {
                stage.dispose();
            }
        },
    };
}
