// Changing one shot of a project by its ids: a scene without shots keeps its one shot's picture fields (and its
// camera) on itself.

import type { Project, Scene, Shot } from "./document";
import { soloShotId } from "./ids";

/** The project with fields of one shot replaced; a field given as undefined is removed. Unchanged when not found. */
export function patchShot(project: Project, sceneId: string, shotId: string, patch: Partial<Shot>): Project {
    const k = project.scenes.findIndex((s) => s.id === sceneId);
    if (k < 0) return project;
    const scene = project.scenes[k]!;
    const apply = <T extends Scene | Shot>(item: T): T => {
        const next = { ...item } as Record<string, unknown>;
        for (const [key, value] of Object.entries(patch)) {
            if (value === undefined) delete next[key];
            else next[key] = value;
        }
        return next as T;
    };
    let next: Scene;
    if (scene.shots && scene.shots.length > 0) {
        const j = scene.shots.findIndex((s) => s.id === shotId);
        if (j < 0) return project;
        const shots = scene.shots.slice();
        shots[j] = apply(shots[j]!);
        next = { ...scene, shots };
    } else if (shotId === soloShotId(sceneId)) next = apply(scene);
    else return project;
    const scenes = project.scenes.slice();
    scenes[k] = next;
    return { ...project, scenes };
}
