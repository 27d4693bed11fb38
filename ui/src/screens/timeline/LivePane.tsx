// The preview in Live mode: the live stage drawn at the playhead on a canvas of the project's shape, with the sounds
// of the timeline played alongside.

import { useEffect, useMemo, useRef } from "react";
import type { Project } from "../../project/document";
import { liveFrameAt } from "../../render/liveStage";
import { liveContext } from "../../draw/live/paintLive";
import { paintLiveFrame } from "../../render/livePaint";
import { createLiveSources, liveLookFilter } from "../../wiring/liveStageWiring";
import { playbackStore } from "./playback";

export function LivePane({ project }: { project: Project }) {
    const canvas = useRef<HTMLCanvasElement>(null);
    const latest = useRef(project);
    latest.current = project;
    const dirty = useRef(true);
    const sources = useMemo(() => createLiveSources(() => (dirty.current = true)), []);
    useEffect(() => () => sources.dispose(), [sources]);
    const portrait = project.aspectRatio === "9:16";
    const w = portrait ? 540 : 960;
    const h = portrait ? 960 : 540;
    useEffect(() => {
        dirty.current = true;
    }, [project]);
    useEffect(() => {
        let last = -1;
        let frame = requestAnimationFrame(function step() {
            const el = canvas.current;
            const s = playbackStore.getState();
            const p = latest.current;
            sources.step(p, s.playheadMs, s.playing, s.muted ? 0 : s.volume);
            if (el && (dirty.current || s.playing || s.playheadMs !== last)) {
                dirty.current = false;
                last = s.playheadMs;
                paintLiveFrame(
                    liveContext(el),
                    el.width,
                    el.height,
                    p,
                    liveFrameAt(p, s.playheadMs),
                    sources,
                    liveLookFilter(p),
                );
                el.dataset.liveMs = String(Math.round(s.playheadMs));
            }
            frame = requestAnimationFrame(step);
        });
        return () => cancelAnimationFrame(frame);
    }, [sources]);
    return (
        <canvas
            ref={canvas}
            id="live-stage"
            width={w}
            height={h}
            className="max-h-full max-w-full bg-black"
            style={{ aspectRatio: `${w} / ${h}` }}
            data-preview-picture
        />
    );
}
