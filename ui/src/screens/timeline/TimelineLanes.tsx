// The lanes of the Timeline stage: the ruler, the three groups of lanes with their name column, the blocks of
// every lane, the playhead, and the pointer drags that move and trim scenes and clips. A long video's lanes are
// thousands of blocks wide: only the blocks and ticks near the scrolled view are in the page.

import { countText } from "../../project/countText";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { assetUrl, inWindow } from "../../bridge/api";
import { defaultLight, defaultSfx, type Clip, type Project, type Track } from "../../project/document";
import type { AppState } from "../../store/appStore";
import {
    cutLabel,
    cutTitle,
    clockTenths,
    lightLabel,
    soundLabel,
    type DerivedLanes,
} from "../../timeline/derivedLanes";
import { dropTrack, movedClipStart, sceneAtTime, trimLeft, trimRight, trimmedSceneMs } from "../../timeline/editing";
import {
    contentWidth,
    dropLaneMarks,
    followPlayhead,
    laneAt,
    laneRows,
    msAt,
    NAME_COLUMN,
    RULER_HEIGHT,
    rulerStep,
    seekTime,
    xAt,
    type Lane,
} from "../../timeline/view";
import { shownFile } from "../../project/shotSpans";
import { takeStartMs } from "../../project/timing";
import { ClipFrame } from "../shell/ClipFrame";
import { thumbOf } from "../visuals/ShotPicture";
import { cx } from "../shell/kit";
import type { Selection } from "./selection";

type Actions = Pick<
    AppState,
    | "reorderScene"
    | "updateScene"
    | "updateClip"
    | "moveClipToTrack"
    | "patchTrack"
    | "moveTrack"
    | "removeTrack"
    | "patchProject"
>;

type Drag =
    | { type: "scene-move"; sceneId: string; from: number; to: number }
    | { type: "scene-trim"; sceneId: string; startX: number; startMs: number; lengthMs: number }
    | { type: "clip-move"; trackId: string; clip: Clip; grabMs: number; targetId: string; startMs: number }
    | { type: "clip-trim"; edge: "left" | "right"; trackId: string; clip: Clip; startX: number; patch: Partial<Clip> };

/** A waveform across a block: the file, the block's width, its trimmed head, the file's length when known, and
 * whether the file repeats to fill a longer block. */
export interface LaneWaveform {
    path: string;
    widthPx: number;
    sourceInMs: number;
    fileMs?: number;
    repeat: boolean;
}

export interface LanesProps {
    project: Project;
    lanes: readonly Lane[];
    derived: DerivedLanes;
    scale: number;
    playheadMs: number;
    selection: Selection;
    actions: Actions;
    onSeek: (ms: number) => void;
    onSelect: (s: Selection) => void;
    /** Replaces a scene's picture with a file from the disk. */
    onReplacePicture?: (sceneIndex: number) => void;
    /** Double-click on a scene: renders a preview of that scene. */
    onPreviewScene?: (sceneIndex: number) => void;
    /** Opens files from the disk and adds them to a layer at the playhead. */
    onAddMedia?: (trackId: string) => void;
    /** Where a lane's waveform is drawn, when one is known: narration per scene, music, audio clips. */
    waveform?: (wave: LaneWaveform) => React.ReactNode;
}

/** Pixels of the lanes kept in the page past each side of the view, so that scrolling shows no blank. */
const OVERSCAN_PX = 4000;
/** The view's left edge is followed in steps of this many pixels: scrolling within a step renders nothing again. */
const VIEW_STEP_PX = 1000;

/** The part of the lanes' content (x from the start of the video) whose blocks are in the page. */
interface Shown {
    from: number;
    to: number;
}
const overlaps = (shown: Shown, left: number, width: number) =>
    left < shown.to && left + Math.max(2, width) > shown.from;

/** The shown part of the lanes, following the scroller's view in steps. */
function useShown(scroller: React.RefObject<HTMLDivElement | null>): Shown {
    const [view, setView] = useState({ left: 0, width: typeof innerWidth === "number" ? innerWidth : 1400 });
    useEffect(() => {
        const el = scroller.current;
        if (!el) return;
        let frame = 0;
        const read = () => {
            frame = 0;
            const left = Math.floor(el.scrollLeft / VIEW_STEP_PX) * VIEW_STEP_PX;
            const width = Math.ceil(el.clientWidth / VIEW_STEP_PX) * VIEW_STEP_PX;
            setView((v) => (v.left === left && v.width === width ? v : { left, width }));
        };
        const later = () => {
            if (!frame) frame = requestAnimationFrame(read);
        };
        read();
        el.addEventListener("scroll", later, { passive: true });
        const resized = typeof ResizeObserver === "function" ? new ResizeObserver(later) : undefined;
        resized?.observe(el);
        return () => {
            el.removeEventListener("scroll", later);
            resized?.disconnect();
            if (frame) cancelAnimationFrame(frame);
        };
    }, [scroller]);
    return { from: view.left - OVERSCAN_PX, to: view.left + view.width + VIEW_STEP_PX + OVERSCAN_PX };
}

const LANE_SWITCH: Record<
    string,
    { label: string; on: (p: Project) => boolean; set: (p: Project, on: boolean) => Partial<Project> }
> = {
    captions: {
        label: "Captions",
        on: (p) => p.caption.enabled,
        set: (p, on) => ({ caption: { ...p.caption, enabled: on } }),
    },
    transitions: {
        label: "Transitions",
        on: (p) => p.director.transitionsEnabled !== false,
        set: (p, on) => ({ director: { ...p.director, transitionsEnabled: on } }),
    },
    light: {
        label: "Light effects",
        on: (p) => p.lightFx?.enabled !== false,
        set: (p, on) => ({ lightFx: { ...defaultLight(), ...p.lightFx, enabled: on } }),
    },
    sfx: {
        label: "Sound effects",
        on: (p) => p.sfx?.enabled !== false,
        set: (p, on) => ({ sfx: { ...defaultSfx(), ...p.sfx, enabled: on } }),
    },
};

export function TimelineLanes(props: LanesProps) {
    const { project, lanes, derived, scale, playheadMs, actions, onSeek } = props;
    const scroller = useRef<HTMLDivElement>(null);
    const [drag, setDrag] = useState<Drag | null>(null);
    const dragRef = useRef<Drag | null>(null);
    dragRef.current = drag;
    const rows = useMemo(() => laneRows(lanes), [lanes]);
    const width = contentWidth(derived.endMs, scale);
    const height = rows.length ? rows[rows.length - 1]!.top + rows[rows.length - 1]!.height : 28;
    const ruler = rulerStep(scale);
    const shown = useShown(scroller);

    // The view follows a moving playhead unless something is dragged.
    useLayoutEffect(() => {
        const el = scroller.current;
        if (!el) return;
        const to = followPlayhead(xAt(playheadMs, scale), el.scrollLeft, el.clientWidth - NAME_COLUMN, drag !== null);
        if (to !== undefined) el.scrollLeft = to;
    }, [playheadMs, scale, drag]);

    const contentPoint = (e: { clientX: number; clientY: number }) => {
        const el = scroller.current!;
        const box = el.getBoundingClientRect();
        return { x: e.clientX - box.left - NAME_COLUMN + el.scrollLeft, y: e.clientY - box.top + el.scrollTop };
    };

    // Moves and the release of a drag are followed on the window so that they keep working off the lanes.
    useEffect(() => {
        if (!drag) return;
        const move = (e: PointerEvent) => {
            const d = dragRef.current;
            if (!d) return;
            const { x, y } = contentPoint(e);
            const ms = msAt(x, scale);
            if (d.type === "scene-move") {
                setDrag({ ...d, to: Math.max(0, sceneAtTime(derived.timeline, ms)) });
            } else if (d.type === "scene-trim") {
                const scene = project.scenes.find((s) => s.id === d.sceneId);
                if (scene) setDrag({ ...d, lengthMs: trimmedSceneMs(scene, d.startMs, msAt(x - d.startX, scale)) });
            } else if (d.type === "clip-move") {
                const current = project.tracks.find((t) => t.id === d.trackId);
                if (!current) return;
                const target = dropTrack(project.tracks, laneAt(rows, y)?.track?.id, current);
                setDrag({ ...d, targetId: target.id, startMs: movedClipStart(target, d.clip, ms, d.grabMs) });
            } else {
                const movement = msAt(x - d.startX, scale);
                setDrag({ ...d, patch: d.edge === "right" ? trimRight(d.clip, movement) : trimLeft(d.clip, movement) });
            }
        };
        const up = () => {
            const d = dragRef.current;
            setDrag(null);
            if (!d) return;
            if (d.type === "scene-move") {
                if (d.to !== d.from) actions.reorderScene(d.sceneId, d.to);
            } else if (d.type === "scene-trim") {
                actions.updateScene(d.sceneId, { durationMs: Math.round(d.lengthMs) });
            } else if (d.type === "clip-move") {
                if (d.targetId !== d.trackId) actions.moveClipToTrack(d.trackId, d.targetId, d.clip.id, d.startMs);
                else if (d.startMs !== d.clip.startMs) actions.updateClip(d.trackId, d.clip.id, { startMs: d.startMs });
            } else if (Object.keys(d.patch).length > 0) {
                actions.updateClip(d.trackId, d.clip.id, d.patch);
            }
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
        return () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
        };
        // The handlers read the drag from its ref; they are set up once per drag.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [drag !== null]);

    const seekAt = (e: ReactPointerEvent) => {
        if (e.button !== 0) return;
        onSeek(seekTime(contentPoint(e).x, scale, derived.endMs));
    };

    const scrub = (e: ReactPointerEvent) => {
        seekAt(e);
        const move = (m: PointerEvent) => onSeek(seekTime(contentPoint(m).x, scale, derived.endMs));
        const up = () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };

    // Ticks are counted in whole minor steps so that labels never drift from adding fractions.
    const ticks: { x: number; label?: string }[] = [];
    const tickPx = ruler.minorSec * scale;
    const tickCount = Math.ceil(width / tickPx) + 1;
    for (let k = Math.max(0, Math.floor(shown.from / tickPx)); k <= Math.min(tickCount, shown.to / tickPx); k++) {
        const sec = k * ruler.minorSec;
        ticks.push({
            x: sec * scale,
            label: k % 5 === 0 ? clockTenths(Math.round(sec * 1000)).replace(/\.0$/, "") : undefined,
        });
    }

    return (
        <div ref={scroller} className="relative h-full overflow-auto bg-bg text-xs select-none" data-lanes>
            <div className="relative" style={{ width: NAME_COLUMN + width, height }}>
                <div
                    className="sticky top-0 z-20 flex border-b border-border bg-surface"
                    style={{ height: RULER_HEIGHT, width: NAME_COLUMN + width }}
                >
                    <div
                        className="sticky left-0 z-30 shrink-0 border-r border-border bg-surface"
                        style={{ width: NAME_COLUMN }}
                    />
                    <div className="relative cursor-ew-resize" style={{ width }} onPointerDown={scrub} data-ruler>
                        {ticks.map((t) => (
                            <div
                                key={t.x}
                                className={cx("absolute bottom-0 w-px", t.label ? "h-3 bg-muted" : "h-1.5 bg-border")}
                                style={{ left: t.x }}
                            >
                                {t.label && (
                                    <span className="absolute bottom-3 left-1 text-[10px] text-muted">{t.label}</span>
                                )}
                            </div>
                        ))}
                    </div>
                </div>
                {rows.map((row) =>
                    row.header ? (
                        <div
                            key={`h-${row.header}`}
                            className="absolute flex items-center border-b border-border bg-surface-2 px-3 text-[10px] font-semibold tracking-widest text-muted uppercase"
                            style={{ top: row.top, height: row.height, width: NAME_COLUMN + width }}
                        >
                            <span className="sticky left-3">{row.header}</span>
                        </div>
                    ) : (
                        <div
                            key={row.lane!.id}
                            className="absolute flex border-b border-border"
                            // Brought into view below the ruler that stays on top of the lanes.
                            style={{
                                top: row.top,
                                height: row.height,
                                width: NAME_COLUMN + width,
                                scrollMarginTop: RULER_HEIGHT,
                            }}
                            data-lane={row.lane!.id}
                        >
                            <LaneName {...props} lane={row.lane!} />
                            <div
                                className="relative data-[drop-hover]:bg-accent/10"
                                style={{ width }}
                                onPointerDown={(e) => e.target === e.currentTarget && seekAt(e)}
                                {...dropLaneMarks(row.lane!, scale)}
                            >
                                <LaneContent
                                    {...props}
                                    lane={row.lane!}
                                    shown={shown}
                                    drag={drag}
                                    setDrag={setDrag}
                                    contentPoint={contentPoint}
                                />
                            </div>
                        </div>
                    ),
                )}
                <div
                    className="pointer-events-none absolute top-0 z-10 w-px bg-danger"
                    style={{ left: NAME_COLUMN + xAt(playheadMs, scale), height }}
                    data-playhead={Math.round(playheadMs)}
                />
            </div>
        </div>
    );
}

function LaneName(props: LanesProps & { lane: Lane }) {
    const { lane, project, derived, actions } = props;
    const sw = LANE_SWITCH[lane.id];
    const count =
        lane.id === "captions"
            ? derived.captions.length
            : lane.id === "transitions"
              ? derived.cuts.filter((c) => c.kind !== "none").length
              : lane.id === "sfx"
                ? derived.sounds.length
                : lane.id === "light"
                  ? derived.lights.length
                  : undefined;
    const track = lane.track;
    return (
        <div
            className="sticky left-0 z-10 flex shrink-0 flex-col justify-center gap-0.5 border-r border-border bg-surface px-2"
            style={{ width: NAME_COLUMN }}
        >
            {track ? (
                <>
                    <input
                        aria-label="Layer name"
                        className="w-full bg-transparent font-medium outline-none"
                        value={track.name}
                        onChange={(e) => actions.patchTrack(track.id, { name: e.target.value })}
                    />
                    <div className="flex gap-1 text-muted">
                        {props.onAddMedia && (
                            <LaneButton title="Add media to this layer" onClick={() => props.onAddMedia?.(track.id)}>
                                +
                            </LaneButton>
                        )}
                        <LaneButton
                            title={track.muted ? "Unmute layer" : "Mute layer"}
                            onClick={() => actions.patchTrack(track.id, { muted: !track.muted })}
                        >
                            {track.muted ? "Unmute" : "Mute"}
                        </LaneButton>
                        <LaneButton
                            title={track.locked ? "Unlock layer" : "Lock layer"}
                            onClick={() => actions.patchTrack(track.id, { locked: !track.locked })}
                        >
                            {track.locked ? "Unlock" : "Lock"}
                        </LaneButton>
                        <LaneButton title="Move layer up" onClick={() => actions.moveTrack(track.id, -1)}>
                            ↑
                        </LaneButton>
                        <LaneButton title="Move layer down" onClick={() => actions.moveTrack(track.id, 1)}>
                            ↓
                        </LaneButton>
                        <LaneButton title="Delete layer" onClick={() => actions.removeTrack(track.id)}>
                            ✕
                        </LaneButton>
                    </div>
                </>
            ) : (
                <div className="flex items-center justify-between gap-1">
                    <span className="font-medium">
                        {lane.name}
                        {count !== undefined && <span className="ml-1 text-muted">{count}</span>}
                    </span>
                    {sw && (
                        <input
                            type="checkbox"
                            role="switch"
                            aria-label={sw.label}
                            checked={sw.on(project)}
                            onChange={(e) => actions.patchProject(sw.set(project, e.target.checked))}
                        />
                    )}
                    {lane.id === "music" && (
                        <input
                            type="checkbox"
                            role="switch"
                            aria-label="Music"
                            checked={project.music.enabled}
                            onChange={(e) =>
                                actions.patchProject({ music: { ...project.music, enabled: e.target.checked } })
                            }
                        />
                    )}
                </div>
            )}
        </div>
    );
}

function LaneButton({ title, onClick, children }: { title: string; onClick: () => void; children: React.ReactNode }) {
    return (
        <button
            type="button"
            title={title}
            aria-label={title}
            className="rounded px-1 hover:bg-surface-2 hover:text-fg"
            onClick={onClick}
        >
            {children}
        </button>
    );
}

const OFF_TEXT: Record<string, string> = {
    captions: "Captions are off — switch them on at the left",
    transitions: "Transitions are off — every cut is hard",
    light: "Light effects are off — switch them on at the left",
    sfx: "Sound effects are off — switch them on at the left",
};

function Note({ children }: { children: React.ReactNode }) {
    return (
        <div className="pointer-events-none absolute inset-0 flex items-center px-3 text-muted italic">{children}</div>
    );
}

type ContentProps = LanesProps & {
    lane: Lane;
    shown: Shown;
    drag: Drag | null;
    setDrag: (d: Drag) => void;
    contentPoint: (e: { clientX: number; clientY: number }) => { x: number; y: number };
};

function LaneContent(props: ContentProps) {
    const { lane, project, derived, scale, shown } = props;
    const sw = LANE_SWITCH[lane.id];
    const near = (left: number, width: number) => overlaps(shown, left, width);
    if (sw && !sw.on(project)) return <Note>{OFF_TEXT[lane.id]}</Note>;
    switch (lane.kind) {
        case "visual":
            return <SceneBlocks {...props} />;
        case "captions":
            if (derived.captions.length === 0) return <Note>No caption timing yet — it comes with the narration</Note>;
            return (
                <>
                    {derived.captions
                        .filter((c) => near(xAt(c.startMs, scale), xAt(c.endMs - c.startMs, scale)))
                        .map((c) => (
                            <Block
                                key={c.key}
                                left={xAt(c.startMs, scale)}
                                width={xAt(c.endMs - c.startMs, scale)}
                                selected={props.selection?.type === "caption" && props.selection.key === c.key}
                                onPointerDown={() =>
                                    props.onSelect({ type: "caption", key: c.key, sceneIndex: c.sceneIndex })
                                }
                                title={c.text}
                                data={{ "data-caption": c.key }}
                            >
                                {c.text}
                            </Block>
                        ))}
                </>
            );
        case "transitions":
            return <CutMarks {...props} />;
        case "sfx":
            return (
                <>
                    {derived.sounds
                        .filter((c) => near(xAt(c.startMs, scale), Math.max(3, xAt(c.playMs, scale))))
                        .map((c) => (
                            <Block
                                key={c.key}
                                left={xAt(c.startMs, scale)}
                                width={Math.max(3, xAt(c.playMs, scale))}
                                title={`${soundLabel(c)} · ${clockTenths(c.startMs)}`}
                                data={{ "data-sfx": c.key }}
                            >
                                {soundLabel(c)}
                            </Block>
                        ))}
                </>
            );
        case "light":
            return (
                <>
                    {derived.lights
                        .filter((l) => near(xAt(l.cutMs, scale) - 1, Math.max(72, xAt(l.holdMs + 500, scale))))
                        .map((l) => (
                            <Block
                                key={l.key}
                                left={xAt(l.cutMs, scale) - 1}
                                width={Math.max(72, xAt(l.holdMs + 500, scale))}
                                title={`${lightLabel(l.kind)} · ${clockTenths(l.cutMs)}`}
                                data={{ "data-light": l.key }}
                            >
                                {lightLabel(l.kind)}
                            </Block>
                        ))}
                </>
            );
        case "narration":
            return (
                <>
                    {derived.scenes.map((b) => {
                        if (!near(xAt(b.startMs, scale), xAt(b.durationMs, scale))) return null;
                        const audio = b.scene.audio;
                        return (
                            <Block
                                key={b.scene.id}
                                left={xAt(b.startMs, scale)}
                                width={xAt(b.durationMs, scale)}
                                title={
                                    audio
                                        ? (audio.label ?? `Scene ${b.index + 1}`)
                                        : "No narration yet — generate it in the Voice step"
                                }
                                muted={!audio}
                                onPointerDown={() => props.onSelect({ type: "scene", index: b.index })}
                            >
                                {audio &&
                                    props.waveform?.({
                                        path: audio.path,
                                        widthPx: xAt(b.durationMs, scale),
                                        sourceInMs: takeStartMs(project, audio),
                                        repeat: false,
                                    })}
                                {audio && b.scene.audioVolume === 0 ? "muted" : ""}
                            </Block>
                        );
                    })}
                </>
            );
        case "music": {
            const music = project.music;
            if (!music.enabled || !music.path) return null;
            return (
                <Block
                    left={xAt(derived.leadInMs, scale)}
                    width={xAt(derived.videoMs - derived.leadInMs, scale)}
                    title={music.name || "Music"}
                >
                    {props.waveform?.({
                        path: music.path,
                        widthPx: xAt(derived.videoMs - derived.leadInMs, scale),
                        sourceInMs: 0,
                        repeat: true,
                    })}
                    <span className="relative">
                        {music.name || "Custom track"} · {Math.round(music.volume * 100)}%
                    </span>
                </Block>
            );
        }
        case "layer":
            return <LayerClips {...props} track={lane.track!} />;
        default:
            return null;
    }
}

function Block(props: {
    left: number;
    width: number;
    title?: string;
    selected?: boolean;
    muted?: boolean;
    onPointerDown?: (e: ReactPointerEvent<HTMLDivElement>) => void;
    onDoubleClick?: () => void;
    children?: React.ReactNode;
    data?: Record<string, string | number>;
    className?: string;
    style?: React.CSSProperties;
}) {
    return (
        <div
            className={cx(
                "absolute top-1 bottom-1 overflow-hidden rounded border px-1.5 py-0.5 whitespace-nowrap",
                props.selected ? "border-accent ring-2 ring-accent" : "border-border",
                props.muted ? "bg-surface-2 text-muted" : "bg-surface",
                props.className,
            )}
            style={{ left: props.left, width: Math.max(2, props.width), ...props.style }}
            title={props.title}
            onPointerDown={(e) => {
                if (e.button !== 0) return;
                e.stopPropagation();
                props.onPointerDown?.(e);
            }}
            onDoubleClick={props.onDoubleClick}
            {...props.data}
        >
            {props.children}
        </div>
    );
}

function SceneBlocks(props: ContentProps) {
    const {
        derived,
        scale,
        drag,
        setDrag,
        contentPoint,
        selection,
        onSelect,
        onSeek,
        onReplacePicture,
        onPreviewScene,
        shown,
    } = props;
    const trim = drag?.type === "scene-trim" ? drag : undefined;
    const moving = drag?.type === "scene-move" ? drag : undefined;
    let shift = 0;
    return (
        <>
            {derived.leadInMs > 0 && (
                <Block
                    left={0}
                    width={xAt(derived.leadInMs, scale)}
                    title="Opening hook — plays before scene 1, with no narration or music. Edit it on the Visuals screen."
                    onPointerDown={() => onSeek(0)}
                    className="bg-surface-2"
                >
                    Hook
                </Block>
            )}
            {derived.scenes.map((b) => {
                const length = trim?.sceneId === b.scene.id ? trim.lengthMs : b.durationMs;
                const left = xAt(b.startMs + shift, scale);
                shift += length - b.durationMs;
                const w = xAt(length, scale);
                if (!overlaps(shown, left, w)) return null;
                return (
                    <Block
                        key={b.scene.id}
                        left={left}
                        width={w}
                        selected={selection?.type === "scene" && selection.index === b.index}
                        className={cx(
                            "p-0",
                            moving && moving.to === b.index && moving.from !== b.index && "ring-2 ring-accent/60",
                        )}
                        data={{ "data-scene-block": b.index + 1 }}
                        onDoubleClick={onPreviewScene && (() => onPreviewScene(b.index))}
                        onPointerDown={(e) => {
                            // A press on one shot of the scene selects that shot; the scene still moves as a whole.
                            const shotId = (e.target as HTMLElement).closest<HTMLElement>("[data-shot]")?.dataset.shot;
                            onSelect(
                                shotId ? { type: "scene", index: b.index, shotId } : { type: "scene", index: b.index },
                            );
                            setDrag({ type: "scene-move", sceneId: b.scene.id, from: b.index, to: b.index });
                        }}
                    >
                        <div className="absolute inset-0 flex">
                            {b.shots.map((s) => (
                                <ShotPicture
                                    key={s.shot.id}
                                    id={s.shot.id}
                                    shown={shownFile(s.shot)}
                                    share={length > 0 ? s.durationMs / b.durationMs : 0}
                                    selected={
                                        b.shots.length > 1 &&
                                        selection?.type === "scene" &&
                                        selection.index === b.index &&
                                        selection.shotId === s.shot.id
                                    }
                                />
                            ))}
                        </div>
                        <div className="relative inline-block rounded bg-black/55 px-1 text-white">
                            {b.index + 1} · {countText(b.shots.length, "shot")} · {(length / 1000).toFixed(1)}s
                        </div>
                        {onReplacePicture && (
                            <button
                                type="button"
                                className="absolute top-0.5 right-2.5 rounded bg-black/55 px-1 text-white"
                                title="Replace with a file from your disk"
                                aria-label="Replace with a file from your disk"
                                onPointerDown={(e) => e.stopPropagation()}
                                onClick={() => onReplacePicture(b.index)}
                            >
                                ⇪
                            </button>
                        )}
                        <div
                            className="absolute top-0 right-0 bottom-0 w-1.5 cursor-ew-resize bg-accent/40"
                            title="Drag to change how long this scene is on screen"
                            data-scene-trim={b.index + 1}
                            onPointerDown={(e) => {
                                e.stopPropagation();
                                setDrag({
                                    type: "scene-trim",
                                    sceneId: b.scene.id,
                                    startX: contentPoint(e).x,
                                    startMs: b.durationMs,
                                    lengthMs: b.durationMs,
                                });
                            }}
                        />
                    </Block>
                );
            })}
        </>
    );
}

function ShotPicture(props: { id: string; shown?: { path: string; kind: string }; share: number; selected: boolean }) {
    const { path, kind } = props.shown ?? {};
    // A block is a few dozen pixels high: its picture is the thumbnail, not the full picture decoded at full size.
    const [thumb, setThumb] = useState<string>();
    useEffect(() => {
        setThumb(undefined);
        if (!path || kind === "video" || !inWindow()) return;
        let live = true;
        // Shown once decoded, so that the block goes from "being made" to its picture with no blank between.
        void thumbOf(path).then(async (p) => {
            const picture = new Image();
            picture.src = assetUrl(p);
            await picture.decode().catch(() => undefined);
            if (live) setThumb(p);
        });
        return () => {
            live = false;
        };
    }, [path, kind]);
    const box = {
        style: { width: `${props.share * 100}%` },
        "data-shot": props.id,
        "data-shot-selected": props.selected ? "" : undefined,
    };
    const edge = cx("border-r border-border", props.selected && "ring-2 ring-accent ring-inset");
    if (!path)
        return (
            <div className={cx("flex items-center justify-center text-[10px] text-muted", edge)} {...box}>
                no visual
            </div>
        );
    if (kind === "video")
        return (
            <div className={cx("overflow-hidden", edge)} {...box}>
                <ClipFrame path={path} className="pointer-events-none h-full w-full object-cover" />
            </div>
        );
    // Until its thumbnail is made, the block pulses: the picture is on its way, not missing.
    const making = thumb === undefined && inWindow();
    return (
        <div
            className={cx("bg-repeat-x", edge, making && "animate-pulse bg-surface-2")}
            {...box}
            style={{
                ...box.style,
                backgroundImage: thumb ? `url("${assetUrl(thumb)}")` : undefined,
                backgroundSize: "auto 100%",
            }}
        />
    );
}

function CutMarks(props: ContentProps) {
    const { derived, scale, selection, onSelect, onSeek, shown } = props;
    return (
        <>
            {derived.cuts.map((c, i) => {
                const next = derived.cuts[i + 1]?.cutMs ?? derived.videoMs;
                if (!overlaps(shown, xAt(c.cutMs, scale) - 1, xAt(next - c.cutMs, scale) + 2)) return null;
                const selected = selection?.type === "cut" && selection.key === c.key;
                const select = () => {
                    onSelect({ type: "cut", key: c.key });
                    onSeek(c.cutMs);
                };
                if (c.kind === "none")
                    return (
                        <Block
                            key={c.key}
                            left={xAt(c.cutMs, scale) - 1}
                            width={3}
                            title={cutTitle(c)}
                            selected={selected}
                            onPointerDown={select}
                            className="bg-muted px-0"
                            data={{ "data-cut": c.key }}
                        />
                    );
                const w = Math.min(Math.max(60, xAt(c.transitionMs, scale)), xAt(next - c.cutMs, scale));
                return (
                    <Block
                        key={c.key}
                        left={xAt(c.cutMs, scale)}
                        width={w}
                        title={cutTitle(c)}
                        selected={selected}
                        onPointerDown={select}
                        data={{ "data-cut": c.key }}
                    >
                        {cutLabel(c.kind)}
                    </Block>
                );
            })}
        </>
    );
}

function LayerClips(props: ContentProps & { track: Track }) {
    const { track, scale, drag, setDrag, contentPoint, selection, onSelect, shown: near } = props;
    const moving = drag?.type === "clip-move" ? drag : undefined;
    const trimming = drag?.type === "clip-trim" ? drag : undefined;
    const shown: { clip: Clip; start: number; length: number; ghost?: boolean }[] = [];
    for (const c of track.clips) {
        if (moving && moving.clip.id === c.id) continue;
        const p = trimming && trimming.clip.id === c.id ? { ...c, ...trimming.patch } : c;
        shown.push({ clip: c, start: p.startMs, length: p.durationMs });
    }
    if (moving && moving.targetId === track.id)
        shown.push({ clip: moving.clip, start: moving.startMs, length: moving.clip.durationMs, ghost: true });
    if (shown.length === 0) return <Note>Drop a file here, or use + on the left</Note>;
    return (
        <>
            {shown
                .filter(({ start, length, ghost }) => ghost || overlaps(near, xAt(start, scale), xAt(length, scale)))
                .map(({ clip, start, length, ghost }) => (
                    <Block
                        key={clip.id}
                        left={xAt(start, scale)}
                        width={xAt(length, scale)}
                        title={clip.label}
                        selected={ghost || (selection?.type === "clip" && selection.clipId === clip.id)}
                        muted={track.muted}
                        data={{ "data-clip": clip.id }}
                        onPointerDown={(e) => {
                            onSelect({ type: "clip", trackId: track.id, clipId: clip.id });
                            if (track.locked) return;
                            const at = msAt(contentPoint(e).x, scale);
                            setDrag({
                                type: "clip-move",
                                trackId: track.id,
                                clip,
                                grabMs: at - clip.startMs,
                                targetId: track.id,
                                startMs: clip.startMs,
                            });
                        }}
                    >
                        {clip.kind === "audio" &&
                            clip.path &&
                            props.waveform?.({
                                path: clip.path,
                                widthPx: xAt(length, scale),
                                sourceInMs: clip.sourceInMs,
                                fileMs: clip.sourceMs,
                                repeat: true,
                            })}
                        {clip.kind === "image" && clip.path && (
                            <div
                                className="absolute inset-0 bg-repeat-x opacity-60"
                                style={{
                                    backgroundImage: `url("${assetUrl(clip.path)}")`,
                                    backgroundSize: "auto 100%",
                                }}
                            />
                        )}
                        {clip.kind === "video" && clip.path && (
                            <div className="absolute inset-0 overflow-hidden opacity-60">
                                <ClipFrame path={clip.path} className="pointer-events-none h-full" />
                            </div>
                        )}
                        <span className="relative">
                            {clip.kind === "text" ? "T " : clip.kind === "shape" ? "▭ " : ""}
                            {clip.kind === "text" ? (clip.text ?? clip.label) : clip.label}
                        </span>
                        {!track.locked &&
                            (["left", "right"] as const).map((edge) => (
                                <div
                                    key={edge}
                                    className={cx(
                                        "absolute top-0 bottom-0 w-1.5 cursor-ew-resize bg-accent/40",
                                        edge === "left" ? "left-0" : "right-0",
                                    )}
                                    data-clip-trim={edge}
                                    onPointerDown={(e) => {
                                        e.stopPropagation();
                                        onSelect({ type: "clip", trackId: track.id, clipId: clip.id });
                                        setDrag({
                                            type: "clip-trim",
                                            edge,
                                            trackId: track.id,
                                            clip,
                                            startX: contentPoint(e).x,
                                            patch: {},
                                        });
                                    }}
                                />
                            ))}
                    </Block>
                ))}
        </>
    );
}
