import { geoArea, geoOrthographic, geoPath } from "d3-geo";
import type { Feature } from "geojson";
import { describe, expect, it } from "vitest";
import { closingByLine, globeSightAngle, polygonParts, traceFacing, unitVector } from "./globeOutlines";

/** Records path commands, as the canvas would receive them. */
class Recorder {
    readonly ops: (string | number)[][] = [];
    moveTo(x: number, y: number) {
        this.ops.push(["M", x, y]);
    }
    lineTo(x: number, y: number) {
        this.ops.push(["L", x, y]);
    }
    closePath() {
        this.ops.push(["Z"]);
    }
    arc() {
        this.ops.push(["A"]);
    }
}

const polygon = (...rings: [number, number][][]): Feature => ({
    type: "Feature",
    properties: {},
    geometry: { type: "Polygon", coordinates: rings },
});

// An island with a lake, wound as the world data winds them (clockwise outside on the sphere).
const island = polygon(
    [
        [30, 10],
        [30, 20],
        [44, 22],
        [46, 8],
        [38, 4],
        [30, 10],
    ],
    [
        [36, 12],
        [40, 12],
        [40, 16],
        [36, 16],
        [36, 12],
    ],
);

describe("country outlines on a globe", () => {
    it.each([
        [[38, 12], 270, 960, 594],
        [[10, -20], 410.5, 960, 594],
        [[60, 45], 5000, 700, 300],
        [[20, -10], 300, 540, 442],
    ] as const)(
        "trace a facing polygon as the orthographic projection does, centre %j radius %f",
        (centre, radius, cx, cy) => {
            const part = polygonParts(island)[0]!;
            const ours = new Recorder();
            traceFacing(ours, part.rings, { centre, radius, cx, cy });
            const projection = geoOrthographic()
                .scale(radius)
                .translate([cx, cy])
                .rotate([-centre[0], -centre[1]])
                .clipAngle(90)
                .precision(0);
            const theirs = new Recorder();
            geoPath(projection, theirs as unknown as CanvasRenderingContext2D)(island);
            const facing = Math.acos(part.centre.reduce((s, v, i) => s + v * unitVector(centre)[i]!, 0));
            // Only polygons wholly on the near side take this road.
            expect(facing + part.reach).toBeLessThan(Math.PI / 2);
            expect(ours.ops.map((op) => op[0])).toEqual(theirs.ops.map((op) => op[0]));
            ours.ops.forEach((op, i) => {
                for (let j = 1; j < op.length; j++) expect(op[j] as number).toBeCloseTo(theirs.ops[i]![j] as number, 6);
            });
        },
    );

    it("wind back a polygon turned inside out, so it holds its own area and not the rest of the sphere", () => {
        const outside = polygon(
            island.geometry.type === "Polygon"
                ? ([...island.geometry.coordinates[0]!].reverse() as [number, number][])
                : [],
        );
        expect(geoArea(outside)).toBeGreaterThan(2 * Math.PI);
        const [part] = polygonParts(outside);
        expect(geoArea(part!.polygon)).toBeLessThan(0.1);
        // The cap round it holds the island, and no more than it needs.
        expect(part!.reach).toBeGreaterThan((8 * Math.PI) / 180);
        expect(part!.reach).toBeLessThan((12 * Math.PI) / 180);
    });

    it("cut a country into its polygons, each with its own cap", () => {
        const parts = polygonParts({
            type: "Feature",
            properties: {},
            geometry: {
                type: "MultiPolygon",
                coordinates: [
                    (island.geometry as { coordinates: number[][][] }).coordinates,
                    [
                        [
                            [-120, 40],
                            [-120, 41],
                            [-119, 41],
                            [-119, 40],
                            [-120, 40],
                        ].reverse(),
                    ],
                ],
            },
        });
        expect(parts).toHaveLength(2);
        expect(parts[1]!.reach).toBeLessThan((1 * Math.PI) / 180);
        const [x, y, z] = parts[1]!.centre;
        expect(Math.atan2(y, x) * (180 / Math.PI)).toBeCloseTo(-119.5, 1);
        expect(Math.asin(z) * (180 / Math.PI)).toBeCloseTo(40.5, 1);
    });

    it.each([
        ["a globe inside the frame shows its whole near side", 270, 960, 594, 90],
        ["a globe just larger than the frame still does", 1120, 960, 594, 90],
        ["a globe far larger than the frame shows a cap", 10000, 960, 594, 6.48],
        ["off-centre, the far corner counts", 10000, 100, 100, 11.93],
    ])("sight: %s", (_, radius, cx, cy, degrees) => {
        const angle = globeSightAngle({ centre: [0, 0], radius, cx, cy }, 1920, 1080);
        expect((angle * 180) / Math.PI).toBeCloseTo(degrees, 1);
    });

    it.each<[string, (p: Recorder) => void, (string | number)[][]]>([
        [
            "two rings, each closed back to its own start",
            (p) => {
                p.moveTo(0, 0);
                p.lineTo(4, 0);
                p.lineTo(4, 3);
                p.closePath();
                p.moveTo(10, 10);
                p.lineTo(12, 10);
                p.closePath();
            },
            [
                ["M", 0, 0],
                ["L", 4, 0],
                ["L", 4, 3],
                ["L", 0, 0],
                ["M", 10, 10],
                ["L", 12, 10],
                ["L", 10, 10],
            ],
        ],
        [
            "an open line stays open",
            (p) => {
                p.moveTo(1, 2);
                p.lineTo(3, 4);
            },
            [
                ["M", 1, 2],
                ["L", 3, 4],
            ],
        ],
    ])("close rings with a line: %s", (_, draw, ops) => {
        const target = new Recorder();
        draw(closingByLine(target) as unknown as Recorder);
        expect(target.ops).toEqual(ops);
    });

    it("close a clipped outline the projection draws into the same rings as its own closing", () => {
        // The island straddles the horizon: the projection cuts it and closes it along the rim.
        const projection = geoOrthographic().scale(300).translate([0, 0]).rotate([-130, 0]).clipAngle(90);
        const theirs = new Recorder();
        geoPath(projection, theirs as unknown as CanvasRenderingContext2D)(island);
        const ours = new Recorder();
        geoPath(projection, closingByLine(ours) as unknown as CanvasRenderingContext2D)(island);
        expect(theirs.ops.some((op) => op[0] === "Z")).toBe(true);
        let start: (string | number)[] = [];
        const expected = theirs.ops.map((op) => {
            if (op[0] === "M") start = op;
            return op[0] === "Z" ? ["L", start[1]!, start[2]!] : op;
        });
        expect(ours.ops).toEqual(expected);
    });
});
