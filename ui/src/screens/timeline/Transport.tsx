// The transport under the preview: to the start, one frame back, play or pause, one frame on, to the end, the
// playhead and the total as m:ss.t, a scrub bar with the scene boundaries, and the preview volume.

import { useEffect, useRef } from "react";
import { useStore } from "zustand";
import { Button, Range } from "../shell/kit";
import { advancePlayhead, playFrom } from "../../timeline/mixer";
import { playbackStore } from "./playback";
import { frameMs, transportTime } from "./previewModel";

export interface TransportProps {
    lengthMs: number;
    fps: number;
    /** Where each scene starts on the timeline. */
    sceneStarts: number[];
}

function usePlayClock(lengthMs: number) {
    const playing = useStore(playbackStore, (s) => s.playing);
    const videoDriven = useStore(playbackStore, (s) => s.videoDriven);
    const last = useRef(0);
    useEffect(() => {
        if (!playing || videoDriven) return;
        last.current = performance.now();
        let frame = requestAnimationFrame(function step(now) {
            const store = playbackStore.getState();
            const next = advancePlayhead(store.playheadMs, now - last.current, lengthMs);
            last.current = now;
            store.seek(next.at);
            if (next.ended) store.setPlaying(false);
            else frame = requestAnimationFrame(step);
        });
        return () => cancelAnimationFrame(frame);
    }, [playing, videoDriven, lengthMs]);
}

// The stepping buttons keep their glyphs on one line and take less padding than other buttons (the narrower padding
// outranks the button's own), so that the row fits the narrowest window beside the scrub bar.
const STEP = "shrink-0 px-2! whitespace-nowrap";

export function Transport({ lengthMs, fps, sceneStarts }: TransportProps) {
    const playheadMs = useStore(playbackStore, (s) => s.playheadMs);
    const playing = useStore(playbackStore, (s) => s.playing);
    const volume = useStore(playbackStore, (s) => s.volume);
    const muted = useStore(playbackStore, (s) => s.muted);
    usePlayClock(lengthMs);
    const store = playbackStore.getState;
    const seek = (ms: number) => store().seek(Math.max(0, Math.min(lengthMs, ms)));
    const togglePlay = () => {
        if (playing) return store().setPlaying(false);
        store().seek(playFrom(store().playheadMs, lengthMs));
        store().setPlaying(true);
    };
    // Space plays or pauses unless a text field has the focus.
    useEffect(() => {
        const onKey = (e: KeyboardEvent) => {
            if (e.code !== "Space" || e.repeat) return;
            const t = e.target as HTMLElement | null;
            if (t && (t.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(t.tagName))) return;
            e.preventDefault();
            const s = playbackStore.getState();
            if (s.playing) return s.setPlaying(false);
            s.seek(playFrom(s.playheadMs, lengthMs));
            s.setPlaying(true);
        };
        window.addEventListener("keydown", onKey);
        return () => window.removeEventListener("keydown", onKey);
    }, [lengthMs]);
    const frame = frameMs(fps);
    const span = Math.max(1, lengthMs);
    return (
        <div className="flex items-center gap-2 border-t border-border px-4 py-1.5 text-sm" data-transport>
            <Button
                id="transport-start"
                className={STEP}
                title="Back to the start"
                aria-label="Back to the start"
                onClick={() => seek(0)}
            >
                |◀◀
            </Button>
            <Button
                id="transport-back"
                className={STEP}
                title="Back one frame"
                aria-label="Back one frame"
                onClick={() => seek(playheadMs - frame)}
            >
                ◀
            </Button>
            <Button
                id="transport-play"
                className={STEP}
                title={playing ? "Pause (space)" : "Play (space)"}
                aria-label={playing ? "Pause (space)" : "Play (space)"}
                onClick={togglePlay}
            >
                {playing ? "❚❚" : "▶"}
            </Button>
            <Button
                id="transport-forward"
                className={STEP}
                title="Forward one frame"
                aria-label="Forward one frame"
                onClick={() => seek(playheadMs + frame)}
            >
                ▶
            </Button>
            <Button
                id="transport-end"
                className={STEP}
                title="To the end"
                aria-label="To the end"
                onClick={() => seek(lengthMs)}
            >
                ▶▶|
            </Button>
            <span className="shrink-0 text-xs whitespace-nowrap tabular-nums" id="transport-time">
                {transportTime(playheadMs)} / {transportTime(lengthMs)}
            </span>
            <div className="relative mx-2 h-6 min-w-40 flex-1">
                <Range
                    id="transport-scrub"
                    aria-label="Playhead"
                    className="absolute inset-x-0 top-1/2 w-full -translate-y-1/2"
                    min={0}
                    max={span}
                    step={1}
                    value={Math.min(playheadMs, span)}
                    onChange={(e) => seek(Number(e.target.value))}
                />
                {sceneStarts.map((ms, i) =>
                    i === 0 ? null : (
                        <span
                            key={i}
                            className="pointer-events-none absolute top-0 h-full w-px bg-border"
                            style={{ left: `${(ms / span) * 100}%` }}
                            data-scene-boundary={i + 1}
                        />
                    ),
                )}
            </div>
            <Button
                id="preview-mute"
                className="shrink-0"
                title={muted ? "Unmute" : "Mute"}
                aria-label={muted ? "Unmute" : "Mute"}
                onClick={() => store().setMuted(!muted)}
            >
                {muted || volume === 0 ? "Unmute" : "Mute"}
            </Button>
            <Range
                id="preview-volume"
                title="Preview volume — the export is not affected"
                aria-label="Preview volume — the export is not affected"
                min={0}
                max={1}
                step={0.05}
                value={muted ? 0 : volume}
                onChange={(e) => {
                    store().setMuted(false);
                    store().setVolume(Number(e.target.value));
                }}
                className="w-20 shrink-0"
            />
        </div>
    );
}
