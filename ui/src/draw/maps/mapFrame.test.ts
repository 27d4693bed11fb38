import { geoMercator, geoPath } from "d3-geo";
import { beforeAll, describe, expect, it } from "vitest";
import { ShapeCalls, countryReach, shadeShare, visibleBox, visibleOnGlobe } from "./mapFrame";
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

/** A path that writes down its calls. */
function callLog() {
    const log: string[] = [];
    return {
        log,
        moveTo: (x: number, y: number) => log.push(`M ${x} ${y}`),
        lineTo: (x: number, y: number) => log.push(`L ${x} ${y}`),
        closePath: () => log.push("Z"),
        arc: () => log.push("A"),
    };
}

describe("projected outlines kept as calls", () => {
    const projection = geoMercator().scale(1).translate([0, 0]).rotate([-20, 0]);

    it.each(["Japan", "Chile", "Fiji", "Russia", "Italy"])(
        "%s: every point and box as d3 draws and measures them",
        (name) => {
            const c = country(name);
            const calls = new ShapeCalls();
            geoPath(projection, calls as unknown as CanvasRenderingContext2D)(c.shape);
            const direct = callLog();
            geoPath(projection, direct as unknown as CanvasRenderingContext2D)(c.shape);
            const replayed = callLog();
            calls.replay(replayed);
            expect(replayed.log).toEqual(direct.log);
            const [[x0, y0], [x1, y1]] = geoPath(projection).bounds(c.shape);
            expect([calls.x0, calls.y0, calls.x1, calls.y1]).toEqual([x0, y0, x1, y1]);
        },
    );

    it.each<[string, number, string[]]>([
        ["every point at step 0", 0, ["M 0 0", "L 0.5 0", "L 0.5 0.5", "Z", "M 3 3", "L 3 3", "Z"]],
        // Points are measured from the last one kept, x and y distances added; a ring's start is always kept.
        ["near points left out", 1, ["M 0 0", "L 0.5 0.5", "Z", "M 3 3", "Z"]],
        ["all but the starts left out", 5, ["M 0 0", "Z", "M 3 3", "Z"]],
    ])("%s", (_, step, expected) => {
        const calls = new ShapeCalls();
        calls.moveTo(0, 0);
        calls.lineTo(0.5, 0);
        calls.lineTo(0.5, 0.5);
        calls.closePath();
        calls.moveTo(3, 3);
        calls.lineTo(3, 3);
        calls.closePath();
        const out = callLog();
        calls.replay(out, step);
        expect(out.log).toEqual(expected);
        expect([calls.x0, calls.y0, calls.x1, calls.y1]).toEqual([0, 0, 3, 3]);
    });
});

describe("shading countries by value (fault: values near the largest number shaded with no colour)", () => {
    it.each([
        [
            [5, 40, 10],
            [0.3, 0.92, 0.3 + 0.62 / 7],
        ],
        [
            [1e308, -1e308, 0],
            [0.92, 0.3, 0.61],
        ],
        [
            [1.7e308, -1.7e308],
            [0.92, 0.3],
        ],
        [
            [7, 7],
            [0.92, 0.92],
        ],
    ])("values %j are lit %j", (values, lit) => {
        values.forEach((v, k) => expect(shadeShare(values, v)).toBeCloseTo(lit[k]!, 12));
    });
});
