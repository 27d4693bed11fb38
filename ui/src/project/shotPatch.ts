// Changing shots of a project by their ids: a scene without shots keeps its one shot's picture fields (and its
// camera) on itself.

import type { Project, Scene, Shot } from "./document";
import { soloShotId } from "./ids";

export interface ShotPatch {
    sceneId: string;
    shotId: string;
    /** Fields to set; a field given as undefined is removed. */
    patch: Partial<Shot>;
}

function apply<T extends Scene | Shot>(item: T, patch: Partial<Shot>): T {
    const next = { ...item } as Record<string, unknown>;
    for (const [key, value] of Object.entries(patch)) {
        if (value === undefined) delete next[key];
        else next[key] = value;
    }
    return next as T;
}

function patchScene(scene: Scene, patches: readonly ShotPatch[]): Scene {
    if (scene.shots && scene.shots.length > 0) {
        const shots = scene.shots.slice();
        for (const p of patches) {
            const j = shots.findIndex((s) => s.id === p.shotId);
            if (j >= 0) shots[j] = apply(shots[j]!, p.patch);
        }
        return { ...scene, shots };
    }
    let next = scene;
    for (const p of patches) if (p.shotId === soloShotId(scene.id)) next = apply(next, p.patch);
    return next;
}

/** The project with many shots changed at once; shots that are not found are left alone. */
export function patchShots(project: Project, patches: readonly ShotPatch[]): Project {
    if (patches.length === 0) return project;
    const bySceneId = new Map<string, ShotPatch[]>();
    for (const p of patches) bySceneId.set(p.sceneId, [...(bySceneId.get(p.sceneId) ?? []), p]);
    const scenes = project.scenes.map((s) => {
        const mine = bySceneId.get(s.id);
        return mine ? patchScene(s, mine) : s;
    });
    return { ...project, scenes };
}

/** The project with fields of one shot replaced; a field given as undefined is removed. */
export function patchShot(project: Project, sceneId: string, shotId: string, patch: Partial<Shot>): Project {
    return patchShots(project, [{ sceneId, shotId, patch }]);
}
