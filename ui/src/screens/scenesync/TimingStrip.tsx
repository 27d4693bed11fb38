// The Timing step's player and strip: the current picture over the audio, the pictures as blocks over the
// waveform, beat ticks in Beat Sync, and a handle per cut that can be dragged.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { assetUrl, mediaUrl } from "../../bridge/api";
import type { SyncDraft } from "../../script/sync/syncDraft";
import { syncTime } from "../../script/sync/syncTime";
import { syncSlots } from "../../script/sync/syncTiming";
import { moveCut } from "../../wiring/syncWizard";
import { Button } from "../shell/kit";

export function Player({ draft }: { draft: SyncDraft }) {
    const audio = useRef<HTMLAudioElement>(null);
    const [at, setAt] = useState(0);
    const [playing, setPlaying] = useState(false);
    const length = draft.audio?.durationMs ?? 0;
    const slots = syncSlots(draft.cuts, length, draft.items.length);
    const slot = slots.find((s) => at >= s.startMs && at < s.endMs) ?? slots[0];
    const item = slot ? draft.items[slot.item] : undefined;
    useEffect(() => {
        const a = audio.current;
        if (!a) return;
        const tick = () => setAt(a.currentTime * 1000);
        a.addEventListener("timeupdate", tick);
        return () => a.removeEventListener("timeupdate", tick);
    }, []);
    const toggle = () => {
        const a = audio.current;
        if (!a) return;
        if (a.paused)
            void a.play().then(
                () => setPlaying(true),
                () => setPlaying(false),
            );
        else {
            a.pause();
            setPlaying(false);
        }
    };
    return (
        <div className="flex items-center gap-4" data-player>
            <div className="flex aspect-video w-48 items-center justify-center overflow-hidden rounded-lg bg-black">
                {item?.kind === "image" && (
                    <img src={assetUrl(item.path)} alt="" className="h-full w-full object-contain" />
                )}
                {item?.kind === "video" && <span className="text-xs text-white/70">{item.label}</span>}
            </div>
            <div className="flex flex-col gap-1 text-sm">
                <Button onClick={toggle}>{playing ? "Pause" : "Play"}</Button>
                <span className="text-muted tabular-nums">
                    {syncTime(at)} / {syncTime(length)}
                </span>
            </div>
            {draft.audio && <audio ref={audio} src={mediaUrl(draft.audio.path)} onEnded={() => setPlaying(false)} />}
        </div>
    );
}

export function TimingStrip({ draft, peaks }: { draft: SyncDraft; peaks: number[] | undefined }) {
    const box = useRef<HTMLDivElement>(null);
    const length = draft.audio?.durationMs ?? 0;
    if (length <= 0) return null;
    const pct = (ms: number) => `${(ms / length) * 100}%`;
    const slots = syncSlots(draft.cuts, length, draft.items.length);
    const grid = draft.mode === "beat" ? draft.beatGrid : undefined;
    const drag = (index: number) => (e: ReactPointerEvent<HTMLDivElement>) => {
        const el = box.current;
        if (!el) return;
        e.currentTarget.setPointerCapture(e.pointerId);
        const rect = el.getBoundingClientRect();
        const msAt = (x: number) => ((x - rect.left) / rect.width) * length;
        const move = (ev: PointerEvent) => moveCut(index, msAt(ev.clientX));
        const up = () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };
    return (
        <div ref={box} className="relative h-24 w-full overflow-hidden rounded-lg bg-surface-2" data-strip>
            {peaks && (
                <div className="absolute inset-0 flex items-center">
                    {peaks.map((p, i) => (
                        <div key={i} className="flex-1 bg-fg/20" style={{ height: `${Math.max(2, p * 100)}%` }} />
                    ))}
                </div>
            )}
            {slots.map((s, i) => (
                <div
                    key={i}
                    className="absolute top-1 bottom-1 overflow-hidden rounded border border-accent/50 bg-accent/15 px-1 text-[10px]"
                    style={{ left: pct(s.startMs), width: pct(s.endMs - s.startMs) }}
                    data-block={i}
                >
                    {draft.items[s.item]?.label}
                </div>
            ))}
            {grid?.beats.map((b, i) => (
                <div
                    key={`b${i}`}
                    className="absolute bottom-0 w-px bg-fg/40"
                    style={{ left: pct(b), height: (i - grid.downbeat) % 4 === 0 ? "40%" : "15%" }}
                />
            ))}
            {draft.cuts.map((c, i) => (
                <div
                    key={`c${i}`}
                    role="slider"
                    aria-label={`Cut ${i + 1}`}
                    aria-valuenow={c}
                    className="absolute top-0 bottom-0 w-2 -translate-x-1 cursor-ew-resize bg-accent"
                    style={{ left: pct(c) }}
                    data-cut={c}
                    onPointerDown={drag(i)}
                />
            ))}
        </div>
    );
}
