// The "map" entry of the drawn graphic footage: the world is loaded once before checking, a planned
// map is checked against it and the narration (a map that does not hold up becomes a text card),
// and a shot's map is planned as a clip by the map drawing.
import { planMapClip } from "../../draw/maps/planMap";
import { loadWorld, type World } from "../../draw/maps/world";
import { fallbackCard } from "../fallbackCards";
import type { GraphicFootage } from "../graphicsRegistry";
import { checkPlannedMap } from "./checkMap";

export const mapFootage: GraphicFootage<World> = {
    footage: "map",
    prepare: () => loadWorld().catch(() => undefined),
    check: (planned, scene, world) => {
        const map = world ? checkPlannedMap(planned.map, world, scene.narration) : undefined;
        return map ? { ...planned, map } : fallbackCard(planned);
    },
    adopt: (planned, shot) => (planned.map ? { ...shot, map: planned.map } : shot),
    plan: planMapClip,
};
