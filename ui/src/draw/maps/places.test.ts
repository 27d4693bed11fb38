import { beforeAll, describe, expect, it } from "vitest";
import { COUNTRY_ALIASES, TOWN_ALIASES, normalisePlace, type ResolvedPlace } from "./places";
import { loadWorld, type World } from "./world";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;
let world: World;
beforeAll(async () => {
    world = await loadWorld();
}, LOAD_MS);

/** What a resolved place reads as: "country X", "region x" or "city X, Country". */
function reading(place: ResolvedPlace | undefined): string | undefined {
    if (!place) return undefined;
    if (place.kind === "city") return `city ${place.name}, ${place.country}`;
    return `${place.kind} ${place.name}`;
}

describe("normalisePlace", () => {
    it.each([
        ["Côte d'Ivoire", "cote d ivoire"],
        ["  The Netherlands ", "netherlands"],
        ["U.S.A.", "u s a"],
        ["São Paulo", "sao paulo"],
        ["London, Canada", "london canada"],
        ["Theodore", "theodore"],
        ["—", ""],
    ])("%j → %j", (name, key) => {
        expect(normalisePlace(name)).toBe(key);
    });
});

describe("resolving a place", () => {
    it.each([
        ["Holland", "country Netherlands"],
        ["the Netherlands", "country Netherlands"],
        ["U.S.A.", "country United States of America"],
        ["Ivory Coast", "country Côte d'Ivoire"],
        ["Kosovo", "country Kosovo"],
        ["London", "city London, United Kingdom"],
        // The comma is read in the name as written, before normalising.
        ["London, Canada", "city London, Canada"],
        ["London, UK", "city London, United Kingdom"],
        // A country that has no town of that name: the largest of the name.
        ["London, France", "city London, United Kingdom"],
        ["Kyiv", "city Kiev, Ukraine"],
        ["Kiev", "city Kiev, Ukraine"],
        ["Yangon", "city Rangoon, Myanmar"],
        ["New York City", "city New York, United States of America"],
        ["Saint Petersburg", "city St Petersburg, Russia"],
        ["Washington DC", "city Washington, D.C., United States of America"],
        ["middle east", "region middle east"],
        ["Middle East", "region Middle East"],
        ["Antarctica", undefined],
        ["Atlantis", undefined],
        ["", undefined],
        ["Atlantis, Canada", undefined],
    ])("%j → %s", (name, expected) => {
        expect(reading(world.resolve(name))).toBe(expected);
    });

    it("places a region at the middle of its box", () => {
        expect(world.resolve("Scandinavia")).toMatchObject({ bbox: [4, 54, 32, 71], lon: 18, lat: 62.5 });
    });

    it("gives a country its largest polygon and that polygon's centre", () => {
        const usa = world.resolve("usa");
        expect(usa?.kind).toBe("country");
        if (usa?.kind !== "country") return;
        expect(usa.shape.geometry.type).toBe("MultiPolygon");
        // The lower 48 states, not Alaska or Hawaii.
        expect(usa.lon).toBeGreaterThan(-110);
        expect(usa.lon).toBeLessThan(-90);
        expect(usa.lat).toBeGreaterThan(33);
        expect(usa.lat).toBeLessThan(45);
    });

    it("finds every country alias in the map data", () => {
        const missing = [...COUNTRY_ALIASES.keys()].filter((alias) => world.resolve(alias)?.kind !== "country");
        expect(missing).toEqual([]);
    });

    it("finds every town alias and its target in the town list", () => {
        const names = [...TOWN_ALIASES].flatMap(([alias, target]) => [alias, target]);
        const missing = names.filter((name) => world.resolve(name)?.kind !== "city");
        expect(missing).toEqual([]);
    });
});
