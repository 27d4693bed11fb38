// The automatic run's atmosphere pass joined to the page: pictures are read for their bright side (once per
// picture), and the changed shots are written into the open project.
import { setFinishingPass } from "../plan/director/run/finishing";
import { pictureBrightSide, SAMPLE_H, SAMPLE_W, type Side } from "../plan/atmos/brightSide";
import { atmospherePass, brightSidePictures, placeAtmospheres, type AtmosChange } from "../plan/atmos/place";
import { automaticAtmos, automaticSidePictures } from "../plan/editing/atmosEdit";
import { appStore } from "../store/instance";
import { editOpenProject } from "./director";
import { loadClipPicture } from "./drawnClips";

const sides = new Map<string, Side | undefined>();

async function sideOf(path: string): Promise<Side | undefined> {
    if (!sides.has(path)) {
        const picture = await loadClipPicture(path, SAMPLE_W, SAMPLE_H);
        sides.set(path, pictureBrightSide(picture));
        picture.close();
    }
    return sides.get(path);
}

function writeChanges(changes: AtmosChange[]): void {
    appStore.getState().updateShots(changes.map(({ sceneId, shotId, patch }) => ({ sceneId, shotId, patch })));
}

/**
 * Places the atmospheres of the open project by its setting, as the run's pass does, and answers how many shots
 * show one now (the user's included).
 */
export async function placeOpenProjectAtmospheres(): Promise<number> {
    const before = appStore.getState().project;
    if (!before) return 0;
    const found = new Map<string, Side | undefined>();
    for (const path of brightSidePictures(before)) found.set(path, await sideOf(path).catch(() => undefined));
    const project = appStore.getState().project;
    if (!project || project.id !== before.id) return 0;
    const { changes, shown } = placeAtmospheres(project, (path) => found.get(path));
    if (changes.length > 0) writeChanges(changes);
    return shown;
}

/**
 * "Automatic" on a shot of the open project: the shot given back to the automatic choice and the atmospheres
 * placed again, turned toward the bright sides of their pictures as the run turned them.
 */
export async function automaticShotAtmosphere(sceneId: string, shotId: string): Promise<void> {
    const before = appStore.getState().project;
    if (!before) return;
    const found = new Map<string, Side | undefined>();
    for (const path of automaticSidePictures(before, sceneId, shotId))
        found.set(path, await sideOf(path).catch(() => undefined));
    editOpenProject(before.id, (p) => automaticAtmos(p, sceneId, shotId, (path) => found.get(path)));
}

/** Puts the atmosphere pass in place. */
export function installAtmospherePass(): void {
    setFinishingPass(
        "atmosphere",
        atmospherePass({
            sideOf,
            write: writeChanges,
        }),
    );
}
