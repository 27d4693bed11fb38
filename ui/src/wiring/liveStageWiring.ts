// The live stage's sources in the page: pictures loaded once per file, clips played in video elements kept in step
// with the playhead (moved when more than 150 ms off; a held clip keeps its last frame), the live painters of drawn
// kinds, and the sounds through the live mixer (the sound effects from the effect library's folder).

import { assetUrl, inWindow, mediaUrl, sfx } from "../bridge/api";
import { LivePainters } from "../draw/clips/livePainters";
import { keepInPage, liveContext } from "../draw/live/paintLive";
import type { Project } from "../project/document";
import { paintLiveFrame, type ClipSource, type LiveSources } from "../render/livePaint";
import { liveFrameAt, videoFileMs, type LiveShot, type VideoEnd } from "../render/liveStage";
import { appStore } from "../store/instance";
import { LiveMixer } from "../timeline/liveMixer";
import { mixSources } from "../timeline/mixer";
import { paintDeps } from "./drawnClips";
import { placeLookFilter } from "../draw/look/lookFilter";
import { readLook, type Look } from "../tables/looks";
import { placedShots } from "../timeline/captionsAndCuts";

/** A clip's file length once its file is open. */
const lengthMs = (v: HTMLVideoElement) =>
    v.duration > 0 && Number.isFinite(v.duration) ? v.duration * 1000 : undefined;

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
    /** Whether any drawing of the shot (in place of its picture, under or over it) is still being prepared. */
    settling(shot: LiveShot): boolean;
    /** Plays or pauses the clips and the sounds for the playhead. */
    step(project: Project, playheadMs: number, playing: boolean, volume: number): void;
    /** Whether every clip asked for has a frame at its place (not still loading or seeking). */
    clipsReady(): boolean;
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
    // The sound effects play once the effect library's folder is known.
    let sfxDir: string | undefined;
    if (live && inWindow())
        void sfx
            .dir()
            .then((dir) => (sfxDir = dir ?? undefined))
            .catch(() => undefined);
    let playing = false;
    let project: Project | undefined;
    /**
     * Keeps a clip at its time into its file: looped, held or gone past its end as the export plays it. Answers
     * whether the clip is on screen.
     */
    const keepAt = (v: HTMLVideoElement, atMs: number, end: VideoEnd): boolean => {
        const fileMs = lengthMs(v);
        const want = videoFileMs(atMs, fileMs, end);
        v.loop = end === "loop";
        if (want === undefined) {
            if (!v.paused) v.pause();
            return false;
        }
        // Moved only once the file is open: a time set before that is not kept by every engine.
        if (v.readyState >= 1 && Math.abs(v.currentTime * 1000 - want) > VIDEO_DRIFT_MS) v.currentTime = want / 1000;
        const running = fileMs === undefined || end === "loop" || atMs < fileMs;
        if (playing && v.paused && running) void v.play().catch(() => undefined);
        if (!playing && !v.paused) v.pause();
        return true;
    };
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
        video(path, atMs, end): ClipSource | undefined {
            let v = videos.get(path);
            if (!v) {
                v = document.createElement("video");
                v.muted = true;
                v.preload = "auto";
                v.playsInline = true;
                // Read from the media server's origin: anonymous, so that frames drawn on a canvas leave it readable.
                v.crossOrigin = "anonymous";
                v.onloadeddata = onReady;
                v.onseeked = onReady;
                v.src = mediaUrl(path);
                videos.set(path, v);
            }
            used.add(v);
            if (!keepAt(v, atMs, end)) return undefined;
            if (v.readyState < 2) return undefined;
            return { source: v, width: v.videoWidth, height: v.videoHeight, lengthMs: lengthMs(v) };
        },
        painters(shot, role) {
            if (!project) return [];
            const hook = shot.layer === "hook";
            return painters.forShot(project, shot.scene.id, shot.shot.id, role, (kind) => (kind === "hook") === hook);
        },
        preparing(shot) {
            if (!project) return false;
            const hook = shot.layer === "hook";
            return painters.preparing(project, shot.scene.id, shot.shot.id, "picture", (k) => (k === "hook") === hook);
        },
        settling(shot) {
            if (!project) return false;
            const hook = shot.layer === "hook";
            const wanted = (k: string) => (k === "hook") === hook;
            return (["picture", "dress", "over"] as const).some((role) =>
                painters.preparing(project!, shot.scene.id, shot.shot.id, role, wanted),
            );
        },
        step(p, playheadMs, nowPlaying, volume) {
            project = p;
            playing = nowPlaying;
            for (const v of videos.values()) if (!used.has(v) && !v.paused) v.pause();
            used.clear();
            if (live) mixer.frame(mixSources(p, sfxDir), playheadMs, nowPlaying, volume);
        },
        clipsReady() {
            return [...videos.values()].every((v) => v.readyState >= 2 && !v.seeking);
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
    const paths = [
        ...project.scenes.flatMap((s) => (s.shots ?? []).map((shot) => shot.visual?.path ?? "")),
        ...project.tracks
            .flatMap((t) => (t.kind === "overlay" ? t.clips : []))
            .filter((c) => c.kind === "image")
            .map((c) => c.path ?? ""),
    ];
    for (const path of paths.filter(Boolean)) {
        if (sources.picture(path)) continue;
        await new Promise<void>((resolve) => {
            ready = resolve;
            setTimeout(resolve, 5000);
        });
    }
    const paint = (t: number, playing = true) => {
        sources.step(project, fromMs + t, playing, 0);
        const frame = liveFrameAt(project, fromMs + t);
        if (!options.modelOnly) paintLiveFrame(ctx, w, h, project, frame, sources, liveLookFilter(project));
    };
    /** Waits (20 s at most) until the drawings of the shot at t are prepared, then until its clips are in place. */
    const settle = async (t: number) => {
        sources.step(project, fromMs + t, false, 0);
        const shot = liveFrameAt(project, fromMs + t).current;
        for (let waited = 0; shot && sources.settling(shot) && waited < 20000; waited += 100)
            await new Promise((r) => setTimeout(r, 100));
        // The clips on screen are asked for by a paint, then given time to load; a second paint places them within
        // their files, now that their lengths are known.
        for (let round = 0; round < 2; round++) {
            paint(t, false);
            for (let waited = 0; !sources.clipsReady() && waited < 10000; waited += 50)
                await new Promise((r) => setTimeout(r, 50));
        }
    };
    const dispose = () => {
        sources.dispose();
        canvas.remove();
    };
    return { canvas, ctx, dispose, paint, settle };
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
                await stage.settle(t);
                stage.paint(t, false);
                return stage.canvas.toDataURL("image/png");
            } finally {
                stage.dispose();
            }
        },
    };
}
