import { beforeAll, describe, expect, it } from "vitest";
import { countryReach, visibleBox, visibleOnGlobe } from "./mapFrame";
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

describe("the part of a risen country in sight", () => {
    // A country at home in [0, 1] × [0, 1], with a territory far west and an island far east.
    const parts: [number, number, number, number][] = [
        [0, 0, 1, 1],
        [-5, 3, -4.8, 3.3],
        [4, 5, 4.1, 5.1],
    ];
    it.each<[string, [number, number, number, number], number, [number, number, number, number] | undefined]>([
        ["home in sight leaves the far parts out", [-0.5, -0.5, 1.5, 1.5], 0.1, [0, 0, 1, 1]],
        ["a part just beyond the frame casts its shadow in", [-0.5, -0.5, 3.95, 4.95], 0.1, [0, 0, 4.1, 5.1]],
        ["the same part beyond the margin does not", [-0.5, -0.5, 3.8, 4.8], 0.1, [0, 0, 1, 1]],
        ["a frame over the far west sees only the territory", [-6, 2, -4, 4], 0, [-5, 3, -4.8, 3.3]],
        ["a frame over open sea sees nothing", [10, 10, 12, 12], 0.5, undefined],
    ])("%s", (_, ground, margin, box) => {
        expect(visibleBox(parts, ground, margin)).toEqual(box);
    });
});
