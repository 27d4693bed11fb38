// The lanes of a doodle video's timeline: Boards, Drawn, Captions, Voice, Music and Pen, zoomed from
// 1 to 12 times; a click seeks the shared playhead, and a drawn thing dragged along its lane moves to
// the word nearest where it is dropped. A click on a drawn thing selects it.
import { useMemo, useRef, useState, type PointerEvent } from "react";
import { useStore } from "zustand";
import { BOARD_ROW } from "../../draw/board/boardClip";
import type { BoardInputs } from "../../draw/board/boardTypes";
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { listDrawnClipJobs } from "../../draw/clips/clipKinds";
import { doodleLanes, draggedThing, zoomStep, ZOOM_MAX, ZOOM_MIN, type Bar } from "../../plan/board/doodleTimeline";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, cx } from "../shell/kit";
import { playbackStore } from "../timeline/playback";

const LANE_H = "h-7";

/** The board plan of each scene as its drawn clip would draw it. */
export function usePlans(project: Project): Map<string, { items: BoardItem[]; durMs: number }> {
    return useMemo(() => {
        const out = new Map<string, { items: BoardItem[]; durMs: number }>();
        for (const job of listDrawnClipJobs(project))
            if (job.kind === "board")
                out.set(job.scene.id, {
                    items: (BOARD_ROW.inputs(project, job) as BoardInputs).elements as BoardItem[],
                    durMs: job.durMs,
                });
        return out;
    }, [project]);
}

/** A drawn thing picked on the lanes: its board and shot. */
export type PickedThing = { sceneId: string; shotId: string };

export function DoodleLanes({
    project,
    plans,
    selected,
    onSelect,
}: {
    project: Project;
    plans: Map<string, { items: BoardItem[]; durMs: number }>;
    selected: PickedThing | undefined;
    onSelect: (thing: PickedThing) => void;
}) {
    const [zoom, setZoom] = useState(1);
    const [drag, setDrag] = useState<{ bar: Bar; x: number; dx: number } | undefined>();
    const track = useRef<HTMLDivElement>(null);
    const playheadMs = useStore(playbackStore, (s) => s.playheadMs);
    const lanes = useMemo(() => doodleLanes(project, (s) => plans.get(s.id)?.items ?? []), [project, plans]);
    const total = Math.max(1, lanes.totalMs);
    const pct = (ms: number) => `${(ms / total) * 100}%`;
    const pxPerMs = () => (track.current?.clientWidth ?? 0) / total;
    const seek = (e: PointerEvent<HTMLDivElement>) => {
        const r = e.currentTarget.getBoundingClientRect();
        playbackStore.getState().seek(Math.round(((e.clientX - r.left) / r.width) * total));
    };
    // The drop is measured where the pointer is let go: the last move may not have been drawn yet.
    const drop = (e: PointerEvent<HTMLDivElement>) => {
        if (!drag) return;
        const moved = draggedThing(project, drag.bar, e.clientX - drag.x, pxPerMs());
        if (moved) appStore.getState().updateScene(moved.id, { shots: moved.shots });
        else if (drag.bar.shotId) onSelect({ sceneId: drag.bar.sceneId, shotId: drag.bar.shotId });
        setDrag(undefined);
    };
    const rows: [string, Bar[] | undefined][] = [
        ["Boards", lanes.boards],
        ["Drawn", lanes.drawn],
        ["Captions", lanes.captions],
        ["Voice", lanes.voice],
        ["Music", lanes.music],
        ["Pen", lanes.pen],
    ];
    return (
        <section className="flex shrink-0 flex-col gap-2 border-t border-border px-4 py-3" aria-label="Doodle timeline">
            <div className="flex items-center gap-2 text-sm">
                <strong className="mr-auto">Timeline</strong>
                <Button
                    aria-label="Zoom out"
                    disabled={zoom <= ZOOM_MIN}
                    onClick={() => setZoom(zoomStep(zoom, false))}
                >
                    −
                </Button>
                <span className="w-12 text-center text-muted" id="doodle-zoom">
                    ×{zoom.toFixed(zoom < 10 ? 1 : 0)}
                </span>
                <Button aria-label="Zoom in" disabled={zoom >= ZOOM_MAX} onClick={() => setZoom(zoomStep(zoom, true))}>
                    +
                </Button>
            </div>
            <div className="grid grid-cols-[5rem_minmax(0,1fr)] gap-x-2 text-xs">
                <div className="flex flex-col gap-1">
                    {rows
                        .filter(([, bars]) => bars)
                        .map(([name]) => (
                            <div key={name} className={cx(LANE_H, "flex items-center text-muted")}>
                                {name}
                            </div>
                        ))}
                </div>
                <div className="overflow-x-auto">
                    <div
                        ref={track}
                        className="relative flex flex-col gap-1"
                        style={{ width: `${zoom * 100}%` }}
                        id="doodle-lanes"
                        onPointerMove={(e) => drag && setDrag({ ...drag, dx: e.clientX - drag.x })}
                        onPointerUp={drop}
                        onPointerLeave={() => setDrag(undefined)}
                    >
                        {rows
                            .filter(([, bars]) => bars)
                            .map(([name, bars]) => (
                                <div
                                    key={name}
                                    data-lane={name}
                                    className={cx(LANE_H, "relative rounded bg-surface-2")}
                                    onPointerDown={(e) => e.target === e.currentTarget && seek(e)}
                                >
                                    {bars!.map((b) => {
                                        const dragging = drag?.bar.key === b.key;
                                        const chosen = selected?.shotId === b.shotId && selected?.sceneId === b.sceneId;
                                        return (
                                            <div
                                                key={b.key}
                                                data-bar={b.key}
                                                title={b.label}
                                                className={cx(
                                                    "absolute inset-y-0.5 truncate rounded px-1 leading-6",
                                                    name === "Drawn" && b.shotId
                                                        ? "cursor-grab border border-border bg-surface"
                                                        : "bg-border/60",
                                                    chosen && "border-accent",
                                                )}
                                                style={{
                                                    left: pct(b.startMs),
                                                    width: pct(Math.max(b.endMs - b.startMs, total / 400)),
                                                    transform: dragging ? `translateX(${drag.dx}px)` : undefined,
                                                }}
                                                onPointerDown={(e) => {
                                                    if (name !== "Drawn" || !b.shotId) return seek(e);
                                                    e.currentTarget.setPointerCapture?.(e.pointerId);
                                                    setDrag({ bar: b, x: e.clientX, dx: 0 });
                                                }}
                                            >
                                                {b.label}
                                            </div>
                                        );
                                    })}
                                </div>
                            ))}
                        <div
                            className="pointer-events-none absolute inset-y-0 w-px bg-accent"
                            style={{ left: pct(Math.min(playheadMs, total)) }}
                        />
                    </div>
                </div>
            </div>
        </section>
    );
}
