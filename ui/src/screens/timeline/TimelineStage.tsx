// The Timeline stage: the toolbar with Export MP4, Subtitles and To CapCut; the preview above; the lanes below
// with their zoom, lane menu and layer tools; the inspector on the right; and the dialogs the toolbar opens.

import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { capcut, inWindow, visuals } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import { newClip, type VisualAsset } from "../../project/document";
import { mediaId } from "../../project/ids";
import { sceneShots } from "../../project/timing";
import { windowCapCutDeps, windowExportDeps } from "../../wiring/exportWiring";
import { underAutomation } from "../../bridge/native";
import { appStore } from "../../store/instance";
import { KEYS } from "../../store/storage";
import { deriveEffectLanes, derivePictureLanes } from "../../timeline/derivedLanes";
import { neighbourKey } from "../../timeline/editing";
import { placingOffered } from "../../timeline/placing";
import {
    buttonZoom,
    DEFAULT_SCALE,
    fitScale,
    HIDEABLE_LANES,
    laneList,
    sliderPosition,
    sliderScale,
    wheelZoom,
    zoomPercent,
} from "../../timeline/view";
import { Button, Range } from "../shell/kit";
import { SubtitlesButton } from "./SubtitlesButton";
import { CapCutDialog } from "./CapCutDialog";
import { ExportDialog } from "./ExportDialog";
import { TimelineSidePanel } from "./TimelineSidePanel";
import { TimelineLanes } from "./TimelineLanes";
import { LayerPlacing } from "./LayerPlacing";
import { addFilesToLayer, layerFileFilter, sceneIndexAt } from "./mediaDrop";
import { selectedScene, selectionForScene, selectionWhilePlaying, type Selection } from "./selection";
import type { SceneTab } from "./sidePanelModel";
import { followPlayedScene, playbackStore } from "./playback";
import { timelineSpan } from "./previewModel";
import { PreviewPane } from "./PreviewPane";
import { windowPreviewDeps } from "../../wiring/previewWiring";
import { windowCheckDeps } from "../../wiring/checkWiring";
import { YoutubeCheckDialog } from "./YoutubeCheckDialog";
import { installTimelineTestHooks, windowDropDeps } from "./dropWiring";
import {
    DEFAULT_TIMELINE_HEIGHT_CSS,
    defaultTimelineHeight,
    timelineHeightAfterDrag,
    toolbarButtons,
} from "./timelineModel";
import { Transport } from "./Transport";
import { useDesktopDrop } from "./useDesktopDrop";
import { Waveform } from "./Waveform";
import { systemClock } from "../../store/clock";

/** Moves the one playhead the preview, the transport and the lanes share. */
const setPlayheadMs = (ms: number) => playbackStore.getState().seek(ms);

/** Records a finished export in the open project. */
function recordExport(outPath: string, atMs: number): void {
    appStore.getState().patchProject({ renderedAt: atMs, renderPath: outPath });
}

const PICTURE_FILES = ["png", "jpg", "jpeg", "webp", "bmp", "gif", "mp4", "mov", "mkv", "webm", "avi", "m4v"];

// The buttons of the lanes' toolbar: small enough that the row fits the narrowest window on one line. The
// narrower padding outranks the button's own.
const LANE_TOOL = "shrink-0 px-2! text-xs whitespace-nowrap";

export function TimelineStage() {
    const project = useStore(appStore, (s) => s.project);
    const [dialog, setDialog] = useState<"export" | "capcut" | "check" | null>(null);
    const [capcutStatus, setCapcutStatus] = useState<{ draftDir: string | null } | null>(null);
    const [scale, setScale] = useState(DEFAULT_SCALE);
    // One playhead for the preview, the transport and the lanes.
    const playheadMs = useStore(playbackStore, (s) => s.playheadMs);
    // One selection: a chosen scene is also the scene the preview renders, and a scene chosen by the preview
    // selects it on the lanes.
    const [selection, setSelectionState] = useState<Selection>({ type: "scene", index: 0 });
    const [sceneTab, setSceneTab] = useState<SceneTab>("scene");
    const setSelection = useCallback((s: Selection) => {
        setSelectionState(s);
        const scene = selectedScene(s);
        if (scene !== undefined) playbackStore.getState().selectScene(scene);
    }, []);
    useEffect(
        () =>
            playbackStore.subscribe((now, before) => {
                if (now.sceneIndex !== before.sceneIndex)
                    setSelectionState((current) =>
                        now.playing
                            ? selectionWhilePlaying(current, now.sceneIndex)
                            : selectionForScene(current, now.sceneIndex),
                    );
            }),
        [],
    );
    // The preview's scene follows the scene being played.
    useEffect(() => (project ? followPlayedScene((ms) => sceneIndexAt(project, ms)) : undefined), [project]);
    const [hidden, setHidden] = useState<string[]>(() => appStore.prefs.hiddenLanes());
    const [lanesMenu, setLanesMenu] = useState(false);
    const [error, setError] = useState<string | null>(null);
    const [positioning, setPositioning] = useState(true);
    const [height, setHeight] = useState<number | undefined>(() => appStore.prefs.timelineHeight());
    const body = useRef<HTMLDivElement>(null);
    const lanesBox = useRef<HTMLDivElement>(null);
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        capcut.status().then(
            (s) => live && setCapcutStatus(s),
            () => undefined,
        );
        return () => {
            live = false;
        };
    }, []);
    const exportDeps = useMemo(() => windowExportDeps(recordExport), []);
    const capcutDeps = useMemo(() => windowCapCutDeps(), []);
    const checkDeps = useMemo(() => windowCheckDeps(), []);
    const closeDialog = useCallback(() => setDialog(null), []);
    const previewDeps = useMemo(() => windowPreviewDeps(), []);
    useDesktopDrop(windowDropDeps);
    // Leaving the stage stops playback.
    useEffect(() => {
        installTimelineTestHooks(underAutomation());
        return () => playbackStore.getState().reset();
    }, []);
    // The computed lanes follow every change of the document; nothing of them is stored. The sound and light
    // lanes take longest on a long video: they follow a moment later, so an edit shows at once.
    const pictures = useMemo(() => (project ? { project, lanes: derivePictureLanes(project) } : undefined), [project]);
    const later = useDeferredValue(pictures);
    const effects = useMemo(() => later && deriveEffectLanes(later.project, later.lanes), [later]);
    const derived = useMemo(
        () => (pictures && effects ? { ...pictures.lanes, ...effects } : undefined),
        [pictures, effects],
    );
    const lanes = useMemo(() => (project ? laneList(project, hidden) : []), [project, hidden]);
    const actions = useStore(appStore, (s) => s);

    // Arrow keys step through cuts or captions while one is selected (not while typing or choosing).
    useEffect(() => {
        const onKey = (e: KeyboardEvent) => {
            if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
            const el = e.target as HTMLElement | null;
            if (
                el &&
                (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable)
            )
                return;
            if (!derived || !selection || (selection.type !== "cut" && selection.type !== "caption")) return;
            const step = e.key === "ArrowLeft" ? -1 : 1;
            if (selection.type === "cut") {
                const next = neighbourKey(derived.cuts, selection.key, step);
                if (next) {
                    setSelection({ type: "cut", key: next.key });
                    setPlayheadMs(next.cutMs);
                }
            } else {
                const next = neighbourKey(derived.captions, selection.key, step);
                if (next) {
                    setSelection({ type: "caption", key: next.key, sceneIndex: next.sceneIndex });
                    setPlayheadMs(next.startMs);
                }
            }
            e.preventDefault();
        };
        window.addEventListener("keydown", onKey);
        return () => window.removeEventListener("keydown", onKey);
    }, [derived, selection, setSelection]);

    // Ctrl with the wheel zooms the lanes.
    useEffect(() => {
        const el = lanesBox.current;
        if (!el) return;
        const onWheel = (e: WheelEvent) => {
            if (!e.ctrlKey) return;
            e.preventDefault();
            setScale((s) => wheelZoom(s, e.deltaY < 0));
        };
        el.addEventListener("wheel", onWheel, { passive: false });
        return () => el.removeEventListener("wheel", onWheel);
    }, [project !== undefined]); // eslint-disable-line react-hooks/exhaustive-deps

    if (!project || !derived) return null;
    const span = timelineSpan(project);
    const buttons = toolbarButtons(project, capcutStatus);

    const toggleLane = (id: string) => {
        const next = hidden.includes(id) ? hidden.filter((x) => x !== id) : [...hidden, id];
        setHidden(next);
        appStore.prefs.setJson(KEYS.hiddenLanes, next);
    };

    const seek = (ms: number) => setPlayheadMs(Math.max(0, Math.min(derived.endMs, ms)));

    const addGraphic = (kind: "text" | "shape") => {
        const trackId = actions.addTrack("overlay", kind === "text" ? "Text" : "Shape");
        if (!trackId) return;
        const clip = newClip({ kind, startMs: playheadMs, durationMs: 3000 }, systemClock);
        actions.addClip(trackId, clip);
        setSelection({ type: "clip", trackId, clipId: clip.id });
    };

    const addMedia = async (trackId: string) => {
        const track = project.tracks.find((t) => t.id === trackId);
        if (!track) return;
        if (!inWindow()) {
            setError("Adding media works only in the desktop app.");
            return;
        }
        try {
            const picked = await dialogs.open({ multiple: true, filters: [layerFileFilter(track.kind)] });
            const paths = picked === null ? [] : Array.isArray(picked) ? picked : [picked];
            if (paths.length === 0) return;
            await addFilesToLayer(windowDropDeps(), trackId, paths, playbackStore.getState().playheadMs);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        }
    };

    const replacePicture = async (sceneIndex: number, shotId?: string) => {
        const scene = project.scenes[sceneIndex];
        if (!scene) return;
        if (!inWindow()) {
            setError("Adding media works only in the desktop app.");
            return;
        }
        try {
            const picked = await dialogs.open({
                filters: [{ name: "Pictures and videos", extensions: PICTURE_FILES }],
            });
            const path = Array.isArray(picked) ? picked[0] : picked;
            if (!path) return;
            const shots = sceneShots(scene, project.sourceMode);
            const shot = shots.find((s) => s.id === shotId) ?? shots[0]!;
            const asset = (await visuals.importVisual(project.id, mediaId(scene.id, shot.id), path)) as VisualAsset;
            if (appStore.getState().project?.id !== project.id) return;
            appStore.getState().updateShot(scene.id, shot.id, { visual: asset });
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        }
    };

    const startResize = (e: React.PointerEvent) => {
        const box = body.current?.getBoundingClientRect();
        if (!box) return;
        const from = e.clientY;
        const start = height ?? defaultTimelineHeight(box.height);
        let last = start;
        const move = (m: PointerEvent) => {
            last = timelineHeightAfterDrag(start, from - m.clientY, box.height);
            setHeight(last);
        };
        const up = () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
            appStore.prefs.set(KEYS.timelineHeight, String(Math.round(last)));
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };

    const resetHeight = () => {
        const box = body.current?.getBoundingClientRect();
        if (!box) return;
        setHeight(defaultTimelineHeight(box.height));
        appStore.prefs.remove(KEYS.timelineHeight);
    };

    return (
        <div className="flex h-full flex-col" data-stage="timeline">
            <div
                className="flex items-center gap-2 border-b border-border bg-surface px-6 py-2"
                role="toolbar"
                aria-label="Timeline"
            >
                {/* The preview's own buttons (Rendered / Live, scene previews) take their place here. */}
                <div className="flex items-center gap-2" data-preview-tools />
                {placingOffered(project) && (
                    <Button id="position-layers" aria-pressed={positioning} onClick={() => setPositioning((on) => !on)}>
                        {positioning ? "Positioning on" : "Position layers"}
                    </Button>
                )}
                <span className="text-xs text-muted">{project.fps} fps</span>
                <div className="flex-1" />
                <SubtitlesButton project={project} button={buttons.subtitles} />
                {buttons.capcut.shown && (
                    <Button id="to-capcut" disabled={!buttons.exportMp4.enabled} onClick={() => setDialog("capcut")}>
                        To CapCut
                    </Button>
                )}
                <Button
                    id="youtube-check-open"
                    disabled={!buttons.exportMp4.enabled}
                    onClick={() => {
                        playbackStore.getState().setPlaying(false);
                        setDialog("check");
                    }}
                >
                    YouTube check
                </Button>
                <Button
                    id="export-mp4"
                    tone="primary"
                    title={buttons.exportMp4.title}
                    disabled={!buttons.exportMp4.enabled}
                    onClick={() => setDialog("export")}
                >
                    Export MP4
                </Button>
            </div>
            {error && (
                <div
                    className="flex items-center gap-2 bg-danger/10 px-6 py-2 text-sm text-danger"
                    role="alert"
                    id="timeline-error"
                >
                    <span className="flex-1">{error}</span>
                    <Button tone="ghost" aria-label="Dismiss" onClick={() => setError(null)}>
                        ✕
                    </Button>
                </div>
            )}
            <div className="flex min-h-0 flex-1" data-timeline-body>
                <div ref={body} className="flex min-w-0 flex-1 flex-col">
                    {/* The preview (rendered proxy or live picture) with its transport fills this pane. */}
                    <div
                        className="relative min-h-0 flex-1"
                        data-preview-pane
                        data-playhead-ms={Math.round(playheadMs)}
                    >
                        <div className="flex h-full flex-col">
                            <PreviewPane project={project} deps={previewDeps} lengthMs={span.lengthMs} />
                            <Transport lengthMs={span.lengthMs} fps={project.fps} sceneStarts={span.sceneStarts} />
                        </div>
                        {positioning && placingOffered(project) && (
                            <LayerPlacing
                                project={project}
                                playheadMs={playheadMs}
                                selection={selection}
                                onSelect={setSelection}
                                updateClip={actions.updateClip}
                            />
                        )}
                    </div>
                    <div
                        className="h-1.5 shrink-0 cursor-ns-resize border-t border-border bg-surface-2"
                        title="Drag to resize the timeline"
                        onPointerDown={startResize}
                        onDoubleClick={resetHeight}
                    />
                    <div
                        className="flex shrink-0 flex-col"
                        style={{ height: height ?? DEFAULT_TIMELINE_HEIGHT_CSS }}
                        data-timeline
                    >
                        <div className="flex items-center gap-1.5 border-b border-border bg-surface px-3 py-1 text-xs">
                            <Button
                                tone="ghost"
                                className={LANE_TOOL}
                                aria-label="Zoom out"
                                onClick={() => setScale((s) => buttonZoom(s, false))}
                            >
                                −
                            </Button>
                            <Range
                                aria-label="Zoom"
                                className="w-20 shrink"
                                min={0}
                                max={1}
                                step={0.001}
                                value={sliderPosition(scale)}
                                onChange={(e) => setScale(sliderScale(Number(e.target.value)))}
                            />
                            <Button
                                tone="ghost"
                                className={LANE_TOOL}
                                aria-label="Zoom in"
                                onClick={() => setScale((s) => buttonZoom(s, true))}
                            >
                                +
                            </Button>
                            <span className="w-10 shrink-0 text-muted" id="zoom-percent">
                                {zoomPercent(scale)}%
                            </span>
                            <Button
                                tone="ghost"
                                className={LANE_TOOL}
                                title="Fit the whole video in view"
                                onClick={() => {
                                    const el = lanesBox.current?.querySelector("[data-lanes]");
                                    setScale(fitScale(el?.clientWidth ?? 1000, derived.videoMs));
                                    if (el) el.scrollLeft = 0;
                                }}
                            >
                                Fit
                            </Button>
                            <div className="relative">
                                <Button
                                    tone="ghost"
                                    className={LANE_TOOL}
                                    aria-expanded={lanesMenu}
                                    onClick={() => setLanesMenu((o) => !o)}
                                >
                                    Lanes
                                </Button>
                                {lanesMenu && (
                                    <div className="absolute top-full left-0 z-40 flex w-48 flex-col gap-1 rounded border border-border bg-surface p-2 shadow">
                                        <span className="text-muted">Show on timeline</span>
                                        {HIDEABLE_LANES.map((l) => (
                                            <label key={l.id} className="flex items-center gap-2">
                                                <input
                                                    type="checkbox"
                                                    checked={!hidden.includes(l.id)}
                                                    onChange={() => toggleLane(l.id)}
                                                />
                                                {l.name}
                                            </label>
                                        ))}
                                    </div>
                                )}
                            </div>
                            <div className="flex-1" />
                            <Button tone="ghost" className={LANE_TOOL} onClick={() => addGraphic("text")}>
                                Add text
                            </Button>
                            <Button tone="ghost" className={LANE_TOOL} onClick={() => addGraphic("shape")}>
                                Add shape
                            </Button>
                            <Button tone="ghost" className={LANE_TOOL} onClick={() => actions.addTrack("overlay")}>
                                Add overlay layer
                            </Button>
                            <Button tone="ghost" className={LANE_TOOL} onClick={() => actions.addTrack("audio")}>
                                Add audio layer
                            </Button>
                        </div>
                        <div ref={lanesBox} className="min-h-0 flex-1">
                            <TimelineLanes
                                project={project}
                                lanes={lanes}
                                derived={derived}
                                scale={scale}
                                playheadMs={playheadMs}
                                selection={selection}
                                actions={actions}
                                onSeek={seek}
                                onSelect={setSelection}
                                onReplacePicture={(i) => void replacePicture(i)}
                                onPreviewScene={(i) => playbackStore.getState().requestPreview(i)}
                                onAddMedia={(id) => void addMedia(id)}
                                waveform={(wave) => (
                                    <Waveform
                                        path={wave.path}
                                        lengthMs={(wave.widthPx / scale) * 1000}
                                        sourceInMs={wave.sourceInMs}
                                        fileMs={wave.fileMs}
                                        repeat={wave.repeat}
                                        className="pointer-events-none absolute inset-0 h-full w-full text-accent/50"
                                    />
                                )}
                            />
                        </div>
                    </div>
                </div>
                <TimelineSidePanel
                    project={project}
                    derived={derived}
                    selection={selection}
                    actions={actions}
                    onSelect={setSelection}
                    sceneTab={sceneTab}
                    onSceneTab={setSceneTab}
                    onSeek={seek}
                    onReplacePicture={(i, shotId) => void replacePicture(i, shotId)}
                />
            </div>
            {dialog === "export" && <ExportDialog project={project} deps={exportDeps} onClose={closeDialog} />}
            {dialog === "capcut" && <CapCutDialog project={project} deps={capcutDeps} onClose={closeDialog} />}
            {dialog === "check" && <YoutubeCheckDialog project={project} deps={checkDeps} onClose={closeDialog} />}
        </div>
    );
}
