// The camera of the flat maps. The world is projected once with Mercator at scale 1 (x from −π to
// π, north up), turned so that the places sit round the central meridian; a view is the centre and
// width of what the frame shows, in those projected units. The camera flies from a wide view to the
// places along van Wijk and Nuij's smooth zoom path, then pushes in slowly until the clip ends.
import { geoBounds, geoMercator, geoPath, type GeoProjection } from "d3-geo";
import { interpolateZoom } from "d3-interpolate";
import type { Feature, FeatureCollection, Geometry, Polygon } from "geojson";
import { easeInOutCubic, easeInOutSine, progress } from "../math/easing";
import { carriedPolygon } from "./carry";
import type { MapKind } from "./mapKinds";
import type { MapTiming } from "./mapTiming";
import type { ResolvedPlace } from "./places";

/** Centre (x, y) and width of the part of the projected world the frame shows. */
export interface View {
    x: number;
    y: number;
    width: number;
}

/** Where the places are framed inside the frame, in frame pixels. */
export interface MapWindow {
    cx: number;
    cy: number;
    w: number;
    h: number;
}

export function mapWindow(w: number, h: number): MapWindow {
    if (h > w) return { cx: w / 2, cy: 0.46 * h, w: 0.78 * w, h: 0.36 * h };
    return { cx: w / 2, cy: 0.55 * h, w: 0.7 * w, h: 0.5 * h };
}

const TAU = 2 * Math.PI;
/** The narrowest view, so that a single town is not shown at street level. */
const MIN_WIDTH = 0.06;
const MARGIN = 1.12;
const TRUESIZE_MARGIN = 1.25;

/** What a place covers: a country's largest polygon, 81 points round a region's box, a town's point. */
export function placeGeometry(place: ResolvedPlace): Geometry {
    if (place.kind === "country") return place.main.geometry;
    if (place.kind === "city") return { type: "Point", coordinates: [place.lon, place.lat] };
    const [w, s, e, n] = place.bbox;
    const east = e < w ? e + 360 : e;
    const points: [number, number][] = [];
    const side = (x0: number, y0: number, x1: number, y1: number) => {
        for (let i = 0; i < 20; i++) points.push([x0 + ((x1 - x0) * i) / 20, y0 + ((y1 - y0) * i) / 20]);
    };
    side(w, s, east, s);
    side(east, s, east, n);
    side(east, n, w, n);
    side(w, n, w, s);
    points.push([w, s]);
    return { type: "MultiPoint", coordinates: points };
}

const collection = (geometries: Geometry[]): FeatureCollection => ({
    type: "FeatureCollection",
    features: geometries.map((geometry) => ({ type: "Feature", properties: {}, geometry })),
});

/**
 * The longitude in the middle of the places' bounding box on the sphere, taken across the
 * antimeridian when the box wraps (a route from Tokyo to Los Angeles centres on the Pacific).
 */
export function centralMeridian(geometries: Geometry[]): number {
    const [[west], [east]] = geoBounds(collection(geometries));
    const span = east >= west ? east - west : east + 360 - west;
    const middle = west + span / 2;
    return ((((middle + 180) % 360) + 360) % 360) - 180;
}

/** Mercator at scale 1 round the origin, with the given central meridian. */
export function baseProjection(meridian: number): GeoProjection {
    return geoMercator().scale(1).translate([0, 0]).rotate([-meridian, 0]);
}

/** The view that frames the bounds in the map window, matching its aspect, with a margin. */
export function framingView(bounds: [[number, number], [number, number]], w: number, h: number, margin: number): View {
    const win = mapWindow(w, h);
    const [[x0, y0], [x1, y1]] = bounds;
    const across = Math.max(x1 - x0, MIN_WIDTH, ((y1 - y0) * win.w) / win.h);
    return { x: (x0 + x1) / 2, y: (y0 + y1) / 2, width: Math.min(TAU, ((across * margin) / win.w) * w) };
}

export function startView(target: View): View {
    return { x: target.x, y: 0.6 * target.y, width: Math.min(TAU, 6 * target.width) };
}

/** Projected coordinates → frame pixels for a view. */
export interface Placement {
    k: number;
    dx: number;
    dy: number;
}

export function placement(view: View, w: number, h: number): Placement {
    const win = mapWindow(w, h);
    const k = w / view.width;
    return { k, dx: win.cx - view.x * k, dy: win.cy - view.y * k };
}

export interface Camera {
    projection: GeoProjection;
    meridian: number;
    target: View;
    start: View;
    /** The view at a time of the clip. */
    at: (tMs: number) => View;
}

const FLY = 0.6;
const PUSH_FROM = 0.45;

/** The camera of a flat map of the given places (the first two countries for "truesize"). */
export function mapCamera(kind: MapKind, places: ResolvedPlace[], timing: MapTiming, w: number, h: number): Camera {
    const geometries = places.map(placeGeometry);
    const meridian = centralMeridian(geometries);
    const projection = baseProjection(meridian);
    const path = geoPath(projection);
    const target = framingView(path.bounds(collection(geometries)), w, h, MARGIN);
    const start = startView(target);
    const { introMs: i, clipMs } = timing;
    // d3's zoom interpolator follows van Wijk and Nuij's path with its default curvature ρ = √2.
    const fly = interpolateZoom([start.x, start.y, start.width], [target.x, target.y, target.width]);

    let carry: ((t: number) => View) | undefined;
    const [first, second] = places;
    if (kind === "truesize" && first?.kind === "country" && second?.kind === "country") {
        const moved: Feature<Polygon> = carriedPolygon(first.main, [first.lon, first.lat], [second.lon, second.lat], 1);
        const after = framingView(
            path.bounds(collection([second.main.geometry, moved.geometry])),
            w,
            h,
            TRUESIZE_MARGIN,
        );
        const move = interpolateZoom([target.x, target.y, target.width], [after.x, after.y, after.width]);
        const from = 0.7 * i;
        const dur = carryMs(i);
        carry = (t) => {
            const [x, y, width] = move(easeInOutCubic(progress(t, from, dur)));
            return { x, y, width };
        };
    }

    const pushFrom = PUSH_FROM * i;
    const push = Math.min(0.06, 0.012 * ((clipMs - pushFrom) / 1000));
    const at = (tMs: number): View => {
        const t = Math.max(0, tMs);
        let view: View;
        if (carry && t >= 0.7 * i) view = carry(t);
        else {
            const [x, y, width] = fly(easeInOutCubic(progress(t, 0, FLY * i)));
            view = { x, y, width };
        }
        const shrink = 1 - push * easeInOutSine(progress(t, pushFrom, clipMs - pushFrom));
        return { x: view.x, y: view.y, width: view.width * shrink };
    };
    return { projection, meridian, target, start, at };
}

/** How long the first country of a "truesize" map travels to the second. */
export function carryMs(introMs: number): number {
    return Math.max(1100, 0.5 * introMs);
}
