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

/** Points no further in front than this (of the radius) count as behind: a line along the horizon is not drawn. */
const HORIZON = 1e-9;

/** The sines and cosines of turning a globe's middle to the front. */
interface Turning {
    cosL: number;
    sinL: number;
    cosP: number;
    sinP: number;
}

function turning(centre: readonly [number, number]): Turning {
    const dl = -centre[0] * RAD;
    const dp = -centre[1] * RAD;
    return { cosL: Math.cos(dl), sinL: Math.sin(dl), cosP: Math.cos(dp), sinP: Math.sin(dp) };
}

/** A ring's points turned: east and north on the globe's disc, and depth towards the viewer (behind the horizon below 0). */
interface TurnedRing {
    east: Float64Array;
    north: Float64Array;
    depth: Float64Array;
    count: number;
    /** How many points lie behind the horizon. */
    behind: number;
}

function turnRing(rings: SphereRings, r: number, t: Turning): TurnedRing {
    const { xyz, starts } = rings;
    const first = starts[r]!;
    const count = starts[r + 1]! - first;
    const east = new Float64Array(count);
    const north = new Float64Array(count);
    const depth = new Float64Array(count);
    let behind = 0;
    for (let i = 0; i < count; i++) {
        const x = xyz[3 * (first + i)]!;
        const y = xyz[3 * (first + i) + 1]!;
        const z = xyz[3 * (first + i) + 2]!;
        // Turned by the longitude about the pole, then by the latitude.
        const xl = x * t.cosL - y * t.sinL;
        east[i] = y * t.cosL + x * t.sinL;
        north[i] = z * t.cosP + xl * t.sinP;
        depth[i] = xl * t.cosP - z * t.sinP;
        if (depth[i]! <= HORIZON) behind++;
    }
    return { east, north, depth, count, behind };
}

/**
 * Where the edge from point a (in front) to point b (behind), or back, crosses the horizon, on the
 * frame, with its angle on the rim: the great circle through them meets it where the straight line
 * between them does.
 */
function rimCrossing(ring: TurnedRing, a: number, b: number, globe: GlobePlace): [number, number, number] {
    const { east, north, depth } = ring;
    const s = depth[a]! / (depth[a]! - depth[b]!);
    const e = east[a]! + s * (east[b]! - east[a]!);
    const n = north[a]! + s * (north[b]! - north[a]!);
    const norm = Math.hypot(e, n) || 1;
    return [globe.cx + (globe.radius * e) / norm, globe.cy - (globe.radius * n) / norm, Math.atan2(n, e)];
}

/**
 * Adds lines (each ring of `lines` taken as an open line) to the canvas's path as the orthographic
 * globe shows them: the parts behind the horizon are left out.
 */
export function traceLinesOnGlobe(
    ctx: Pick<CanvasPath, "moveTo" | "lineTo">,
    lines: SphereRings,
    globe: GlobePlace,
): void {
    const { radius, cx, cy } = globe;
    const turn = turning(globe.centre);
    for (let r = 0; r + 1 < lines.starts.length; r++) {
        const line = turnRing(lines, r, turn);
        const { east, north, depth, count } = line;
        if (line.behind === count) continue;
        for (let i = 0; i < count; i++) {
            const front = depth[i]! > HORIZON;
            const before = i > 0 && depth[i - 1]! > HORIZON;
            if (front) {
                if (i === 0) ctx.moveTo(cx + radius * east[0]!, cy - radius * north[0]!);
                else if (!before) {
                    const [x, y] = rimCrossing(line, i, i - 1, globe);
                    ctx.moveTo(x, y);
                }
                if (i > 0) ctx.lineTo(cx + radius * east[i]!, cy - radius * north[i]!);
            } else if (before) {
                const [x, y] = rimCrossing(line, i - 1, i, globe);
                ctx.lineTo(x, y);
            }
        }
    }
}

/** Meridians every 10° (to 80° of latitude, those every 90° to the poles) and parallels every 10° to 80°, with points `step` degrees apart. */
export function graticuleLines(step: number): SphereRings {
    const lines: Position[][] = [];
    const along = (from: number, to: number, at: (v: number) => Position) => {
        const line: Position[] = [];
        const n = Math.ceil((to - from) / step);
        for (let i = 0; i <= n; i++) line.push(at(from + ((to - from) * i) / n));
        // Rings are kept without a closing point: a last point equal to the first is added back.
        line.push(line[0]!);
        lines.push(line);
    };
    for (let lon = -180; lon < 180; lon += 10) {
        const pole = lon % 90 === 0 ? 90 : 80;
        along(-pole, pole, (lat) => [lon, lat]);
    }
    for (let lat = -80; lat <= 80; lat += 10) along(-180, 180, (lon) => [lon, lat]);
    return sphereRings({ type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: lines } });
}

/**
 * Adds the rings to the canvas's path as the orthographic globe shows them, cut at the horizon: the
 * near side of each ring is kept, and where a ring goes behind the globe its outline follows the rim
 * instead, from where it goes over to where the polygon comes back, on the side the polygon lies
 * (polygons are wound as the world data winds them, holding less than half the sphere). Each ring
 * is closed with a line back to its first point: on a canvas path that already holds many rings, each
 * `closePath` costs time in proportion to the whole path, while a line costs no more than any other.
 * A point closer than `gap` frame pixels (across plus down) to the last one drawn is left out; where
 * a ring crosses the horizon is always drawn.
 */
export function traceOnGlobe(
    ctx: Pick<CanvasPath, "moveTo" | "lineTo">,
    rings: SphereRings,
    globe: GlobePlace,
    gap = 0,
): void {
    const { radius, cx, cy } = globe;
    const turn = turning(globe.centre);
    const stretches: Stretch[] = [];
    for (let r = 0; r + 1 < rings.starts.length; r++) {
        const ring = turnRing(rings, r, turn);
        const { east, north, depth, behind, count } = ring;
        if (count < 2 || behind === count) continue;
        if (behind === 0) {
            const x0 = cx + radius * east[0]!;
            const y0 = cy - radius * north[0]!;
            ctx.moveTo(x0, y0);
            let [lx, ly] = [x0, y0];
            for (let i = 1; i < count; i++) {
                const px = cx + radius * east[i]!;
                const py = cy - radius * north[i]!;
                if (Math.abs(px - lx) + Math.abs(py - ly) < gap) continue;
                ctx.lineTo(px, py);
                [lx, ly] = [px, py];
            }
            ctx.lineTo(x0, y0);
            continue;
        }
        const crossing = (a: number, b: number) => rimCrossing(ring, a, b, globe);
        // Start at a point in front whose predecessor is behind: every stretch then lies whole in the walk.
        let start = 0;
        while (!(depth[start]! > HORIZON && depth[(start + count - 1) % count]! <= HORIZON)) start++;
        let open: Stretch | undefined;
        for (let j = 0; j < count; j++) {
            const i = (start + j) % count;
            const before = (i + count - 1) % count;
            if (depth[i]! > HORIZON) {
                if (!open) {
                    const [x, y, angle] = crossing(i, before);
                    open = { points: [x, y], entry: angle, exit: angle };
                }
                const px = cx + radius * east[i]!;
                const py = cy - radius * north[i]!;
                const { points } = open;
                const far = Math.abs(px - points[points.length - 2]!) + Math.abs(py - points[points.length - 1]!);
                if (far >= gap) points.push(px, py);
                const next = (i + 1) % count;
                if (depth[next]! <= HORIZON) {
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
