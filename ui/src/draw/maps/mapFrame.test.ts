import { beforeAll, describe, expect, it } from "vitest";
import { countryReach, visibleOnGlobe } from "./mapFrame";
import type { Country } from "./places";
import { loadWorld, type World } from "./world";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;
let world: World;
beforeAll(async () => {
    world = await loadWorld();
}, LOAD_MS);

const country = (name: string) => world.countries.find((c) => c.name === name)!;

describe("culling countries on a globe", () => {
    it.each<[string, [number, number], boolean]>([
        ["Brazil", [0, 0], true],
        ["Japan", [0, 0], false],
        ["New Zealand", [0, 0], false],
        ["New Zealand", [180, -40], true],
        // Russia reaches round much of the globe: seen from far beyond its centre, it still shows.
        ["Russia", [-60, 50], true],
        // Fiji lies across the antimeridian.
        ["Fiji", [-175, -15], true],
        ["Fiji", [5, 15], false],
    ])("%s seen from %j: %s", (name, centre, visible) => {
        const c = country(name);
        expect(visibleOnGlobe(c, countryReach(c), centre)).toBe(visible);
    });

    it("keeps a country whose centre is out of sight but whose edge is not", () => {
        // A band 20° wide round its centre at (95, 0): seen from (0, 0) its west edge is at 85°.
        const band: Country = {
            name: "band",
            lon: 95,
            lat: 0,
            shape: {
                type: "Feature",
                properties: {},
                geometry: {
                    type: "Polygon",
                    coordinates: [
                        [
                            [85, -1],
                            [85, 1],
                            [105, 1],
                            [105, -1],
                            [85, -1],
                        ],
                    ],
                },
            },
            main: { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: [] } },
        };
        expect(countryReach(band) * (180 / Math.PI)).toBeCloseTo(10, 0);
        expect(visibleOnGlobe(band, countryReach(band), [0, 0])).toBe(true);
        expect(visibleOnGlobe(band, countryReach(band), [-10, 0])).toBe(false);
    });
});
