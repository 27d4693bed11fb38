// The live stage's sources in the page: pictures loaded once per file, clips played in video elements kept in step
// with the playhead (moved when more than 150 ms off; a held clip keeps its last frame), the live painters of drawn
// kinds, and the sounds through the live mixer.

import { assetUrl, mediaUrl } from "../bridge/api";
import { LivePainters } from "../draw/clips/livePainters";
import type { Source } from "../draw/live/paintLive";
import type { Project } from "../project/document";
import { paintLiveFrame, type LiveSources } from "../render/livePaint";
import { liveFrameAt } from "../render/liveStage";
import { appStore } from "../store/instance";
import { LiveMixer } from "../timeline/liveMixer";
import { mixSources } from "../timeline/mixer";
import { paintDeps } from "./drawnClips";
import { placeLookFilter } from "../draw/look/lookFilter";
import { readLook } from "../tables/looks";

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

/**
 * Under automation: `liveFrames(count, w, h, fromMs)`, which paints `count` frames of the open project's live stage
 * at 30 frames a second from `fromMs` onto a w × h canvas (once its pictures are loaded) and answers each frame's
 * cost in milliseconds.
 */
export function installLiveStageTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = {
        ...window.__lumarroTest,
        liveFrames: async (count: number, w: number, h: number, fromMs = 0) => {
            const project = appStore.getState().project;
            if (!project) throw new Error("no project is open");
            let ready: () => void = () => undefined;
            const sources = createLiveSources(() => ready(), false);
            const canvas = document.createElement("canvas");
            canvas.width = w;
            canvas.height = h;
            const ctx = canvas.getContext("2d")!;
            const paths = project.scenes.flatMap((s) => (s.shots ?? []).map((shot) => shot.visual?.path ?? ""));
            for (const path of paths.filter(Boolean)) {
                if (sources.picture(path)) continue;
                await new Promise<void>((resolve) => {
                    ready = resolve;
                    setTimeout(resolve, 5000);
                });
            }
            const costs: number[] = [];
            try {
                for (let i = 0; i < count; i++) {
                    const t = fromMs + (i * 1000) / 30;
                    const start = performance.now();
                    sources.step(project, t, true, 0);
                    paintLiveFrame(ctx, w, h, project, liveFrameAt(project, t), sources, liveLookFilter(project));
                    // Reading one pixel waits for the drawing to finish.
                    ctx.getImageData(0, 0, 1, 1);
                    costs.push(performance.now() - start);
                }
            } finally {
                sources.dispose();
            }
            return costs;
        },
    };
}
