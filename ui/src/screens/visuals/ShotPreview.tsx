// A shot editor's preview: the live stage looping over the shot's own time, so a card, chart, map or timeline plays
// as its drawn kind's live painter draws it, and a picture moves under its camera with its atmosphere and marks; or,
// given a time, the shot held at that time. What an editor lays over the picture (handles, boxes) goes on top.

import { useEffect, useMemo, useRef, type ReactNode } from "react";
import type { Project } from "../../project/document";
import { liveFrameAt } from "../../render/liveStage";
import { liveContext } from "../../draw/live/paintLive";
import { paintLiveFrame } from "../../render/livePaint";
import { placedShots } from "../../timeline/captionsAndCuts";
import { createLiveSources, liveLookFilter } from "../../wiring/liveStageWiring";

export function ShotPreview({
    project,
    shotId,
    atMs,
    overlay,
}: {
    project: Project;
    shotId: string;
    /** The time into the shot to hold; none to loop over the shot. */
    atMs?: number;
    overlay?: ReactNode;
}) {
    const canvas = useRef<HTMLCanvasElement>(null);
    const latest = useRef(project);
    latest.current = project;
    const held = useRef(atMs);
    held.current = atMs;
    const hint = useRef<HTMLSpanElement>(null);
    const sources = useMemo(() => createLiveSources(() => undefined, false), []);
    useEffect(() => () => sources.dispose(), [sources]);
    useEffect(() => {
        const started = performance.now();
        let frame = requestAnimationFrame(function step(now) {
            const p = latest.current;
            const placed = placedShots(p).find((s) => s.shot.id === shotId);
            const el = canvas.current;
            const ctx = el && liveContext(el);
            if (placed && el && ctx) {
                const into = held.current ?? (now - started) % Math.max(1, placed.durationMs);
                const t = placed.startMs + Math.min(Math.max(0, into), Math.max(0, placed.durationMs - 1));
                sources.step(p, t, true, 0);
                const f = liveFrameAt(p, t);
                // The shot alone: no transition from the shot before it, no punch.
                paintLiveFrame(
                    ctx,
                    el.width,
                    el.height,
                    p,
                    { ...f, transition: undefined, punch: 1 },
                    sources,
                    liveLookFilter(p),
                );
                // A chart or map is prepared (its faces, the world's shapes) before it draws: say so meanwhile.
                if (hint.current) hint.current.hidden = !(f.current && sources.preparing?.(f.current));
            }
            frame = requestAnimationFrame(step);
        });
        return () => cancelAnimationFrame(frame);
    }, [sources, shotId]);
    const portrait = project.aspectRatio === "9:16";
    return (
        <div className="relative">
            <canvas
                ref={canvas}
                data-shot-preview
                width={portrait ? 216 : 384}
                height={portrait ? 384 : 216}
                className="block w-full rounded-lg bg-black"
            />
            <span
                ref={hint}
                hidden
                className="pointer-events-none absolute top-2 left-2 rounded-full bg-black/60 px-2 py-0.5 text-xs text-white"
                data-drawing-hint
            >
                Drawing…
            </span>
            {overlay}
        </div>
    );
}
