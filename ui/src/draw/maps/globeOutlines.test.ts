import { geoArea, geoGraticule10, geoOrthographic, geoPath } from "d3-geo";
import type { Feature } from "geojson";
import { describe, expect, it } from "vitest";
import {
    globeSightAngle,
    graticuleLines,
    polygonParts,
    traceLinesOnGlobe,
    traceOnGlobe,
    unitVector,
} from "./globeOutlines";
import { loadWorld } from "./world";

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
            traceOnGlobe(ours, part.rings, { centre, radius, cx, cy });
            const projection = geoOrthographic()
                .scale(radius)
                .translate([cx, cy])
                .rotate([-centre[0], -centre[1]])
                .clipAngle(90)
                .precision(0);
            const theirs = new Recorder();
            geoPath(projection, theirs as unknown as CanvasRenderingContext2D)(island);
            const facing = Math.acos(part.centre.reduce((s, v, i) => s + v * unitVector(centre)[i]!, 0));
            // Wholly on the near side, nothing is cut; each ring is closed by a line back to its start.
            expect(facing + part.reach).toBeLessThan(Math.PI / 2);
            let start: (string | number)[] = [];
            const closed = theirs.ops.map((op) => {
                if (op[0] === "M") start = op;
                return op[0] === "Z" ? ["L", start[1]!, start[2]!] : op;
            });
            expect(ours.ops.map((op) => op[0])).toEqual(closed.map((op) => op[0]));
            ours.ops.forEach((op, i) => {
                for (let j = 1; j < op.length; j++) expect(op[j] as number).toBeCloseTo(closed[i]![j] as number, 6);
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
});

/** The area a path's rings enclose, each ring signed by its winding (the canvas's nonzero fill). */
function enclosed(ops: (string | number)[][]): number {
    let sum = 0;
    let ring: [number, number][] = [];
    const close = () => {
        for (let i = 0; i < ring.length; i++) {
            const [x0, y0] = ring[i]!;
            const [x1, y1] = ring[(i + 1) % ring.length]!;
            sum += (x0 * y1 - x1 * y0) / 2;
        }
        ring = [];
    };
    for (const op of ops) {
        if (op[0] === "M") close();
        if (op[0] === "M" || op[0] === "L") ring.push([op[1] as number, op[2] as number]);
    }
    close();
    return sum;
}

/** A ring round a centre at an angular radius, wound as the world data winds its outer rings. */
function cap(lon: number, lat: number, degrees: number, points = 72): [number, number][] {
    const ring: [number, number][] = [];
    const c = unitVector([lon, lat]);
    // Two directions across the centre, then points round it at the angle.
    const east = [-Math.sin((lon * Math.PI) / 180), Math.cos((lon * Math.PI) / 180), 0];
    const north = [
        c[1]! * east[2]! - c[2]! * east[1]!,
        c[2]! * east[0]! - c[0]! * east[2]!,
        c[0]! * east[1]! - c[1]! * east[0]!,
    ];
    const a = (degrees * Math.PI) / 180;
    for (let i = 0; i <= points; i++) {
        const t = (-2 * Math.PI * i) / points;
        const v = [0, 1, 2].map(
            (j) => Math.cos(a) * c[j]! + Math.sin(a) * (Math.cos(t) * east[j]! + Math.sin(t) * north[j]!),
        );
        ring.push([(Math.atan2(v[1]!, v[0]!) * 180) / Math.PI, (Math.asin(v[2]!) * 180) / Math.PI]);
    }
    return ring;
}

/** A "C" open to the east: a band round three sides of a square, crossing the horizon twice when seen from the west. */
const hook = polygon(
    [
        [0, 0],
        [0, 30],
        [30, 30],
        [30, 24],
        [6, 24],
        [6, 6],
        [30, 6],
        [30, 0],
        [0, 0],
    ].reverse() as [number, number][],
);

describe("country outlines cut at the horizon", () => {
    const compare = (shape: Feature, centre: readonly [number, number], radius = 300) => {
        const projection = geoOrthographic()
            .scale(radius)
            .translate([960, 540])
            .rotate([-centre[0], -centre[1]])
            .clipAngle(90)
            .precision(0);
        let theirs = 0;
        let ours = 0;
        for (const part of polygonParts(shape)) {
            const them = new Recorder();
            geoPath(projection, them as unknown as CanvasRenderingContext2D)(part.polygon);
            theirs += enclosed(them.ops);
            const us = new Recorder();
            traceOnGlobe(us, part.rings, { centre, radius, cx: 960, cy: 540 });
            ours += enclosed(us.ops);
        }
        // The rim is followed in finer steps than the projection takes: a little more area along it.
        expect(Math.abs(ours - theirs)).toBeLessThanOrEqual(Math.max(0.01 * Math.abs(theirs), 0.002 * radius * radius));
        return theirs;
    };

    it.each<[string, Feature, [number, number]]>([
        ["an island going over the horizon", island, [-50, 10]],
        ["the same island seen from the north-west", island, [-40, 60]],
        ["an island with its lake on the rim", island, [-52, 14]],
        ["a hook crossing the horizon twice", hook, [-75, 15]],
        ["a hook with its bend behind", hook, [95, 15]],
        ["a cap round the far side of the globe showing a rim of land", polygon(cap(120, 0, 80)), [0, 0]],
        ["a cap behind the globe", polygon(cap(180, 0, 60)), [0, 0]],
        ["a cap wholly in front", polygon(cap(10, 5, 30)), [0, 0]],
    ])("fill as the projection does: %s", (_, shape, centre) => {
        compare(shape, centre);
    });

    it("leave out points closer than the gap, and keep the area they outline", async () => {
        const world = await loadWorld();
        const globe = { centre: [95, 40] as const, radius: 270, cx: 960, cy: 540 };
        const full = new Recorder();
        const thin = new Recorder();
        for (const country of world.countries)
            for (const part of polygonParts(country.shape)) {
                traceOnGlobe(full, part.rings, globe);
                traceOnGlobe(thin, part.rings, globe, 1.5);
            }
        expect(thin.ops.length).toBeLessThan(0.7 * full.ops.length);
        expect(Math.abs(enclosed(thin.ops) - enclosed(full.ops))).toBeLessThan(0.01 * Math.abs(enclosed(full.ops)));
        // Within a ring, drawn points are the gap apart, but for the rim's crossings and the closing line.
        let close = 0;
        thin.ops.forEach((op, i) => {
            const last = thin.ops[i - 1];
            if (op[0] !== "L" || !last) return;
            const d =
                Math.abs((op[1] as number) - (last[1] as number)) + Math.abs((op[2] as number) - (last[2] as number));
            if (d < 1.5) close++;
        });
        expect(close).toBeLessThan(0.1 * thin.ops.length);
    });

    it("fill every country as the projection does, seen from several sides", async () => {
        const world = await loadWorld();
        let shown = 0;
        for (const centre of [
            [0, 0],
            [100, 60],
            [-100, -30],
            [170, -10],
            [40, 85],
        ] as const) {
            for (const country of world.countries) shown += Math.abs(compare(country.shape, centre, 270));
        }
        expect(shown).toBeGreaterThan(0);
    });
});

/** The length of a path's lines, and how many lines it holds. */
function drawnLength(ops: (string | number)[][]): { length: number; lines: number } {
    let length = 0;
    let lines = 0;
    let last: (string | number)[] = [];
    for (const op of ops) {
        if (op[0] === "M") lines++;
        else if (op[0] === "L")
            length += Math.hypot((op[1] as number) - (last[1] as number), (op[2] as number) - (last[2] as number));
        last = op;
    }
    return { length, lines };
}

describe("the graticule on a globe", () => {
    it.each<[readonly [number, number], number]>([
        [[0, 0], 270],
        [[37, 0.6], 300],
        [[-120, 45], 270],
        [[140, -85], 500],
    ])("draws the near side of every line, seen from %j at radius %d, as the projection does", (centre, radius) => {
        const ours = new Recorder();
        traceLinesOnGlobe(ours, graticuleLines(2.5), { centre, radius, cx: 960, cy: 540 });
        const projection = geoOrthographic()
            .scale(radius)
            .translate([960, 540])
            .rotate([-centre[0], -centre[1]])
            .clipAngle(90);
        const theirs = new Recorder();
        geoPath(projection, theirs as unknown as CanvasRenderingContext2D)(geoGraticule10());
        const a = drawnLength(ours.ops);
        const b = drawnLength(theirs.ops);
        // The projection bends its lines finer; the same lines, a hair shorter.
        expect(Math.abs(a.length - b.length) / b.length).toBeLessThan(0.002);
        expect(a.lines).toBeGreaterThan(0);
        expect(ours.ops.some((op) => op[0] === "Z")).toBe(false);
    });
});
