// Drawing one scene's host clip on demand, through the host row of the table of drawn kinds.
import type { DrawnClip, Project, Scene } from "../../project/document";
import { sceneLength } from "../../project/timing";
import { CLIP_KINDS, clipKind } from "../clips/clipKinds";
import { renderDrawnClip, type RunnerDeps } from "../clips/clipRunner";

/** Draws the host clip of a scene from the project's current inputs and answers its record. */
export async function renderHostClip(deps: RunnerDeps, project: Project, scene: Scene): Promise<DrawnClip> {
    const row = clipKind("host", deps.kinds ?? CLIP_KINDS);
    if (!row) throw new Error("The app does not draw hosts.");
    const sceneIndex = project.scenes.findIndex((s) => s.id === scene.id);
    const place = row.places(project).find((p) => p.scene.id === scene.id) ?? {
        scene,
        durMs: sceneLength(scene),
        at: [Math.max(0, sceneIndex), 0] as const,
    };
    return renderDrawnClip(deps, row, project, { ...place, kind: "host", drawn: false });
}
