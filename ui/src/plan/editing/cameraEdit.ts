// The camera editor's model: the things found in the picture as boxes on the frame, the Start and End frames of the
// move (what the camera shows first and last), what dragging a frame, a zoom slider or a click on a thing writes,
// and the notes on who found the things and where the camera goes.

import { shotCamera, shotSpanOf } from "../../draw/marks/markInputs";
import type { View } from "../../project/camera";
import type { Project, Scene, Shot } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { frameBox, namesThing, pictureAspect, thingsOf, aspectOf, type Box } from "../../project/things";
import type { CameraMove } from "../../tables/camera";
import { VISION_PROVIDERS } from "../../tables/models";
import { aimShot, computeMove } from "../aim/aimCameras";

/** A frame of the move on the picture as the frame shows it: its left and top edge and its size, as fractions. */
export interface FrameRect {
    x: number;
    y: number;
    size: number;
}

/** The part of the frame a view shows. */
export function frameRect(v: View): FrameRect {
    const size = 1 / Math.max(1, v.z);
    return { x: (1 - size) * v.px, y: (1 - size) * v.py, size };
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const round = (v: number) => Math.round(v * 1000) / 1000;

export interface CameraInfo {
    scene: Scene;
    shot: Shot;
    /** The first and last view of the move. */
    start: View;
    end: View;
    /** The found things as boxes on the frame (fractions), those cut off by the frame left out. */
    boxes: { label: string; box: Box }[];
    notes: string[];
}

function findShot(project: Project, sceneId: string, shotId: string) {
    const scene = project.scenes.find((s) => s.id === sceneId);
    const shot = scene && sceneShots(scene, project.sourceMode).find((s) => s.id === shotId);
    return scene && shot ? { scene, shot } : undefined;
}

const finder = (by: unknown): string | undefined => {
    if (typeof by !== "string" || by === "") return undefined;
    if (by === "prompt") return "the picture's prompt";
    return VISION_PROVIDERS.find((p) => p.id === by)?.label ?? by;
};

/** The camera of a shot as the editor shows it; none when the shot is not timed. */
export function cameraInfo(project: Project, sceneId: string, shotId: string): CameraInfo | undefined {
    const found = findShot(project, sceneId, shotId);
    const span = found && shotSpanOf(project, found.scene, found.shot);
    if (!found || !span) return undefined;
    const camera = shotCamera(span);
    const visual = span.shot.visual;
    const frame = aspectOf(project.aspectRatio);
    const boxes = thingsOf(visual).flatMap((t) => {
        const box = frameBox(t.box, pictureAspect(visual), frame);
        return box ? [{ label: t.label, box }] : [];
    });
    const notes: string[] = [];
    const by = finder(visual?.thingsBy);
    const things = thingsOf(visual);
    if (by) notes.push(`${things.length === 1 ? "1 thing" : `${things.length} things`} found by ${by}.`);
    const said = span.words.slice(span.from, span.to);
    const namedAt = (label: string) => said.findIndex((w) => namesThing(w, label));
    if (things.length > 0 && !things.some((t) => namedAt(t.label) >= 0))
        notes.push("Nothing the line names can be seen in this picture.");
    const move = span.shot.animation?.kenBurns as (CameraMove & { aim?: unknown }) | undefined;
    if (typeof move?.aim === "string" && move.aim !== "") {
        const k = namedAt(move.aim);
        notes.push(
            k >= 0
                ? `The camera goes to the ${move.aim} on “${said[k]}”.`
                : `The camera drifts towards the ${move.aim}.`,
        );
    }
    return {
        scene: found.scene,
        shot: span.shot,
        start: camera.at(0),
        end: camera.at(span.durationMs),
        boxes,
        notes,
    };
}

/** The user's plain move from a start view to an end view (a keyed move becomes plain with its first and last view). */
export function userMove(start: View, end: View): CameraMove {
    return {
        enabled: true,
        startZoom: round(start.z),
        endZoom: round(end.z),
        startX: round(start.px),
        startY: round(start.py),
        endX: round(end.px),
        endY: round(end.py),
        by: "user",
    } as CameraMove;
}

/**
 * The views with one frame moved so its top-left edge is at (x, y) of the frame, kept inside the picture; a drag to
 * no point leaves the frame where it was.
 */
export function dragFrame(info: Pick<CameraInfo, "start" | "end">, which: "start" | "end", x: number, y: number) {
    const v = info[which];
    const free = 1 - 1 / Math.max(1, v.z);
    const moved: View =
        free > 0 && !Number.isNaN(x) && !Number.isNaN(y) ? { z: v.z, px: clamp01(x / free), py: clamp01(y / free) } : v;
    return userMove(which === "start" ? moved : info.start, which === "end" ? moved : info.end);
}

/** The views with one frame's zoom changed (1 to 2.5), its centre kept; a zoom that is no number keeps the views. */
export function zoomFrame(info: Pick<CameraInfo, "start" | "end">, which: "start" | "end", zoom: number) {
    if (Number.isNaN(zoom)) return userMove(info.start, info.end);
    const v = info[which];
    const z = Math.min(2.5, Math.max(1, zoom));
    const r = frameRect(v);
    const cx = r.x + r.size / 2;
    const cy = r.y + r.size / 2;
    const size = 1 / z;
    const free = 1 - size;
    const moved: View = {
        z,
        px: free > 0 ? clamp01((cx - size / 2) / free) : 0.5,
        py: free > 0 ? clamp01((cy - size / 2) / free) : 0.5,
    };
    return userMove(which === "start" ? moved : info.start, which === "end" ? moved : info.end);
}

/** A move aimed at one found thing (to it on the word that names it), as the user's; none when it cannot be aimed. */
export function aimAtThing(project: Project, sceneId: string, shotId: string, label: string): CameraMove | undefined {
    const found = findShot(project, sceneId, shotId);
    const span = found && shotSpanOf(project, found.scene, found.shot);
    if (!found || !span) return undefined;
    const view = aimShot(
        project,
        found.scene,
        span.shot,
        span.startMs,
        span.durationMs,
        span.from,
        span.to - span.from,
    );
    const only = { ...view, things: view.things.filter((t) => t.label === label) };
    const out = computeMove(only, 0);
    return out ? ({ ...out.move, by: "user" } as CameraMove) : undefined;
}
