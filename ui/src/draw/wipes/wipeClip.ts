// The clips of the drawn wipes: one transparent clip per wipe kind for the whole video, laid over
// every cut that uses the kind. Their records live on the project in `doodleClips`, by kind.
import type { DrawnClip, Project, Scene, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { frameSize } from "../../tables/catalog";
import { isDrawnWipe } from "../../tables/transitions";
import type { Ctx2D } from "../canvas";
import { projectFps } from "../clips/streamClip";
import { drawWipe, WIPE_MS, wipeColour, wipeFrames, wipeSize } from "./drawWipe";
import { recordsByKind } from "../clips/recordsByKind";

/** A drawn wipe kind and the scene and shot that first use it. */
export interface WipeUse {
    kind: string;
    scene: Scene;
    shot: Shot;
    sceneIndex: number;
    shotIndex: number;
}

/** The drawn wipe kinds the shots' transitions use, in order of first use. */
export function drawnWipesUsed(project: Pick<Project, "sourceMode" | "director">, scenes: readonly Scene[]): WipeUse[] {
    const out: WipeUse[] = [];
    scenes.forEach((scene, sceneIndex) => {
        for (const { shot, shotIndex } of sceneSpans(project, scene, sceneIndex, 0)) {
            const kind = shot.transition;
            if (isDrawnWipe(kind) && !out.some((u) => u.kind === kind))
                out.push({ kind: kind!, scene, shot, sceneIndex, shotIndex });
        }
    });
    return out;
}

export interface WipeInputs {
    kind: string;
    w: number;
    h: number;
    fps: number;
    ms: number;
    colour: string;
}

export function wipeInputs(project: Pick<Project, "aspectRatio" | "fps" | "caption">, kind: string): WipeInputs {
    const frame = frameSize(project.aspectRatio);
    const { width, height } = wipeSize(frame.width, frame.height);
    const colour = wipeColour(kind, project.caption?.highlight).toLowerCase();
    return { kind, w: width, h: height, fps: projectFps(project.fps), ms: WIPE_MS, colour };
}

/** The key of a wipe clip: what it is drawn from, with its version. */
export const wipeKey = (i: WipeInputs): string => `doodle2|${i.kind}|${i.w}x${i.h}|${i.fps}|${i.ms}|${i.colour}`;

/** The kind a wipe clip's key names. */
export const wipeKindOfKey = (key: string): string | undefined => /^doodle2\|([^|]+)\|/.exec(key)?.[1];

export const wipeMediaId = (kind: string): string => `doodle-${kind}`;

/** The project's wipe records by kind. */
export const wipeRecords = (project: Project): Record<string, DrawnClip> => recordsByKind(project.doodleClips);

export const wipeFormat = (i: WipeInputs) => ({
    width: i.w,
    height: i.h,
    clipMs: i.ms,
    frames: wipeFrames(i.fps),
    alpha: true,
});

export const paintWipe = (ctx: Ctx2D, i: WipeInputs, tMs: number): void =>
    drawWipe(ctx, i.kind, i.w, i.h, tMs, i.colour);
