// The preview above the timeline's lanes, in Rendered mode: renders a half-size proxy of the selected scene or of
// the whole video (before the first proxy: "Generate preview" or "Just scene {n}"), plays it in step with the
// playhead, says when it is out of date, and shows failures in a dismissible bar.

import { useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { assetUrl, mediaUrl } from "../../bridge/api";
import type { Project } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { exportEnabled } from "../../render/exportFlow";
import { Button } from "../shell/kit";
import { playbackStore } from "./playback";
import {
    emptyPreviewText,
    progressBarPercent,
    proxyToTimeline,
    staleNotice,
    timelineToProxy,
    type Proxy,
} from "./previewModel";
import { PreviewRender, type PreviewRenderDeps, type PreviewRenderState } from "../../render/previewRender";
import { LivePane } from "./LivePane";

/** The first picture of a scene, for the layout-only view. */
function firstPicture(project: Project, index: number): string | undefined {
    const scene = project.scenes[index];
    if (!scene) return undefined;
    const shot = sceneShots(scene, project.sourceMode).find((s) => s.visual?.kind === "image" && s.visual.path);
    return shot?.visual?.path;
}

/** How far the playhead may be from the playing proxy before the proxy is moved to it. */
const DRIFT_S = 0.25;

function ProxyVideo({ proxy, lengthMs }: { proxy: Proxy; lengthMs: number }) {
    const video = useRef<HTMLVideoElement>(null);
    const playing = useStore(playbackStore, (s) => s.playing);
    const playheadMs = useStore(playbackStore, (s) => s.playheadMs);
    const volume = useStore(playbackStore, (s) => (s.muted ? 0 : s.volume));
    useEffect(() => {
        if (video.current) video.current.volume = volume;
    }, [volume]);
    useEffect(() => {
        playbackStore.getState().setVideoDriven(true);
        return () => playbackStore.getState().setVideoDriven(false);
    }, []);
    // Paused: the proxy follows the playhead.
    useEffect(() => {
        const v = video.current;
        if (!v || playing) return;
        const t = timelineToProxy(proxy, playheadMs);
        if (Math.abs(v.currentTime - t) > 0.02 && Number.isFinite(t)) v.currentTime = t;
    }, [proxy, playheadMs, playing]);
    // Playing: the proxy drives the playhead until it ends.
    useEffect(() => {
        const v = video.current;
        if (!v) return;
        if (!playing) {
            v.pause();
            return;
        }
        const store = playbackStore.getState();
        const t = timelineToProxy(proxy, store.playheadMs);
        if (Math.abs(v.currentTime - t) > DRIFT_S) v.currentTime = t;
        void v.play().catch(() => playbackStore.getState().setPlaying(false));
        let frame = requestAnimationFrame(function step() {
            playbackStore.getState().seek(Math.min(lengthMs, proxyToTimeline(proxy, v.currentTime)));
            frame = requestAnimationFrame(step);
        });
        return () => cancelAnimationFrame(frame);
    }, [proxy, playing, lengthMs]);
    return (
        <video
            id="preview-video"
            key={proxy.path}
            ref={video}
            src={mediaUrl(proxy.path)}
            className="max-h-full max-w-full bg-black"
            data-preview-picture
            preload="auto"
            playsInline
            data-proxy-start={proxy.startMs}
            data-proxy-scene={proxy.sceneIndex ?? "all"}
            onEnded={() => playbackStore.getState().setPlaying(false)}
        />
    );
}

export function PreviewPane({
    project,
    deps,
    lengthMs,
}: {
    project: Project;
    deps: PreviewRenderDeps;
    lengthMs: number;
}) {
    const [state, setState] = useState<PreviewRenderState>();
    const [mode, setMode] = useState<"rendered" | "live">("rendered");
    const flow = useMemo(() => new PreviewRender(deps, setState), [deps]);
    const shown = state ?? flow.state;
    const sceneIndex = useStore(playbackStore, (s) => Math.min(s.sceneIndex, Math.max(0, project.scenes.length - 1)));
    const message = useStore(playbackStore, (s) => s.message);
    // Another project forgets the proxy.
    useEffect(() => flow.reset(), [flow, project.id]);
    // A render asked for elsewhere on the stage (a double-click on a scene block).
    const request = useStore(playbackStore, (s) => s.previewRequest);
    useEffect(() => {
        if (!request) return;
        if (request.sceneIndex !== null) playbackStore.getState().selectScene(request.sceneIndex);
        void flow.start(request.sceneIndex);
    }, [flow, request]);
    const stale = staleNotice(project, shown.proxy);
    const hasPicture = exportEnabled(project);
    const sceneNumber = sceneIndex + 1;
    const layout = firstPicture(project, sceneIndex);
    const error = shown.error ?? message;
    const dismiss = () => {
        flow.dismissError();
        playbackStore.getState().dismiss();
    };
    return (
        <section className="flex min-h-0 flex-1 flex-col bg-surface-2" aria-label="Preview" data-preview>
            <div className="flex items-center gap-2 border-b border-border px-4 py-1.5 text-sm">
                <div className="flex overflow-hidden rounded border border-border text-xs" role="radiogroup">
                    <button
                        type="button"
                        role="radio"
                        aria-checked={mode === "rendered"}
                        data-preview-mode="rendered"
                        className={
                            mode === "rendered" ? "bg-surface px-2 py-0.5 font-medium" : "px-2 py-0.5 text-muted"
                        }
                        onClick={() => setMode("rendered")}
                    >
                        Rendered
                    </button>
                    <button
                        type="button"
                        role="radio"
                        aria-checked={mode === "live"}
                        data-preview-mode="live"
                        title="Play the timeline straight from the project, with no render to wait for"
                        className={mode === "live" ? "bg-surface px-2 py-0.5 font-medium" : "px-2 py-0.5 text-muted"}
                        onClick={() => setMode("live")}
                    >
                        Live
                    </button>
                </div>
                <div className="flex-1" />
                <Button
                    id="preview-scene"
                    disabled={shown.rendering || !hasPicture || project.scenes.length === 0}
                    onClick={() => void flow.start(sceneIndex)}
                >
                    Preview scene {sceneNumber}
                </Button>
                {/* Before the first proxy the empty preview offers the whole video itself: no second button for it. */}
                {!(mode === "rendered" && !shown.proxy && hasPicture) && (
                    <Button
                        id="preview-all"
                        disabled={shown.rendering || !hasPicture}
                        onClick={() => void flow.start(null)}
                    >
                        {!shown.proxy
                            ? "Generate preview"
                            : shown.proxy.sceneIndex === null
                              ? "Update preview"
                              : "Preview all scenes"}
                    </Button>
                )}
            </div>
            {error !== undefined && (
                <div
                    id="preview-error"
                    role="alert"
                    className="flex items-center gap-2 border-b border-border bg-red-50 px-4 py-1.5 text-sm text-red-800 dark:bg-red-950 dark:text-red-200"
                >
                    <span className="flex-1" id="preview-error-text">
                        {error}
                    </span>
                    <Button id="preview-error-dismiss" onClick={dismiss} aria-label="Dismiss">
                        ×
                    </Button>
                </div>
            )}
            {shown.rendering && (
                <div
                    className="flex items-center gap-3 border-b border-border px-4 py-1.5 text-sm"
                    data-preview-rendering
                >
                    <span id="preview-status" className="min-w-0 flex-1 truncate">
                        {shown.status}
                    </span>
                    <div className="h-1.5 w-40 overflow-hidden rounded bg-surface">
                        <div className="h-full bg-accent" style={{ width: `${progressBarPercent(shown.progress)}%` }} />
                    </div>
                    <Button id="preview-cancel" disabled={shown.cancelling} onClick={() => void flow.cancel()}>
                        Cancel
                    </Button>
                </div>
            )}
            {stale && !shown.rendering && (
                <div className="flex items-center gap-2 border-b border-border px-4 py-1.5 text-sm" id="preview-stale">
                    <span className="flex-1">{stale}</span>
                    <Button id="preview-rerender" onClick={() => void flow.start(shown.proxy?.sceneIndex ?? null)}>
                        Re-render
                    </Button>
                </div>
            )}
            <div
                className="flex min-h-0 flex-1 flex-col items-center justify-center gap-2 overflow-hidden p-3"
                data-preview-area
            >
                {mode === "live" ? (
                    <LivePane project={project} />
                ) : shown.proxy ? (
                    <ProxyVideo proxy={shown.proxy} lengthMs={lengthMs} />
                ) : layout ? (
                    <figure className="flex min-h-0 max-h-full flex-col items-center gap-2">
                        <img
                            src={assetUrl(layout)}
                            alt=""
                            className="max-h-[85%] max-w-full object-contain"
                            data-preview-picture
                        />
                        <figcaption className="text-xs text-muted">
                            Layout only — render a preview to see it move
                        </figcaption>
                    </figure>
                ) : (
                    <div className="max-w-md text-center" id="preview-empty">
                        <h3 className="font-display text-lg">Preview your video</h3>
                        <p className="mt-1 text-sm text-muted">{emptyPreviewText(hasPicture)}</p>
                    </div>
                )}
                {mode === "rendered" && !shown.proxy && hasPicture && (
                    <div className="flex gap-2" data-preview-start>
                        <Button
                            id="preview-generate"
                            tone="primary"
                            disabled={shown.rendering}
                            onClick={() => void flow.start(null)}
                        >
                            Generate preview
                        </Button>
                        <Button
                            id="preview-just-scene"
                            disabled={shown.rendering || project.scenes.length === 0}
                            onClick={() => void flow.start(sceneIndex)}
                        >
                            Just scene {sceneNumber}
                        </Button>
                    </div>
                )}
            </div>
        </section>
    );
}
