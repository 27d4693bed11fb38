// Country outlines on a turned globe, for the countries wholly on its near side. The projection
// library turns every point through spherical trigonometry and a horizon clip, which for the world's
// outlines costs more than the rest of a frame; a country that lies wholly in front needs no clip, and
// its points, kept once as unit vectors, are turned and projected with a few products each. The result
// is the orthographic projection the library draws (rotation by the centre's longitude, then latitude).
import { geoArea } from "d3-geo";
import type { Feature, Position } from "geojson";

/** A shape's rings as unit vectors: x, y, z per point, each ring without its closing point. */
export interface SphereRings {
    xyz: Float64Array;
    /** The first point of each ring, then the number of points. */
    starts: Uint32Array;
}

const RAD = Math.PI / 180;

/** The polygons of a shape: its one polygon, each of a MultiPolygon, or none. */
function polygonsOf(shape: Feature): Position[][][] {
    const { geometry } = shape;
    if (geometry.type === "Polygon") return [geometry.coordinates];
    return geometry.type === "MultiPolygon" ? geometry.coordinates : [];
}

/** The rings of a shape (Polygon or MultiPolygon) as unit vectors. */
export function sphereRings(shape: Feature): SphereRings {
    const polygons = polygonsOf(shape);
    const rings = polygons.flat().filter((ring) => ring.length > 1);
    const count = rings.reduce((n, ring) => n + ring.length - 1, 0);
    const xyz = new Float64Array(3 * count);
    const starts = new Uint32Array(rings.length + 1);
    let i = 0;
    rings.forEach((ring, r) => {
        starts[r] = i;
        for (let p = 0; p < ring.length - 1; p++) {
            const lon = ring[p]![0]! * RAD;
            const lat = ring[p]![1]! * RAD;
            const cosLat = Math.cos(lat);
            xyz[3 * i] = Math.cos(lon) * cosLat;
            xyz[3 * i + 1] = Math.sin(lon) * cosLat;
            xyz[3 * i + 2] = Math.sin(lat);
            i++;
        }
    });
    starts[rings.length] = i;
    return { xyz, starts };
}

/** One polygon of a shape: its rings as unit vectors, the cap round it (unit centre, angle) and itself. */
export interface PolygonPart {
    rings: SphereRings;
    centre: readonly [number, number, number];
    reach: number;
    polygon: Feature;
}

/** A shape cut into its polygons, each wound to hold less than half the sphere, with a cap round its centre that holds it. */
export function polygonParts(shape: Feature): PolygonPart[] {
    const polygons = polygonsOf(shape);
    return polygons.map((given) => {
        // A ring wound the wrong way round means everything outside it: thinned out, a small island's
        // ring may turn round, and would then fill the whole globe. Such a polygon is wound back.
        const wound: Feature = { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: given } };
        const coordinates = geoArea(wound) > 2 * Math.PI ? given.map((ring) => [...ring].reverse()) : given;
        const polygon: Feature = { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates } };
        const rings = sphereRings(polygon);
        const { xyz } = rings;
        let [cx, cy, cz] = [0, 0, 0];
        for (let i = 0; i < xyz.length; i += 3) {
            cx += xyz[i]!;
            cy += xyz[i + 1]!;
            cz += xyz[i + 2]!;
        }
        const norm = Math.hypot(cx, cy, cz) || 1;
        const centre = [cx / norm, cy / norm, cz / norm] as const;
        let nearest = 1;
        for (let i = 0; i < xyz.length; i += 3)
            nearest = Math.min(nearest, xyz[i]! * centre[0] + xyz[i + 1]! * centre[1] + xyz[i + 2]! * centre[2]);
        return { rings, centre, reach: Math.acos(Math.max(-1, Math.min(1, nearest))), polygon };
    });
}

/** The unit vector of a point given as [longitude, latitude] in degrees. */
export function unitVector(lonLat: readonly [number, number]): [number, number, number] {
    const lon = lonLat[0] * RAD;
    const lat = lonLat[1] * RAD;
    return [Math.cos(lon) * Math.cos(lat), Math.sin(lon) * Math.cos(lat), Math.sin(lat)];
}

/** Where the globe lies: the point at its middle ([longitude, latitude], degrees), its radius and centre. */
export interface GlobePlace {
    centre: readonly [number, number];
    radius: number;
    cx: number;
    cy: number;
}

/**
 * Adds the rings to the canvas's path as the orthographic globe shows them. Only for shapes wholly on
 * the near side: points behind the horizon are not clipped.
 */
export function traceFacing(ctx: PathSink, rings: SphereRings, globe: GlobePlace): void {
    const dl = -globe.centre[0] * RAD;
    const dp = -globe.centre[1] * RAD;
    const cosL = Math.cos(dl);
    const sinL = Math.sin(dl);
    const cosP = Math.cos(dp);
    const sinP = Math.sin(dp);
    const { xyz, starts } = rings;
    const { radius, cx, cy } = globe;
    for (let r = 0; r + 1 < starts.length; r++) {
        const end = starts[r + 1]!;
        for (let i = starts[r]!; i < end; i++) {
            const x = xyz[3 * i]!;
            const y = xyz[3 * i + 1]!;
            const z = xyz[3 * i + 2]!;
            // Turned by the longitude about the pole, then by the latitude: east and north on the screen.
            const xl = x * cosL - y * sinL;
            const east = y * cosL + x * sinL;
            const north = z * cosP + xl * sinP;
            const px = cx + radius * east;
            const py = cy - radius * north;
            if (i === starts[r]) ctx.moveTo(px, py);
            else ctx.lineTo(px, py);
        }
        ctx.closePath();
    }
}

type PathSink = Pick<CanvasPath, "moveTo" | "lineTo" | "closePath">;

/**
 * A path target that closes each ring with a line back to its first point instead of `closePath`:
 * on a canvas path that already holds many rings, each `closePath` costs time in proportion to the
 * whole path (the world's rings then cost more than the rest of a frame), while a line costs no more
 * than any other. A fill closes its rings either way; a stroke differs only in the join at the first point.
 */
export function closingByLine(target: Pick<CanvasPath, "moveTo" | "lineTo">): PathSink & { arc(): void } {
    let x0 = 0;
    let y0 = 0;
    return {
        moveTo(x: number, y: number) {
            x0 = x;
            y0 = y;
            target.moveTo(x, y);
        },
        lineTo(x: number, y: number) {
            target.lineTo(x, y);
        },
        closePath() {
            target.lineTo(x0, y0);
        },
        // d3 draws points as arcs; outlines hold none.
        arc() {},
    };
}

/**
 * The largest angle from the globe's middle at which anything of it shows in a w × h frame: the
 * whole near side (π/2) unless the globe is far larger than the frame.
 */
export function globeSightAngle(globe: GlobePlace, w: number, h: number): number {
    const far = Math.max(
        Math.hypot(globe.cx, globe.cy),
        Math.hypot(w - globe.cx, globe.cy),
        Math.hypot(globe.cx, h - globe.cy),
        Math.hypot(w - globe.cx, h - globe.cy),
    );
    // Near the rim a degree of the sphere covers few pixels; only a globe well beyond the frame is cut.
    return far < 0.98 * globe.radius ? Math.asin(far / globe.radius) : Math.PI / 2;
}
