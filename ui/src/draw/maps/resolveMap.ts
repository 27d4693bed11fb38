// A checked map turned into places to draw. Places that no longer resolve are left out, and so are
// those that do not suit the kind; a map left with too few places is not drawn.
import { MAP_KINDS, type MapSpec, type ResolvedMap } from "./mapKinds";
import type { PlaceLookup, ResolvedPlace } from "./places";

export function resolveMap(map: MapSpec, world: PlaceLookup): ResolvedMap | undefined {
    const { kind } = map;
    const withValues = kind === "shade" || kind === "bubbles";
    const kept: { place: ResolvedPlace; name: string; value: number }[] = [];
    (map.places ?? []).forEach((name, i) => {
        const place = typeof name === "string" ? world.resolve(name) : undefined;
        if (!place) return;
        const value = withValues ? Number(map.values?.[i]) : NaN;
        if (kind === "shade" && (place.kind !== "country" || !Number.isFinite(value))) return;
        if (kind === "bubbles" && !(value > 0 && Number.isFinite(value))) return;
        if (kind === "truesize" && place.kind !== "country") return;
        kept.push({ place, name, value });
    });
    const limits = MAP_KINDS[kind];
    if (!limits || kept.length < limits.min) return undefined;
    const used = kept.slice(0, limits.max);
    return {
        spec: map,
        places: used.map((k) => k.place),
        names: used.map((k) => k.name),
        values: withValues ? used.map((k) => k.value) : [],
    };
}
