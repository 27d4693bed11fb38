// The world the maps draw: the country shapes of world-atlas (Natural Earth at 1:50 million) and the
// town list, both loaded on first use as chunks of their own. A load that fails is forgotten, so the
// next map tries again.
import { geoArea, geoCentroid } from "d3-geo";
import type { Feature, MultiPolygon, Polygon } from "geojson";
import { feature } from "topojson-client";
import type { GeometryCollection, Topology } from "topojson-specification";
import { type Country, type ResolvedPlace, type Town, placeResolver } from "./places";

export interface World {
    /** Every country but Antarctica, in the order of the data. */
    countries: readonly Country[];
    resolve: (name: string) => ResolvedPlace | undefined;
}

/** A town row of the town list: name, country, latitude, longitude, population (−99 when unknown). */
export type TownRow = readonly [string, string, number, number, number];

export interface WorldFiles {
    topology: Topology<{ countries: GeometryCollection<{ name: string }> }>;
    towns: readonly TownRow[];
}

const LEFT_OUT = new Set(["Antarctica"]);

/** The largest polygon of a country by area on the sphere. */
function mainPolygon(shape: Feature<Polygon | MultiPolygon>): Feature<Polygon> {
    const { geometry } = shape;
    if (geometry.type === "Polygon") return { type: "Feature", properties: {}, geometry };
    let best: Feature<Polygon> | undefined;
    let bestArea = -1;
    for (const coordinates of geometry.coordinates) {
        const part: Feature<Polygon> = { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates } };
        const area = geoArea(part);
        if (area > bestArea) {
            best = part;
            bestArea = area;
        }
    }
    return best!;
}

/** The world of the given files: the countries with their main polygons, and the place resolver. */
export function buildWorld(files: WorldFiles): World {
    const collection = feature(files.topology, files.topology.objects.countries);
    const countries: Country[] = [];
    for (const shape of collection.features) {
        const name = shape.properties?.name ?? "";
        const { geometry } = shape;
        if (LEFT_OUT.has(name) || !geometry) continue;
        if (geometry.type !== "Polygon" && geometry.type !== "MultiPolygon") continue;
        const polygonal = shape as Feature<Polygon | MultiPolygon, { name: string }>;
        const main = mainPolygon(polygonal);
        const [lon, lat] = geoCentroid(main);
        countries.push({ name, shape: polygonal, main, lon, lat });
    }
    const towns: Town[] = files.towns.map(([name, country, lat, lon, population]) => ({
        name,
        country,
        lat,
        lon,
        population,
    }));
    return { countries, resolve: placeResolver(countries, towns) };
}

/** The bundled files, each a chunk of its own loaded on first use. */
export async function bundledFiles(): Promise<WorldFiles> {
    const [countries, towns] = await Promise.all([import("world-atlas/countries-50m.json"), import("./cities.json")]);
    return {
        topology: countries.default as unknown as WorldFiles["topology"],
        towns: towns.default as unknown as TownRow[],
    };
}

/** A loader that reads the files once and shares the world; a failed read is tried again next time. */
export function worldLoader(files: () => Promise<WorldFiles>): () => Promise<World> {
    let pending: Promise<World> | undefined;
    return () => {
        pending ??= files()
            .then(buildWorld)
            .catch((error: unknown) => {
                pending = undefined;
                throw error;
            });
        return pending;
    };
}

/** The world of the bundled files, loaded on first use. */
export const loadWorld = worldLoader(bundledFiles);
