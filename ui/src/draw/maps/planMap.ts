// A map shot planned as a clip of JPEG frames: the world and the theme's faces are loaded, and
// every relief picture the camera will need is decoded before the first frame.
import type { Palette } from "../backdrops";
import type { GraphicClipPlan } from "../clips/graphicClip";
import { loadFaces } from "../fonts/loadFaces";
import { boxFrameSize, type FrameBox } from "../frameBox";
import type { Shot } from "../../project/document";
import { mapCamera } from "./camera";
import { drawMapFrame, mapScene } from "./mapFrame";
import { mapFaces, mapTheme } from "./mapThemes";
import { mapTiming } from "./mapTiming";
import { OVERVIEW, clipTiles, reliefCache } from "./relief";
import { shotMap } from "./shotMap";
import { loadWorld } from "./world";
import { drawnTitle } from "../titles";

/** Plans a map shot's clip; the sentence of a failure when its map cannot be placed. */
export async function planMapClip(
    shot: Shot,
    shotMs: number,
    box: FrameBox,
    palette: Palette,
): Promise<GraphicClipPlan | string> {
    const world = await loadWorld();
    const map = shotMap(shot, world);
    if (typeof map === "string") return map;
    const { w, h } = boxFrameSize(box);
    const theme = mapTheme(palette, map.spec.theme);
    await loadFaces(mapFaces(theme));
    const timing = mapTiming(shotMs);
    // Every relief picture the clip's views need is decoded before the first frame, and the clip
    // keeps its own hold on them: frames never wait, and never depend on what the shared cache kept.
    const held = new Map<string, CanvasImageSource>();
    const kind = map.spec.kind;
    let loaded: Promise<void> | undefined;
    if (theme.relief) {
        // A globe shows the whole overview wrapped round it; a flat map the tiles its camera flies over.
        const globe = kind === "globe" || kind === "dive";
        const camera = globe ? undefined : mapCamera(kind, map.places, timing, w, h);
        const names = camera ? clipTiles(camera.at, timing.clipMs, camera.meridian, w, h) : [OVERVIEW];
        loaded = Promise.all(names.map((name) => reliefCache.request(name))).then((pictures) =>
            names.forEach((name, i) => {
                const picture = pictures[i];
                if (picture) held.set(name, picture);
            }),
        );
    }
    // The scene is made while the pictures are decoded.
    const title = drawnTitle(shot);
    const scene = mapScene({ map, world, palette, box, w, h, shotMs, title, relief: (name) => held.get(name) });
    await loaded;
    return { clipMs: timing.clipMs, jpeg: true, frame: (ctx, tMs) => drawMapFrame(ctx, scene, tMs) };
}
