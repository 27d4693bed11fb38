// The "map" entry of the drawn graphic footage: the world is loaded once before checking, a planned
// map is checked against it and the narration (a map that does not hold up becomes a text card),
// and a shot's map is planned as a clip of JPEG frames once its faces and relief tiles are loaded.
import type { Palette } from "../../draw/backdrops";
import type { FrameBox } from "../../draw/frameBox";
import { loadFaces } from "../../draw/fonts/loadFaces";
import { drawMapFrame, mapScene } from "../../draw/maps/mapFrame";
import { mapFaces, mapTheme } from "../../draw/maps/mapThemes";
import { mapTiming } from "../../draw/maps/mapTiming";
import { clipTiles, reliefCache } from "../../draw/maps/relief";
import { loadWorld, type World } from "../../draw/maps/world";
import { mapCamera } from "../../draw/maps/camera";
import type { Shot } from "../../project/document";
import { fallbackCard } from "../fallbackCards";
import { checkPlannedMap } from "./checkMap";
import type { GraphicClipPlan, GraphicFootage } from "./footageShape";
import { shotMap } from "./shotMap";

/** The frame size a frame box was made for (the box is a fixed share of the frame). */
function frameOf(box: FrameBox): { w: number; h: number } {
    return box.portrait
        ? { w: Math.round(box.width / 0.84), h: Math.round(box.height / 0.5) }
        : { w: Math.round(box.width / 0.8), h: Math.round(box.height / 0.64) };
}

async function planMap(shot: Shot, shotMs: number, box: FrameBox, palette: Palette): Promise<GraphicClipPlan | string> {
    const world = await loadWorld();
    const map = shotMap(shot, world);
    if (typeof map === "string") return map;
    const { w, h } = frameOf(box);
    const theme = mapTheme(palette, map.spec.theme);
    await loadFaces(mapFaces(theme));
    const timing = mapTiming(shotMs);
    // Every relief picture the clip's views need is decoded before the first frame, and the clip
    // keeps its own hold on them: frames never wait, and never depend on what the shared cache kept.
    const held = new Map<string, CanvasImageSource>();
    const kind = map.spec.kind;
    if (theme.relief && kind !== "globe" && kind !== "dive") {
        const camera = mapCamera(kind, map.places, timing, w, h);
        const names = clipTiles(camera.at, timing.clipMs, camera.meridian, w, h);
        const pictures = await Promise.all(names.map((name) => reliefCache.request(name)));
        names.forEach((name, i) => {
            const picture = pictures[i];
            if (picture) held.set(name, picture);
        });
    }
    const title = (typeof map.spec.label === "string" && map.spec.label.trim()) || shot.visualPrompt;
    const scene = mapScene({ map, world, palette, box, w, h, shotMs, title, relief: (name) => held.get(name) });
    return { clipMs: timing.clipMs, jpeg: true, frame: (ctx, tMs) => drawMapFrame(ctx, scene, tMs) };
}

export const mapFootage: GraphicFootage<World> = {
    footage: "map",
    prepare: () => loadWorld().catch(() => undefined),
    check: (planned, scene, world) => {
        const map = world ? checkPlannedMap(planned.map, world, scene.narration) : undefined;
        return map ? { ...planned, map } : fallbackCard(planned);
    },
    adopt: (planned, shot) => (planned.map ? { ...shot, map: planned.map } : shot),
    plan: (shot, shotMs, box, palette) => planMap(shot, shotMs, box, palette),
};
