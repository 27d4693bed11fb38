// The clips of the atmospheres: one transparent loop per kind for the whole video, laid over every plain picture
// shot that shows the kind, with the shot's opacity, mirroring and a time offset that keeps the loop running on
// from shot to shot. Their records live on the project in `atmosClips`, by kind.

import { readAtmos } from "../../project/atmos";
import type { DrawnClip, Project, Scene, Shot } from "../../project/document";
import { videoSpans } from "../../project/shotSpans";
import { isPlainPicture } from "../../project/things";
import { sceneLength } from "../../project/timing";
import { atmosKind, strengthOpacity } from "../../tables/atmospheres";
import { frameSize } from "../../tables/catalog";
import type { Ctx2D } from "../canvas";
import type { ClipKindRow, DrawnSources } from "../clips/clipKinds";
import { projectFps } from "../clips/streamClip";
import { drawAtmosphere } from "./drawAtmosphere";
import { recordsByKind } from "../clips/recordsByKind";

export interface AtmosInputs {
    kind: string;
    w: number;
    h: number;
    fps: number;
    loopMs: number;
}

/** A shot's atmosphere as the render lays it over the picture. */
export interface ShotAtmosphere {
    kind: string;
    loopMs: number;
    /** Where in the loop the shot starts. */
    offsetMs: number;
    opacity: number;
    flip: boolean;
}

/** The loop of a shot's atmosphere, with the drawn loop's file. */
export interface AtmosOverlay {
    path: string;
    loopMs: number;
    offsetMs: number;
    opacity: number;
    flip: boolean;
}

const even = (v: number) => Math.max(2, Math.round(v / 2) * 2);

export function atmosInputs(project: Pick<Project, "aspectRatio" | "fps">, kind: string): AtmosInputs {
    const row = atmosKind(kind);
    const frame = frameSize(project.aspectRatio);
    const scale = row?.half ? 0.5 : 1;
    return {
        kind,
        w: even(frame.width * scale),
        h: even(frame.height * scale),
        fps: projectFps(project.fps),
        loopMs: row?.loopMs ?? 0,
    };
}

/** The key of a loop clip: what it is drawn from, with its version. */
export const atmosKey = (i: AtmosInputs): string => `atmos1|${i.kind}|${i.w}x${i.h}|${i.fps}|${i.loopMs}`;

/** The kind a loop clip's key names. */
export const atmosKindOfKey = (key: string): string | undefined => /^atmos1\|([^|]+)\|/.exec(key)?.[1];

export const atmosMediaId = (kind: string): string => `atmos-${kind}`;

/** One whole loop: round(loop / 1000 × fps) frames, at least 1, on transparent PNG frames. */
export const atmosFormat = (i: AtmosInputs) => ({
    width: i.w,
    height: i.h,
    clipMs: i.loopMs,
    frames: Math.max(1, Math.round((i.loopMs / 1000) * i.fps)),
    alpha: true,
});

/** The project's loop records by kind. */
export const atmosRecords = (project: Project): Record<string, DrawnClip> => recordsByKind(project.atmosClips);

/** A shot's atmosphere of a known kind, when the shot is a plain picture. */
function shown(scene: Scene, shot: Shot) {
    const atmos = isPlainPicture(scene, shot) ? readAtmos(shot.atmos) : undefined;
    const row = atmos && atmosKind(atmos.kind);
    return atmos && row ? { atmos, row } : undefined;
}

/** The atmosphere kinds the shots show, in order of first use, with the scene that first shows each. */
export function atmosUses(project: Project): { kind: string; scene: Scene }[] {
    const out: { kind: string; scene: Scene }[] = [];
    for (const span of videoSpans(project)) {
        const kind = shown(span.scene, span.shot)?.atmos.kind;
        if (kind && !out.some((u) => u.kind === kind)) out.push({ kind, scene: span.scene });
    }
    return out;
}

/** The start of a scene in the video (without the opening hook). */
function sceneStart(project: Project, scene: Scene): number {
    let t = 0;
    for (const s of project.scenes) {
        if (s.id === scene.id) return t;
        t += sceneLength(s);
    }
    return t;
}

/**
 * A shot's atmosphere: its kind's loop, the offset where the shot starts in it (the shot's start in the video,
 * modulo the loop, so the loop runs on across cuts), the opacity of its strength and its mirroring.
 */
export function shotAtmosphere(
    project: Project,
    scene: Scene,
    shot: Shot,
    shotStartMs: number,
): ShotAtmosphere | undefined {
    const s = shown(scene, shot);
    if (!s) return undefined;
    const loopMs = s.row.loopMs;
    const start = Math.round(sceneStart(project, scene) + shotStartMs);
    return {
        kind: s.atmos.kind,
        loopMs,
        offsetMs: ((start % loopMs) + loopMs) % loopMs,
        opacity: strengthOpacity(s.atmos.strength),
        flip: s.atmos.flip,
    };
}

/** The atmosphere overlay of each shot whose kind has a current loop clip, by shot id. */
export function atmosOverlays(
    project: Project,
    current: readonly DrawnClip[],
): (shot: Shot) => AtmosOverlay | undefined {
    const pathOf = new Map(current.map((r) => [atmosKindOfKey(r.key), r.path]));
    const byShot = new Map<string, AtmosOverlay>();
    const starts = new Map(project.scenes.map((scene) => [scene, sceneStart(project, scene)]));
    for (const span of videoSpans(project)) {
        const a = shotAtmosphere(project, span.scene, span.shot, span.startMs - starts.get(span.scene)!);
        const path = a && pathOf.get(a.kind);
        if (!a || !path || byShot.has(span.shot.id)) continue;
        byShot.set(span.shot.id, { path, loopMs: a.loopMs, offsetMs: a.offsetMs, opacity: a.opacity, flip: a.flip });
    }
    return (shot) => byShot.get(shot.id);
}

/** The kind a place stands for, carried on the scene of its first use with the kind's record. */
interface AtmosScene extends Scene {
    atmosKind: string;
    atmosClip?: DrawnClip;
}

const kindOf = (scene: Scene) => (scene as AtmosScene).atmosKind;

export const paintAtmos = (ctx: Ctx2D, i: AtmosInputs, tMs: number): void => drawAtmosphere(ctx, i.kind, i.w, i.h, tMs);

// One transparent loop per atmosphere kind for the whole video, kept on the project by kind; listed after the
// drawn wipes (placed at -1) and before every scene's clips (placed from 0).
export const ATMOS_ROW: ClipKindRow<AtmosInputs, null> = {
    kind: "atmos",
    places: (project) =>
        atmosUses(project).map((use, k) => ({
            scene: { ...use.scene, atmosKind: use.kind, atmosClip: atmosRecords(project)[use.kind] } as AtmosScene,
            durMs: atmosKind(use.kind)!.loopMs,
            at: [-0.5, k] as const,
        })),
    inputs: (project, place) => atmosInputs(project, kindOf(place.scene)),
    key: atmosKey,
    record: (scene) => (scene as AtmosScene).atmosClip,
    write: (scene, _, record) => ({ into: "atmosClips", patch: { [kindOf(scene)]: record } }),
    mediaId: (scene) => atmosMediaId(kindOf(scene)),
    keep: (scene) => [(scene as AtmosScene).atmosClip?.path ?? ""].filter((p) => p !== ""),
    stored: (project) =>
        Object.entries(atmosRecords(project)).map(([kind, record]) => ({
            paths: [record.path],
            clear: { into: "atmosClips", patch: { [kind]: undefined } },
        })),
    format: atmosFormat,
    prepare: async () => null,
    paint: (ctx, inputs, tMs) => paintAtmos(ctx, inputs, tMs),
    // Each shot showing a kind with a current loop lays the loop over its picture.
    sources: (current, project): DrawnSources => ({ atmosphere: atmosOverlays(project, current) }),
    warning: (_, place) => `The ${kindOf(place.scene)} loop could not be drawn; its pictures play without it.`,
};
