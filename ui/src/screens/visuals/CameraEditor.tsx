// The "Camera" shot editor (still pictures only): the picture as the frame shows it, with the things found in it as
// boxes (a click aims the camera at one) and the move's Start and End frames, which can be dragged; zoom sliders,
// "Play move", "Automatic", "Plain move" and "Find things" / "Look again"; notes on who found the things and where
// the camera goes.

import { useState, type PointerEvent as ReactPointerEvent } from "react";
import { assetUrl, inWindow } from "../../bridge/api";
import { aimAtThing, cameraInfo, dragFrame, frameRect, zoomFrame } from "../../plan/editing/cameraEdit";
import type { Project, Shot } from "../../project/document";
import { thingsOf } from "../../project/things";
import { appStore } from "../../store/instance";
import { aimAutomatically, lookAgain } from "../../wiring/visualsTools";
import { Button, Range } from "../shell/kit";
import { ShotPreview } from "./ShotPreview";
import { cameraRefusal } from "./visualsModel";

export const NOT_LOOKED = "The picture could not be looked at. Try again in a minute.";
const OUTSIDE = "Finding things runs in the Lumarro desktop application.";

type Which = "start" | "end";

export function CameraEditor({ project, sceneId, shot }: { project: Project; sceneId: string; shot: Shot }) {
    const [playKey, setPlayKey] = useState(0);
    const [drag, setDrag] = useState<{ which: Which; dx: number; dy: number } | undefined>();
    const [looking, setLooking] = useState(false);
    const [lookNote, setLookNote] = useState<string | undefined>();
    const refused = cameraRefusal(shot);
    const info = refused ? undefined : cameraInfo(project, sceneId, shot.id);
    if (refused || !info)
        return (
            <p className="text-sm text-muted" id="camera-refused">
                {refused ?? "This shot has no time of its own yet."}
            </p>
        );
    const update = (patch: Partial<Shot>) => appStore.getState().updateShot(sceneId, shot.id, patch);
    const setMove = (kenBurns: Record<string, unknown>) => update({ animation: { kenBurns } } as Partial<Shot>);
    const portrait = project.aspectRatio === "9:16";
    const look = async () => {
        if (!inWindow()) return setLookNote(OUTSIDE);
        setLooking(true);
        setLookNote(undefined);
        try {
            const out = await lookAgain(sceneId, shot.id);
            if (!out.found) setLookNote(NOT_LOOKED);
        } catch {
            setLookNote(NOT_LOOKED);
        } finally {
            setLooking(false);
        }
    };
    const startDrag = (which: Which) => (e: ReactPointerEvent<HTMLSpanElement>) => {
        const box = e.currentTarget.closest("#camera-picture")!.getBoundingClientRect();
        const x0 = e.clientX;
        const y0 = e.clientY;
        e.currentTarget.setPointerCapture(e.pointerId);
        const at = (ev: PointerEvent) => ({ dx: (ev.clientX - x0) / box.width, dy: (ev.clientY - y0) / box.height });
        const move = (ev: PointerEvent) => setDrag({ which, ...at(ev) });
        const up = (ev: PointerEvent) => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
            setDrag(undefined);
            const { dx, dy } = at(ev);
            const r = frameRect(info[which]);
            setMove(dragFrame(info, which, r.x + dx, r.y + dy));
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };
    const frame = (which: Which) => {
        const r = frameRect(info[which]);
        const d = drag?.which === which ? drag : { dx: 0, dy: 0 };
        return (
            <div
                key={which}
                data-camera-frame={which}
                className={`pointer-events-none absolute z-10 border-2 ${which === "start" ? "border-emerald-400" : "border-accent"}`}
                style={{
                    left: `${(r.x + d.dx) * 100}%`,
                    top: `${(r.y + d.dy) * 100}%`,
                    width: `${r.size * 100}%`,
                    height: `${r.size * 100}%`,
                }}
            >
                <span
                    data-frame-handle={which}
                    title="Drag to move this frame"
                    onPointerDown={startDrag(which)}
                    style={{ touchAction: "none" }}
                    className={`pointer-events-auto absolute cursor-move px-1.5 text-[10px] font-semibold text-white ${which === "start" ? "top-0 left-0 bg-emerald-600" : "right-0 bottom-0 bg-accent"}`}
                >
                    {which === "start" ? "Start" : "End"}
                </span>
            </div>
        );
    };
    const zoom = (which: Which, label: string) => (
        <label className="flex flex-col gap-1 text-sm">
            <span className="text-xs text-muted">
                {label} {info[which].z.toFixed(2)}×
            </span>
            <Range
                aria-label={label}
                min={1}
                max={2.5}
                step={0.01}
                value={Math.min(2.5, info[which].z)}
                onChange={(e) => setMove(zoomFrame(info, which, Number(e.target.value)))}
            />
        </label>
    );
    const looked = thingsOf(shot.visual).length > 0 || !!shot.visual?.thingsBy;
    const move = shot.animation?.kenBurns;
    return (
        <div className="grid grid-cols-[minmax(0,3fr)_minmax(0,2fr)] gap-4" data-camera-editor>
            <div className="flex min-w-0 flex-col gap-2">
                <div
                    className="relative w-full overflow-hidden rounded-lg bg-black select-none"
                    style={{ aspectRatio: portrait ? "9 / 16" : "16 / 9" }}
                    id="camera-picture"
                >
                    {shot.visual?.path && inWindow() && (
                        <img
                            src={assetUrl(shot.visual.path)}
                            alt=""
                            draggable={false}
                            className="absolute inset-0 h-full w-full object-cover"
                        />
                    )}
                    {info.boxes.map((b) => (
                        <button
                            type="button"
                            key={b.label}
                            data-thing={b.label}
                            title={`Aim at the ${b.label}`}
                            onClick={() => {
                                const aimed = aimAtThing(project, sceneId, shot.id, b.label);
                                if (aimed) setMove(aimed);
                            }}
                            className="absolute border border-white/80 bg-white/5 text-left hover:bg-white/20"
                            style={{
                                left: `${b.box[0] * 100}%`,
                                top: `${b.box[1] * 100}%`,
                                width: `${(b.box[2] - b.box[0]) * 100}%`,
                                height: `${(b.box[3] - b.box[1]) * 100}%`,
                            }}
                        >
                            <span className="absolute -top-4 left-0 rounded bg-black/70 px-1 text-[10px] text-white">
                                {b.label}
                            </span>
                        </button>
                    ))}
                    {move?.enabled !== false && [frame("start"), frame("end")]}
                </div>
                {info.notes.map((n) => (
                    <p key={n} className="text-xs text-muted" data-camera-note>
                        {n}
                    </p>
                ))}
                {lookNote && (
                    <p className="text-xs text-danger" id="camera-look-note">
                        {lookNote}
                    </p>
                )}
            </div>
            <div className="flex min-w-0 flex-col gap-3">
                <ShotPreview key={playKey} project={project} shotId={shot.id} />
                <Button id="camera-play" onClick={() => setPlayKey(playKey + 1)}>
                    Play move
                </Button>
                {zoom("start", "Start zoom")}
                {zoom("end", "End zoom")}
                <div className="flex flex-wrap gap-2">
                    <Button
                        title="Aim at what the line names"
                        onClick={() => {
                            const { by: _by, ...rest } = move ?? { enabled: true, startZoom: 1, endZoom: 1 };
                            update({ animation: { kenBurns: rest } });
                            aimAutomatically();
                        }}
                    >
                        Automatic
                    </Button>
                    <Button
                        onClick={() =>
                            setMove({
                                enabled: true,
                                startZoom: 1,
                                endZoom: 1.08,
                                startX: 0.5,
                                startY: 0.5,
                                endX: 0.5,
                                endY: 0.5,
                                by: "user",
                            })
                        }
                    >
                        Plain move
                    </Button>
                    <Button id="camera-look" disabled={looking} onClick={() => void look()}>
                        {looking ? "Looking…" : looked ? "Look again" : "Find things"}
                    </Button>
                </div>
            </div>
        </div>
    );
}
