// The automatic run's atmosphere pass joined to the page: pictures are read for their bright side (once per
// picture), and the changed shots are written into the open project.
import { setFinishingPass } from "../plan/director/run/finishing";
import { pictureBrightSide, SAMPLE_H, SAMPLE_W, type Side } from "../plan/atmos/brightSide";
import { atmospherePass } from "../plan/atmos/place";
import { appStore } from "../store/instance";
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

/** Puts the atmosphere pass in place. */
export function installAtmospherePass(): void {
    setFinishingPass(
        "atmosphere",
        atmospherePass({
            sideOf,
            write: (changes) =>
                appStore
                    .getState()
                    .updateShots(changes.map(({ sceneId, shotId, patch }) => ({ sceneId, shotId, patch }))),
        }),
    );
}
