// Country outlines on a turned globe. The projection library turns every point through spherical
// trigonometry and a horizon clip, which for the world's outlines costs more than the rest of a frame;
// here a country's points, kept once as unit vectors, are turned and projected with a few products
// each, and cut at the horizon with the depth that turning gives. The result is the orthographic
// projection the library draws (rotation by the centre's longitude, then latitude), clipped at 90°.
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

/** The rim is followed in steps of at most this angle between the points where an outline crosses it. */
const RIM_STEP = 3 * RAD;

/** A run of an outline on the near side, from where it comes over the horizon to where it goes back. */
interface Stretch {
    /** Frame points: x, y, x, y… from the entry on the rim to the exit on the rim. */
    points: number[];
    /** Angles on the rim (east 0, north π/2) of the entry and the exit. */
    entry: number;
    exit: number;
}

/**
 * Adds the rings to the canvas's path as the orthographic globe shows them, cut at the horizon: the
 * near side of each ring is kept, and where a ring goes behind the globe its outline follows the rim
 * instead, from where it goes over to where the polygon comes back, on the side the polygon lies
 * (polygons are wound as the world data winds them, holding less than half the sphere). Each ring
 * is closed with a line back to its first point: on a canvas path that already holds many rings, each
 * `closePath` costs time in proportion to the whole path, while a line costs no more than any other.
 */
export function traceOnGlobe(ctx: Pick<CanvasPath, "moveTo" | "lineTo">, rings: SphereRings, globe: GlobePlace): void {
    const dl = -globe.centre[0] * RAD;
    const dp = -globe.centre[1] * RAD;
    const cosL = Math.cos(dl);
    const sinL = Math.sin(dl);
    const cosP = Math.cos(dp);
    const sinP = Math.sin(dp);
    const { xyz, starts } = rings;
    const { radius, cx, cy } = globe;
    const stretches: Stretch[] = [];
    for (let r = 0; r + 1 < starts.length; r++) {
        const first = starts[r]!;
        const count = starts[r + 1]! - first;
        if (count < 2) continue;
        // Each point turned: east, north and its depth towards the viewer (behind the horizon below 0).
        const east = new Float64Array(count);
        const north = new Float64Array(count);
        const depth = new Float64Array(count);
        let behind = 0;
        for (let i = 0; i < count; i++) {
            const x = xyz[3 * (first + i)]!;
            const y = xyz[3 * (first + i) + 1]!;
            const z = xyz[3 * (first + i) + 2]!;
            const xl = x * cosL - y * sinL;
            east[i] = y * cosL + x * sinL;
            north[i] = z * cosP + xl * sinP;
            depth[i] = xl * cosP - z * sinP;
            if (depth[i]! < 0) behind++;
        }
        if (behind === count) continue;
        if (behind === 0) {
            for (let i = 0; i < count; i++) {
                const px = cx + radius * east[i]!;
                const py = cy - radius * north[i]!;
                if (i === 0) ctx.moveTo(px, py);
                else ctx.lineTo(px, py);
            }
            ctx.lineTo(cx + radius * east[0]!, cy - radius * north[0]!);
            continue;
        }
        // Where the edge from point a (in front) to point b (behind), or back, crosses the horizon:
        // the great circle through them meets it where the straight line between them does.
        const crossing = (a: number, b: number): [number, number, number] => {
            const s = depth[a]! / (depth[a]! - depth[b]!);
            const e = east[a]! + s * (east[b]! - east[a]!);
            const n = north[a]! + s * (north[b]! - north[a]!);
            const norm = Math.hypot(e, n) || 1;
            return [cx + (radius * e) / norm, cy - (radius * n) / norm, Math.atan2(n, e)];
        };
        // Start at a point in front whose predecessor is behind: every stretch then lies whole in the walk.
        let start = 0;
        while (!(depth[start]! >= 0 && depth[(start + count - 1) % count]! < 0)) start++;
        let open: Stretch | undefined;
        for (let j = 0; j < count; j++) {
            const i = (start + j) % count;
            const before = (i + count - 1) % count;
            if (depth[i]! >= 0) {
                if (!open) {
                    const [x, y, angle] = crossing(i, before);
                    open = { points: [x, y], entry: angle, exit: angle };
                }
                open.points.push(cx + radius * east[i]!, cy - radius * north[i]!);
                const next = (i + 1) % count;
                if (depth[next]! < 0) {
                    const [x, y, angle] = crossing(i, next);
                    open.points.push(x, y);
                    open.exit = angle;
                    stretches.push(open);
                    open = undefined;
                }
            }
        }
    }
    joinAlongRim(ctx, stretches, globe);
}

/**
 * Joins the stretches into closed outlines: from each exit the rim is followed clockwise on the frame
 * (the side the polygon's inside lies on) to the next entry of any stretch.
 */
function joinAlongRim(ctx: Pick<CanvasPath, "moveTo" | "lineTo">, stretches: Stretch[], globe: GlobePlace): void {
    const { radius, cx, cy } = globe;
    const used = new Uint8Array(stretches.length);
    // Clockwise on the frame is a falling angle: the way from an exit to an entry, within a turn.
    const fall = (from: number, to: number) => {
        const d = (from - to) % (2 * Math.PI);
        return d < 0 ? d + 2 * Math.PI : d;
    };
    for (let s0 = 0; s0 < stretches.length; s0++) {
        if (used[s0]) continue;
        let s = s0;
        const first = stretches[s0]!;
        ctx.moveTo(first.points[0]!, first.points[1]!);
        for (let guard = 0; guard <= stretches.length; guard++) {
            used[s] = 1;
            const { points, exit } = stretches[s]!;
            for (let p = 2; p < points.length; p += 2) ctx.lineTo(points[p]!, points[p + 1]!);
            let next = s0;
            let best = Infinity;
            stretches.forEach((other, o) => {
                if (used[o] && o !== s0) return;
                const d = fall(exit, other.entry);
                if (d < best) {
                    best = d;
                    next = o;
                }
            });
            const steps = Math.ceil(best / RIM_STEP);
            for (let k = 1; k < steps; k++) {
                const angle = exit - (best * k) / steps;
                ctx.lineTo(cx + radius * Math.cos(angle), cy - radius * Math.sin(angle));
            }
            const target = stretches[next]!;
            ctx.lineTo(target.points[0]!, target.points[1]!);
            if (next === s0) break;
            s = next;
        }
    }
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
