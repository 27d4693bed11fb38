// Pictures for substitute objects of stick-figure shots: each asked-for picture is generated once
// ("fig_{shotId}_{i}"), marked failed when it cannot be made, then loaded and cut out as ink.
import type { Pixels } from "../../draw/figures/inkCutout";
import { inkCutout } from "../../draw/figures/inkCutout";
import type { FigureScene, SceneObject } from "../../draw/figures/sceneTypes";

export const PICTURE_SIZE = 900;

export interface FigurePictureDeps {
    /** Makes a picture for a scene id and prompt; answers its path. */
    generate: (sceneId: string, prompt: string) => Promise<string>;
    /** Loads a picture at a size as pixels. */
    load: (path: string, width: number, height: number) => Promise<Pixels>;
    logError: (message: string) => void;
}

type PictureObject = SceneObject & { picture: { prompt: string; path?: string; failed?: true } };

const asksPicture = (o: SceneObject): o is PictureObject => !!o.picture && typeof o.picture.prompt === "string";

/**
 * Generates the pictures the scene's substitutes ask for; a failure marks the object and logs a line
 * with the scene number. Answers the scene with paths and marks written in.
 */
export async function makeFigurePictures(
    deps: Pick<FigurePictureDeps, "generate" | "logError">,
    scene: FigureScene,
    shotId: string,
    sceneNumber: number,
): Promise<FigureScene> {
    const objects: SceneObject[] = [];
    for (const [i, o] of scene.objects.entries()) {
        if (!asksPicture(o) || o.picture.path || o.picture.failed) {
            objects.push(o);
            continue;
        }
        try {
            const path = await deps.generate(`fig_${shotId}_${i}`, o.picture.prompt);
            objects.push({ ...o, picture: { ...o.picture, path } });
        } catch (e) {
            const error = e instanceof Error ? e.message : String(e);
            deps.logError(
                `stick-figure picture "${o.name}" in scene ${sceneNumber} could not be made; left out: ${error}`,
            );
            objects.push({ ...o, picture: { ...o.picture, failed: true } } as SceneObject);
        }
    }
    return { ...scene, objects };
}

/** Loads each distinct picture path at 900 × 900 and cuts it out as ink, by object name. */
export async function loadFigurePictures(
    deps: Pick<FigurePictureDeps, "load" | "logError">,
    scene: FigureScene,
): Promise<Record<string, Pixels>> {
    const byPath = new Map<string, Pixels | undefined>();
    const out: Record<string, Pixels> = {};
    for (const o of scene.objects) {
        const path = o.picture?.path;
        if (!path) continue;
        if (!byPath.has(path)) {
            try {
                byPath.set(path, inkCutout(await deps.load(path, PICTURE_SIZE, PICTURE_SIZE)));
            } catch (e) {
                const error = e instanceof Error ? e.message : String(e);
                deps.logError(`stick-figure picture ${path} would not load; left out: ${error}`);
                byPath.set(path, undefined);
            }
        }
        const pixels = byPath.get(path);
        if (pixels) out[o.name] = pixels;
    }
    return out;
}
