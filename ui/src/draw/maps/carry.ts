// Carrying a shape across the globe: every point turns about the same axis, so the shape keeps its
// true size and outline wherever it goes (on a Mercator map it grows towards the poles).
import type { Feature, Polygon, Position } from "geojson";

type Vec = [number, number, number];
const RAD = Math.PI / 180;

function toVec([lon, lat]: readonly number[]): Vec {
    const l = (lon ?? 0) * RAD;
    const p = (lat ?? 0) * RAD;
    return [Math.cos(p) * Math.cos(l), Math.cos(p) * Math.sin(l), Math.sin(p)];
}

function toLonLat([x, y, z]: Vec): Position {
    return [Math.atan2(y, x) / RAD, Math.asin(Math.max(-1, Math.min(1, z))) / RAD];
}

const dot = (a: Vec, b: Vec) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a: Vec, b: Vec): Vec => [
    a[1] * b[2] - a[2] * b[1],
    a[2] * b[0] - a[0] * b[2],
    a[0] * b[1] - a[1] * b[0],
];

/**
 * The turn of the globe that brings `from` a fraction of the way to `to` along their great circle,
 * as a function of longitude and latitude in degrees.
 */
export function carryRotation(
    from: readonly [number, number],
    to: readonly [number, number],
    fraction: number,
): (point: Position) => Position {
    const a = toVec(from);
    const b = toVec(to);
    const axis = cross(a, b);
    const length = Math.hypot(...axis);
    if (length < 1e-12) return (point) => point;
    const k: Vec = [axis[0] / length, axis[1] / length, axis[2] / length];
    const angle = Math.atan2(length, dot(a, b)) * fraction;
    const cos = Math.cos(angle);
    const sin = Math.sin(angle);
    // Rodrigues' rotation of v about k.
    return (point) => {
        const v = toVec(point);
        const kv = cross(k, v);
        const kd = dot(k, v) * (1 - cos);
        return toLonLat([
            v[0] * cos + kv[0] * sin + k[0] * kd,
            v[1] * cos + kv[1] * sin + k[1] * kd,
            v[2] * cos + kv[2] * sin + k[2] * kd,
        ]);
    };
}

/** The polygon carried a fraction of the way from one point to another. */
export function carriedPolygon(
    shape: Feature<Polygon>,
    from: readonly [number, number],
    to: readonly [number, number],
    fraction: number,
): Feature<Polygon> {
    const turn = carryRotation(from, to, fraction);
    return {
        type: "Feature",
        properties: {},
        geometry: { type: "Polygon", coordinates: shape.geometry.coordinates.map((ring) => ring.map(turn)) },
    };
}
