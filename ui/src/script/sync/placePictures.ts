// Pictures added to a saved sync later: each numbered picture on the scene of its number, the others on the
// first scenes still without one.

import type { Project, Scene } from "../../project/document";
import { randomCameraMove } from "../../tables/camera";
import { numberOf, sortByNumber } from "./pictureOrder";
import { plural } from "./syncTime";

export interface AddedPicture {
    label: string;
    /** The copy inside the project; undefined when it could not be imported. */
    path?: string;
    kind: "image" | "video";
}

export interface Placement {
    project: Project;
    placed: number;
    notUsed: string[];
}

/** The pictures placed into the project's scenes (a pure change of the document). */
export function placePictures(project: Project, pictures: readonly AddedPicture[], random: () => number): Placement {
    const scenes: Scene[] = project.scenes.map((s) => ({ ...s }));
    const notUsed: string[] = [];
    let placed = 0;
    const put = (scene: Scene, pic: AddedPicture) => {
        scene.visual = { kind: pic.kind, source: "upload", path: pic.path! };
        const own = scene.animation?.kenBurns;
        const move = own ?? randomCameraMove(random);
        scene.animation = { kenBurns: pic.kind === "video" ? { ...move, enabled: false } : { ...move } };
        placed++;
    };
    const loose: AddedPicture[] = [];
    for (const pic of sortByNumber(pictures)) {
        if (!pic.path) {
            notUsed.push(`${pic.label} (could not be read)`);
            continue;
        }
        const n = numberOf(pic.label);
        if (n === undefined) loose.push(pic);
        else if (n >= 1 && n <= scenes.length) put(scenes[n - 1]!, pic);
        else notUsed.push(`${pic.label} (there is no scene ${n})`);
    }
    for (const pic of loose) {
        const free = scenes.find((s) => !s.visual);
        if (free) put(free, pic);
        else notUsed.push(`${pic.label} (every scene already has a picture)`);
    }
    return { project: { ...project, scenes }, placed, notUsed };
}

/** The lines the Add pictures dialog shows after placing. */
export function placementLines(result: Placement): string[] {
    const n = result.project.scenes.length;
    const done = result.project.scenes.filter((s) => s.visual).length;
    const lines = [`Placed ${plural(result.placed, "picture")}.`];
    lines.push(done === n ? `All ${n} scenes have a picture.` : `${done} of ${n} scenes have a picture.`);
    if (result.notUsed.length > 0) lines.push(`Not used: ${result.notUsed.join(", ")}`);
    return lines;
}
