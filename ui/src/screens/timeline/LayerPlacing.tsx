// The layer clips drawn over the preview for placing: pressing one selects it, dragging it moves its centre, and
// its corner handle sets its size. The preview itself is drawn underneath by the preview pane.

import { useRef, useState } from "react";
import { assetUrl } from "../../bridge/api";
import type { Project } from "../../project/document";
import type { AppState } from "../../store/appStore";
import { centreAt, clipsToPlace, placingLine, scaleFromCorner } from "../../timeline/placing";
import { cx } from "../shell/kit";
import type { Selection } from "./selection";

export interface LayerPlacingProps {
    project: Project;
    playheadMs: number;
    selection: Selection;
    onSelect: (s: Selection) => void;
    updateClip: AppState["updateClip"];
}

export function LayerPlacing({ project, playheadMs, selection, onSelect, updateClip }: LayerPlacingProps) {
    const frame = useRef<HTMLDivElement>(null);
    const [dragging, setDragging] = useState(false);
    const selectedId = selection?.type === "clip" ? selection.clipId : undefined;
    const placed = clipsToPlace(project, playheadMs, selectedId);
    const selected = placed.find((p) => p.clip.id === selectedId);
    const ratio = project.aspectRatio === "9:16" ? "9 / 16" : "16 / 9";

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
        <div
            className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center"
            data-layer-placing
        >
            <div ref={frame} className="relative max-h-full max-w-full" style={{ aspectRatio: ratio, height: "100%" }}>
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
                        {clip.kind === "video" && clip.path && (
                            <video src={assetUrl(clip.path)} muted className="w-full" />
                        )}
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
            </div>
            {selected && (
                <div className="absolute bottom-1 rounded bg-black/60 px-2 py-0.5 text-xs text-white" id="placing-line">
                    {placingLine(selected.clip, selected.onScreen, dragging)}
                </div>
            )}
        </div>
    );
}
