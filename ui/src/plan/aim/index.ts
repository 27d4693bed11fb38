// Looking at the pictures and aiming the camera, as the Visuals stage's "Aim the camera" and the automatic run's
// camera pass call them.

import type { Project } from "../../project/document";
import { finishingPasses, type FinishingPass } from "../director/run/finishing";
import { aimProject } from "./aimCameras";
import { findThingsInPictures, findThingsInShot, type LookDeps, type LookResult, type ShotLook } from "./findThings";
import { sceneShots } from "../../project/timing";
import { patchShot } from "../../project/shotPatch";

export type { LookDeps, LookResult, VisionItem } from "./findThings";
export { findThingsInPictures } from "./findThings";

export interface AimDeps extends LookDeps {
    /** Whether the app runs in the desktop window (pictures are looked at only there). */
    inWindow(): boolean;
}

/** Aims the camera of the open project's shots; answers how many were aimed. */
export function aimCameras(deps: Pick<LookDeps, "project" | "edit">): number {
    const p = deps.project();
    if (!p) return 0;
    let aimed = 0;
    deps.edit(p.id, (cur) => {
        const out = aimProject(cur);
        aimed = out.aimed;
        return out.aimed > 0 ? out.project : cur;
    });
    return aimed;
}

export interface LookAndAimResult extends LookResult {
    aimed: number;
}

/**
 * Looks at the pictures (in the desktop window) and then aims every camera. Progress is (done, total) of the
 * pictures asked about; the search stops when `live` says so, and a failed search still aims with what was found.
 */
export async function lookAndAim(
    deps: AimDeps,
    progress: (done: number, total: number) => void = () => undefined,
    live: () => boolean = () => true,
): Promise<LookAndAimResult> {
    const looked: LookResult = deps.inWindow()
        ? await findThingsInPictures(deps, progress, live)
        : { looked: 0, fromPrompt: 0, missed: 0 };
    const aimed = live() ? aimCameras(deps) : 0;
    return { ...looked, aimed };
}

/**
 * Looks at one shot's picture again and, unless the user set its move, aims its camera at what was found (the other
 * shots keep their moves). Answers what the look gave and whether the shot was aimed.
 */
export async function lookAtShot(
    deps: Pick<LookDeps, "project" | "edit" | "findThings">,
    sceneId: string,
    shotId: string,
): Promise<ShotLook & { aimed: boolean }> {
    const look = await findThingsInShot(deps, sceneId, shotId);
    const p = deps.project();
    if (!look.found || !p) return { ...look, aimed: false };
    let aimed = false;
    deps.edit(p.id, (cur) => {
        const move = (q: Project) => {
            const scene = q.scenes.find((s) => s.id === sceneId);
            return scene && sceneShots(scene, q.sourceMode).find((s) => s.id === shotId)?.animation;
        };
        if (move(cur)?.kenBurns?.by === "user") return cur;
        const next = move(aimProject(cur).project);
        if (!next || next === move(cur)) return cur;
        aimed = true;
        return patchShot(cur, sceneId, shotId, { animation: next });
    });
    return { ...look, aimed };
}

/** The automatic run's camera pass: a failed search is reported, and the run goes on. */
export function cameraPass(deps: AimDeps): FinishingPass["run"] {
    const label = finishingPasses().find((p) => p.id === "camera")?.progress ?? "";
    return async (ctx) => {
        const out = await lookAndAim(deps, (i, n) => ctx.progress(label, i, n), ctx.live);
        return { changed: out.aimed > 0, warning: out.error };
    };
}
