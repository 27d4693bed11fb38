// The map of a shot, resolved for drawing, or the sentence that says why it cannot be drawn.
import type { MapSpec, ResolvedMap } from "./mapKinds";
import { isMapKind } from "./mapKinds";
import type { Shot } from "../../project/document";
import type { PlaceLookup } from "./places";
import { resolveMap } from "./resolveMap";

export const NO_PLACES = "This map has no places to show.";

/** "Could not find Atlantis, El Dorado on the map." ("any place" for a map without places). */
export function notFound(places: readonly string[]): string {
    return `Could not find ${places.length > 0 ? places.join(", ") : "any place"} on the map.`;
}

export function shotMap(shot: Pick<Shot, "map">, world: PlaceLookup): ResolvedMap | string {
    const map = shot.map;
    if (!map) return NO_PLACES;
    const places = Array.isArray(map.places) ? map.places.filter((p): p is string => typeof p === "string") : [];
    const resolved = isMapKind(map.kind) ? resolveMap({ ...map, places } as MapSpec, world) : undefined;
    return resolved ?? notFound(places);
}
