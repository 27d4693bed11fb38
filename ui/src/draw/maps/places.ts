// Place names as the director writes them, turned into something a map can show: a world region, a
// country of the map data or a town of the town list. Names are compared in a normalised form, so
// "Côte d'Ivoire", "cote divoire" and "The Netherlands" find their country.
import type { Feature, MultiPolygon, Polygon } from "geojson";

/** West, south, east and north edge in degrees. */
export type Box = readonly [number, number, number, number];

/** A country of the map data with its largest polygon and the centre of that polygon. */
export interface Country {
    name: string;
    shape: Feature<Polygon | MultiPolygon>;
    main: Feature<Polygon>;
    lon: number;
    lat: number;
}

/** One town of the town list. */
export interface Town {
    name: string;
    country: string;
    lat: number;
    lon: number;
    population: number;
}

export type ResolvedPlace =
    | ({ kind: "country" } & Country)
    | { kind: "region"; name: string; bbox: Box; lon: number; lat: number }
    | { kind: "city"; name: string; country: string; lat: number; lon: number };

/** What checking and resolving need of the world: the resolver of place names. */
export interface PlaceLookup {
    resolve: (name: string) => ResolvedPlace | undefined;
}

export const REGIONS: Readonly<Record<string, Box>> = {
    europe: [-25, 34, 45, 71],
    africa: [-18, -35, 52, 38],
    asia: [25, -10, 150, 77],
    "north america": [-168, 7, -52, 72],
    "south america": [-82, -56, -34, 13],
    "latin america": [-118, -56, -34, 32],
    "central america": [-93, 7, -77, 19],
    oceania: [110, -48, 180, 0],
    "middle east": [25, 12, 63, 42],
    "southeast asia": [92, -11, 141, 28],
    "south asia": [60, 5, 98, 37],
    "east asia": [100, 18, 146, 54],
    "central asia": [46, 35, 88, 56],
    scandinavia: [4, 54, 32, 71],
    caribbean: [-86, 10, -59, 27],
    mediterranean: [-6, 30, 37, 46],
    "west africa": [-18, 4, 16, 25],
    "east africa": [28, -12, 52, 16],
    balkans: [13, 39, 30, 47],
};

const aliases = (names: string, target: string) => names.split(", ").map((name) => [name, target] as const);

/** Other names of countries (normalised) and the name the map data gives the country. */
export const COUNTRY_ALIASES: ReadonlyMap<string, string> = new Map([
    ...aliases("usa, us, u s, u s a, united states, america", "United States of America"),
    ...aliases("uk, u k, britain, great britain, england, scotland, wales, northern ireland", "United Kingdom"),
    ...aliases("czech republic", "Czechia"),
    ...aliases("ivory coast", "Côte d'Ivoire"),
    ...aliases("drc, dr congo, democratic republic of the congo, democratic republic of congo", "Dem. Rep. Congo"),
    ...aliases("republic of the congo", "Congo"),
    ...aliases("south sudan", "S. Sudan"),
    ...aliases("central african republic", "Central African Rep."),
    ...aliases("dominican republic", "Dominican Rep."),
    ...aliases("bosnia, bosnia and herzegovina", "Bosnia and Herz."),
    ...aliases("north macedonia", "Macedonia"),
    ...aliases("swaziland, eswatini", "eSwatini"),
    ...aliases("equatorial guinea", "Eq. Guinea"),
    ...aliases("east timor", "Timor-Leste"),
    ...aliases("burma", "Myanmar"),
    ...aliases("holland, the netherlands", "Netherlands"),
    ...aliases("uae, emirates", "United Arab Emirates"),
    ...aliases("korea, republic of korea, south korea", "South Korea"),
    ...aliases("persia", "Iran"),
    ...aliases("cape verde", "Cabo Verde"),
    ...aliases("western sahara", "W. Sahara"),
    ...aliases("solomon islands", "Solomon Is."),
    ...aliases("falkland islands", "Falkland Is."),
    ...aliases("vatican city", "Vatican"),
    ...aliases("turkiye", "Turkey"),
    ...aliases("russian federation, ussr, soviet union", "Russia"),
    ...aliases("palestinian territories, gaza, west bank", "Palestine"),
    ...aliases("north korea", "North Korea"),
]);

/** Other names of towns and the town's name, both normalised. */
export const TOWN_ALIASES: ReadonlyMap<string, string> = new Map([
    ...aliases("washington, washington dc", "washington d c"),
    ...aliases("nyc, new york city", "new york"),
    ...aliases("la", "los angeles"),
    ...aliases("bombay", "mumbai"),
    ...aliases("calcutta", "kolkata"),
    ...aliases("madras", "chennai"),
    ...aliases("peking", "beijing"),
    ...aliases("canton", "guangzhou"),
    ...aliases("saigon", "ho chi minh city"),
    ...aliases("constantinople", "istanbul"),
    ...aliases("saint petersburg", "st petersburg"),
    ...aliases("kyiv", "kiev"),
    ...aliases("calicut", "kozhikode"),
    ...aliases("yangon", "rangoon"),
    ...aliases("rio", "rio de janeiro"),
    ...aliases("sf, san fran", "san francisco"),
]);

/**
 * Accents removed, lower case, every run of other characters than a-z and 0-9 as one space, a
 * leading "the" dropped.
 */
export function normalisePlace(name: string): string {
    const plain = name
        .normalize("NFD")
        .replace(/\p{M}+/gu, "")
        .toLowerCase()
        .replace(/[^a-z0-9]+/g, " ")
        .trim();
    return plain.replace(/^the /, "").trim();
}

/**
 * The resolver of place names over the given countries and towns (towns largest first): a region,
 * else a country (by its name or another name), else a town, "town, country" naming the town of
 * that name in that country (or the largest of that name when the country has none).
 */
export function placeResolver(
    countries: readonly Country[],
    towns: readonly Town[],
): (name: string) => ResolvedPlace | undefined {
    const countryByName = new Map<string, Country>();
    for (const country of countries) countryByName.set(normalisePlace(country.name), country);
    const townsByName = new Map<string, Town[]>();
    for (const town of towns) {
        const key = normalisePlace(town.name);
        const list = townsByName.get(key);
        if (list) list.push(town);
        else townsByName.set(key, [town]);
    }

    const countryOf = (key: string): Country | undefined => {
        const direct = countryByName.get(key);
        if (direct) return direct;
        const alias = COUNTRY_ALIASES.get(key);
        return alias === undefined ? undefined : countryByName.get(normalisePlace(alias));
    };

    const townOf = (key: string, countryKey?: string): ResolvedPlace | undefined => {
        const list = townsByName.get(TOWN_ALIASES.get(key) ?? key);
        if (!list) return undefined;
        const town =
            (countryKey !== undefined && list.find((t) => normalisePlace(t.country) === countryKey)) || list[0]!;
        return { kind: "city", name: town.name, country: town.country, lat: town.lat, lon: town.lon };
    };

    return (name) => {
        const key = normalisePlace(name);
        if (!key) return undefined;
        const region = REGIONS[key];
        if (Object.hasOwn(REGIONS, key) && region) {
            const [w, s, e, n] = region;
            return { kind: "region", name, bbox: region, lon: (w + e) / 2, lat: (s + n) / 2 };
        }
        const country = countryOf(key);
        if (country) return { kind: "country", ...country };
        // The comma is looked for in the name as written: normalising has turned it into a space.
        const comma = name.indexOf(",");
        if (comma >= 0) {
            const townKey = normalisePlace(name.slice(0, comma));
            const countryKey = normalisePlace(name.slice(comma + 1));
            const named = countryOf(countryKey);
            return townKey ? townOf(townKey, named ? normalisePlace(named.name) : countryKey) : undefined;
        }
        return townOf(key);
    };
}
