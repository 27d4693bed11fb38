import { geoArea, geoCentroid, geoDistance } from "d3-geo";
import type { Feature, Polygon } from "geojson";
import { describe, expect, it } from "vitest";
import { carriedPolygon, carryRotation } from "./carry";

// A 10° square on the equator (clockwise, as d3 winds outer rings).
const square: Feature<Polygon> = {
    type: "Feature",
    properties: {},
    geometry: {
        type: "Polygon",
        coordinates: [
            [
                [0, 0],
                [0, 10],
                [10, 10],
                [10, 0],
                [0, 0],
            ],
        ],
    },
};

describe("carrying a shape over the globe", () => {
    it("brings the start to the end along the great circle", () => {
        const [lon, lat] = carryRotation([5, 5], [100, 60], 1)([5, 5]);
        expect(lon).toBeCloseTo(100);
        expect(lat).toBeCloseTo(60);
        const half = carryRotation([0, 0], [90, 0], 0.5)([0, 0]);
        expect(half[0]).toBeCloseTo(45);
    });

    it("keeps the shape's true size", () => {
        const moved = carriedPolygon(square, [5, 5], [100, 60], 1);
        expect(geoArea(moved)).toBeCloseTo(geoArea(square), 10);
        expect(geoDistance(geoCentroid(moved), [100, 60])).toBeLessThan(0.01);
    });
});
