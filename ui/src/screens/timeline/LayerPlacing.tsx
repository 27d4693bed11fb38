// The layer clips drawn over the preview for placing: pressing one selects it, dragging it moves its centre, and
// its corner handle sets its size. The preview itself is drawn underneath by the preview pane.

import { useLayoutEffect, useRef, useState } from "react";
import { assetUrl } from "../../bridge/api";
import type { Project } from "../../project/document";
import type { AppState } from "../../store/appStore";
import { centreAt, clipsToPlace, pictureFrame, placingLine, scaleFromCorner, type Box } from "../../timeline/placing";
import { cx } from "../shell/kit";
import { ClipFrame } from "../shell/ClipFrame";
import type { Selection } from "./selection";

export interface LayerPlacingProps {
    project: Project;
    playheadMs: number;
    selection: Selection;
    onSelect: (s: Selection) => void;
    updateClip: AppState["updateClip"];
}

export function LayerPlacing({ project, playheadMs, selection, onSelect, updateClip }: LayerPlacingProps) {
    const root = useRef<HTMLDivElement>(null);
    const frame = useRef<HTMLDivElement>(null);
    const [dragging, setDragging] = useState(false);
    const [box, setBox] = useState<Box | undefined>();
    const aspect = project.aspectRatio === "9:16" ? 9 / 16 : 16 / 9;
    // The frame follows the picture the preview shows (the proxy, or the layout picture), wherever and however
    // large it is drawn, so that a layer placed here lands at the same place in the export.
    useLayoutEffect(() => {
        const layer = root.current;
        const pane = layer?.parentElement;
        if (!layer || !pane) return;
        const measure = () => {
            const picture = pane.querySelector<HTMLElement>("[data-preview-picture]");
            const shown = picture ?? pane.querySelector<HTMLElement>("[data-preview-area]") ?? layer;
            const natural =
                picture instanceof HTMLVideoElement
                    ? { width: picture.videoWidth, height: picture.videoHeight }
                    : picture instanceof HTMLImageElement
                      ? { width: picture.naturalWidth, height: picture.naturalHeight }
                      : undefined;
            const next = pictureFrame(layer.getBoundingClientRect(), shown.getBoundingClientRect(), natural, aspect);
            setBox((b) =>
                b &&
                ["left", "top", "width", "height"].every(
                    (k) => Math.abs(b[k as keyof Box] - next[k as keyof Box]) < 0.5,
                )
                    ? b
                    : next,
            );
        };
        // The picture moves without changing size when a notice opens above it: it is followed every frame.
        measure();
        let frameId = requestAnimationFrame(function follow() {
            measure();
            frameId = requestAnimationFrame(follow);
        });
        return () => cancelAnimationFrame(frameId);
    }, [aspect]);
    const selectedId = selection?.type === "clip" ? selection.clipId : undefined;
    const placed = clipsToPlace(project, playheadMs, selectedId);
    const selected = placed.find((p) => p.clip.id === selectedId);

    const follow = (trackId: string, clipId: string, corner: boolean) => {
        const track = project.tracks.find((t) => t.id === trackId);
        if (!track || track.locked) return;
        setDragging(true);
        const move = (e: PointerEvent) => {
            const box = frame.current?.getBoundingClientRect();
            if (!box) return;
            const clip = track.clips.find((c) => c.id === clipId);
            if (!clip) return;
            if (corner)
                updateClip(trackId, clipId, {
                    scale: scaleFromCorner(e.clientX - box.left, clip.x * box.width, box.width),
                });
            else
                updateClip(trackId, clipId, centreAt(e.clientX - box.left, e.clientY - box.top, box.width, box.height));
        };
        const up = () => {
            setDragging(false);
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };

    return (
        <div ref={root} className="pointer-events-none absolute inset-0" data-layer-placing>
            <div
                ref={frame}
                className="absolute outline outline-1 outline-white/30"
                style={
                    box ? { left: box.left, top: box.top, width: box.width, height: box.height } : { display: "none" }
                }
                data-placing-frame
            >
                {placed.map(({ trackId, clip, onScreen }) => (
                    <div
                        key={clip.id}
                        className={cx(
                            "pointer-events-auto absolute cursor-move border border-dashed",
                            clip.id === selectedId ? "border-accent" : "border-white/60",
                        )}
                        style={{
                            left: `${clip.x * 100}%`,
                            top: `${clip.y * 100}%`,
                            width: `${clip.scale * 100}%`,
                            transform: "translate(-50%, -50%)",
                            opacity: onScreen ? clip.opacity : clip.opacity * 0.4,
                        }}
                        data-placing={clip.id}
                        onPointerDown={(e) => {
                            e.stopPropagation();
                            onSelect({ type: "clip", trackId, clipId: clip.id });
                            follow(trackId, clip.id, false);
                        }}
                    >
                        {clip.kind === "image" && clip.path && (
                            <img src={assetUrl(clip.path)} alt="" className="w-full" draggable={false} />
                        )}
                        {clip.kind === "video" && clip.path && <ClipFrame path={clip.path} className="w-full" />}
                        {clip.kind === "text" && (
                            <div
                                className="p-1 text-center font-bold"
                                style={{ color: typeof clip.color === "string" ? clip.color : "#FFFFFF" }}
                            >
                                {clip.text}
                            </div>
                        )}
                        {clip.kind === "shape" && (
                            <div
                                className="aspect-video w-full border-4"
                                style={{
                                    borderColor: typeof clip.shapeColor === "string" ? clip.shapeColor : "#7C5CFF",
                                }}
                            />
                        )}
                        <div
                            className="absolute -right-1.5 -bottom-1.5 h-3 w-3 cursor-nwse-resize rounded-sm bg-accent"
                            title="Drag to resize"
                            onPointerDown={(e) => {
                                e.stopPropagation();
                                onSelect({ type: "clip", trackId, clipId: clip.id });
                                follow(trackId, clip.id, true);
                            }}
                        />
                    </div>
                ))}
                {selected && (
                    <div
                        className="absolute bottom-1 left-1/2 -translate-x-1/2 rounded bg-black/60 px-2 py-0.5 text-xs whitespace-nowrap text-white"
                        id="placing-line"
                    >
                        {placingLine(selected.clip, selected.onScreen, dragging)}
                    </div>
                )}
            </div>
        </div>
    );
}
