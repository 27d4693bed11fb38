// Files dropped on the timeline wired to the native commands, the open project and the stage's notices; and the
// timeline's hooks for automated tests.

import { inWindow, media, mediaUrl, music, visuals } from "../../bridge/api";
import type { VisualAsset } from "../../project/document";
import { appStore } from "../../store/instance";
import { LENGTH_WAIT_MS, type ImportedMedia, type MediaDropDeps, type MediaKind } from "./mediaDrop";
import { playbackStore } from "./playback";
import { loadWaveform } from "./waveformWindow";

/** A media file's length from its metadata, waiting at most 8 s; undefined when unknown. */
function mediaLength(path: string, kind: MediaKind): Promise<number | undefined> {
    if (typeof document === "undefined") return Promise.resolve(undefined);
    return new Promise((resolve) => {
        const el = document.createElement(kind === "audio" ? "audio" : "video");
        let done = false;
        const finish = (ms: number | undefined) => {
            if (done) return;
            done = true;
            clearTimeout(timer);
            el.removeAttribute("src");
            el.load();
            resolve(ms);
        };
        const timer = setTimeout(() => finish(undefined), LENGTH_WAIT_MS);
        el.preload = "metadata";
        el.onloadedmetadata = () =>
            finish(Number.isFinite(el.duration) && el.duration > 0 ? Math.round(el.duration * 1000) : undefined);
        el.onerror = () => finish(undefined);
        el.src = mediaUrl(path);
    });
}

export function windowDropDeps(): MediaDropDeps {
    const store = () => appStore.getState();
    return {
        inWindow,
        project: () => store().project ?? null,
        importMedia: (projectId, srcPath) => media.import(projectId, srcPath) as Promise<ImportedMedia>,
        importVisual: (projectId, sceneId, srcPath) =>
            visuals.importVisual(projectId, sceneId, srcPath) as Promise<VisualAsset>,
        mediaLength,
        allowMusic: (path) => music.allowFile(path),
        addClip: (trackId, clip) => store().addClip(trackId, clip),
        setMusic: (m) => store().patchProject({ music: m }),
        setVisual: (sceneId, shotId, visual) =>
            shotId ? store().updateShot(sceneId, shotId, { visual }) : store().updateScene(sceneId, { visual }),
        notify: (message) => playbackStore.getState().notify(message),
    };
}

/**
 * Under automation: `selectScene(index)` picks the scene a single-scene preview renders, and `waveform(path)`
 * answers the peaks of an audio file as the page decodes them (null when it cannot).
 */
export function installTimelineTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = {
        ...window.__lumarroTest,
        selectScene: (i: number) => playbackStore.getState().selectScene(i),
        waveform: (path: string) => loadWaveform(path, "test"),
    };
}
