// What the shot editors ask of the native side and the drawn-clip runner: heading suggestions from the language
// model, drawing treatments again, and making a shot's picture the project's style anchor.

import { inWindow, llm, visuals } from "../bridge/api";
import type { Project } from "../project/document";
import { sceneShots } from "../project/timing";
import { appStore } from "../store/instance";
import { clipRunner } from "./drawnClips";
import { DESKTOP_ONLY, onShot } from "./shotActions";

/** Asks the project's language model for headings; answers its choices as sent. */
export function askHeadings(project: Project, ask: Record<string, unknown>): Promise<unknown> {
    if (!inWindow()) return Promise.reject(new Error(DESKTOP_ONLY));
    return llm.writeHeading({ provider: project.llm.provider, model: project.llm.model, ...ask });
}

export const TREATMENT_FAILED =
    "A photo treatment whose picture will not load plays as the plain picture — replace the picture, then redraw.";

/**
 * Clears the drawn treatment of one shot (or of every treated picture) and draws it again. Answers the failure's
 * text, or nothing.
 */
export async function redrawTreatments(only?: { sceneId: string; shotId: string }): Promise<string | undefined> {
    const store = appStore.getState();
    const project = store.project;
    if (!project) return undefined;
    const cleared = project.scenes.flatMap((scene) =>
        sceneShots(scene, project.sourceMode)
            .filter((shot) => shot.photoTreatment && (!only || (only.sceneId === scene.id && only.shotId === shot.id)))
            .map((shot) => ({ sceneId: scene.id, shotId: shot.id, patch: { treatmentClip: undefined } })),
    );
    store.updateShots(cleared);
    const mine = (sceneId: string, shotId: string | undefined) =>
        !only || (only.sceneId === sceneId && (shotId === undefined || only.shotId === shotId));
    await clipRunner.drawPendingClips((job) => job.kind === "treatment" && mine(job.scene.id, job.shot?.id));
    const failed = [...clipRunner.status.failed].some((name) => {
        const [sceneId, shotId, kind] = name.split("/");
        return kind === "treatment" && mine(sceneId!, shotId);
    });
    return failed ? TREATMENT_FAILED : undefined;
}

/**
 * Makes the shot's picture the style lock's picture: imported as the project's "style" reference (the old one
 * removed) and the lock switched on.
 */
export function makeStyleAnchor(sceneId: string, shotId: string): Promise<string | undefined> {
    return onShot(sceneId, shotId, async (p, _scene, shot) => {
        if (!inWindow()) throw new Error(DESKTOP_ONLY);
        if (!shot.visual?.path) throw new Error("This shot has no picture yet.");
        const answer = await visuals.importReference(p.id, shot.visual.path, "style");
        const path = typeof answer === "string" ? answer : String((answer as { path?: string })?.path ?? "");
        const now = appStore.getState().project;
        if (now?.id !== p.id) {
            await visuals.removeReference(p.id, path).catch(() => undefined);
            return;
        }
        const old = now.styleLock?.image;
        if (old && old !== path) await visuals.removeReference(p.id, old).catch(() => undefined);
        appStore.getState().patchProject({ styleLock: { ...(now.styleLock ?? {}), enabled: true, image: path } });
    });
}
