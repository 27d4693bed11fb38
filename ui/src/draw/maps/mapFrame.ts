// One frame of an animated map. A scene is built once per clip (projected outlines at scale 1, the
// camera, the times of every place); a frame then places the cached outlines with a transform and
// paints the marks of its time. Frames read decoded relief pictures only, never loading any.
import {
    geoDistance,
    geoGraticule10,
    geoInterpolate,
    geoOrthographic,
    geoPath,
    type GeoPath,
    type GeoProjection,
} from "d3-geo";
import type { Feature, Geometry } from "geojson";
import type { Palette } from "../backdrops";
import { grainOverlay, stillLayer, stillVignette } from "../backdrops";
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";
import type { FrameBox } from "../frameBox";
import { easeInOutCubic, easeOutBack, easeOutCubic, progress } from "../math/easing";
import { formatNumber, decimalsOf, rangeShare } from "../math/numbers";
import { mix, withAlpha } from "../math/colour";
import { mulberry32 } from "../math/random";
import { paintSoftShadow } from "../softShadow";
import { type Camera, type View, carryMs, mapCamera, mapWindow, placement } from "./camera";
import { carriedPolygon, carryRotation } from "./carry";
import type { MapKind, ResolvedMap } from "./mapKinds";
import { drawHead, drawLabel, drawMapTitle, drawPin, drawVehicle } from "./mapMarks";
import { type MapTheme, mapTheme } from "./mapThemes";
import { type MapTiming, branchMs, branchStart, legTime, mapTiming, placeTimes, settledTime } from "./mapTiming";
import type { Country, ResolvedPlace } from "./places";
import {
    OVERVIEW,
    RELIEF,
    RELIEF_TOP,
    needsTiles,
    projectReliefOnGlobe,
    reliefLeft,
    tilesInBox,
    type ReliefPixels,
} from "./relief";
import { type BaseSpan, baseSpans, spanAt, spanCovers } from "./baseSpans";
import { type Rect, coversCanvas } from "./cover";
import {
    type PolygonPart,
    type SphereRings,
    globeSightAngle,
    graticuleLines,
    polygonParts,
    traceLinesOnGlobe,
    traceOnGlobe,
    unitVector,
} from "./globeOutlines";
import type { World } from "./world";

const TAU = 2 * Math.PI;

const GLOBE_KINDS: ReadonlySet<MapKind> = new Set(["globe", "dive"]);
const PIN_KINDS: ReadonlySet<MapKind> = new Set(["route", "pins", "flows", "distance"]);

/** Decoded relief pictures by name ("overview", "r{row}c{col}"); a frame only looks. */
export type ReliefPictures = (name: string) => CanvasImageSource | undefined;

export interface MapSceneInput {
    map: ResolvedMap;
    world: World;
    palette: Palette;
    box: FrameBox;
    w: number;
    h: number;
    shotMs: number;
    title: string;
    relief?: ReliefPictures;
}

/** A part of the projected world: x0, y0, x1, y1. */
type Box = [number, number, number, number];

interface Outline {
    path: Path2D;
    length: number;
    /** Its projected box at scale 1: x0, y0, x1, y1. */
    box: Box;
    /** The box of each of its polygons, at scale 1. */
    parts: Box[];
}

/** A shape's outline projected at scale 1, with its length (for tracing) and box. */
function outlineOf(projection: GeoProjection, shape: Feature, length = true): Outline {
    const measure = geoPath(projection);
    const [[x0, y0], [x1, y1]] = measure.bounds(shape);
    const { geometry } = shape;
    const polygons =
        geometry.type === "Polygon"
            ? [geometry.coordinates]
            : geometry.type === "MultiPolygon"
              ? geometry.coordinates
              : [];
    const parts = polygons.map((coordinates): Box => {
        const [[a, b], [c, d]] = measure.bounds({ type: "Polygon", coordinates });
        return [a, b, c, d];
    });
    return {
        path: pathOf(projection, shape),
        length: length ? measure.measure(shape) : 0,
        box: [x0, y0, x1, y1],
        parts,
    };
}

/**
 * The box round the parts of a shape that lie within `margin` of a frame's ground, or nothing when
 * none does. A country's far-off islands and territories (France's in South America and the Indian
 * Ocean) would otherwise stretch the area its shadows are blurred over to the whole frame.
 */
export function visibleBox(parts: readonly Box[], ground: Box, margin: number): Box | undefined {
    let seen: Box | undefined;
    for (const [x0, y0, x1, y1] of parts) {
        if (x1 < ground[0] - margin || x0 > ground[2] + margin || y1 < ground[1] - margin || y0 > ground[3] + margin)
            continue;
        seen = seen
            ? [Math.min(seen[0], x0), Math.min(seen[1], y0), Math.max(seen[2], x1), Math.max(seen[3], y1)]
            : [x0, y0, x1, y1];
    }
    return seen;
}

interface ScenePlace {
    place: ResolvedPlace;
    name: string;
    value: number | undefined;
    highlight: number;
    label: number;
    /** Projected point at scale 1 (flat maps). */
    x: number;
    y: number;
    /** The outline of a country among the places, with its lowest projected point. */
    outline?: Outline;
    bottom: number;
}

export interface MapScene extends MapSceneInput {
    theme: MapTheme;
    timing: MapTiming;
    places: ScenePlace[];
    camera?: Camera;
    /** Every country's outline at scale 1 (flat maps), made when a frame first fills the land. */
    countries: () => Path2D;
    /** Each country's outline at a few levels of detail, with its projected box, for the borders. */
    borders: CountryBorders[];
    graticule: Path2D;
    seed: number;
    /** Each country's angular reach round its centre (globes). */
    reach: number[];
    /** Each country's shape with fewer points, per entry of GLOBE_STEPS, made when a frame first needs them (globes). */
    thinned: Feature[][];
    /** The same shapes as unit vectors, made when a frame first needs them (globes). */
    rings: PolygonPart[][][];
    /** The stretches of the clip that share one painted base (flat maps). */
    spans: BaseSpan[];
    /** Painted bases by stretch; the clip keeps the last few. */
    bases: Map<number, AnyCanvas>;
}

function pathOf(projection: GeoProjection, object: Geometry | Feature | { type: "Sphere" }): Path2D {
    const path = new Path2D();
    geoPath(projection, path as unknown as CanvasRenderingContext2D)(object as Feature);
    return path;
}

/** The largest angular distance from a country's centre to its outline, in radians. */
export function countryReach(country: Country): number {
    let reach = 0;
    const visit = (coordinates: unknown): void => {
        if (typeof (coordinates as number[])[0] === "number") {
            reach = Math.max(reach, geoDistance([country.lon, country.lat], coordinates as [number, number]));
            return;
        }
        for (const c of coordinates as unknown[]) visit(c);
    };
    visit(country.shape.geometry.coordinates);
    return reach;
}

/** A country is drawn on a globe when some of it may lie within the visible half (plus 1°). */
export function visibleOnGlobe(country: Country, reach: number, centre: [number, number]): boolean {
    return geoDistance([country.lon, country.lat], centre) - reach <= Math.PI / 2 + Math.PI / 180;
}

function hashSeed(text: string): number {
    let h = 2166136261;
    for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
    return h >>> 0;
}

export function mapScene(input: MapSceneInput): MapScene {
    const { map, world, palette, w, h, shotMs } = input;
    const theme = mapTheme(palette, map.spec.theme);
    const timing = mapTiming(shotMs);
    const kind = map.spec.kind;
    const n = map.places.length;
    const globe = GLOBE_KINDS.has(kind);
    const camera = globe ? undefined : mapCamera(kind, map.places, timing, w, h);
    const projection = camera?.projection;
    const places: ScenePlace[] = map.places.map((place, k) => {
        const times = placeTimes(kind, k, n, timing.introMs);
        const point = projection?.([place.lon, place.lat]) ?? [0, 0];
        let outline: Outline | undefined;
        let bottom = point[1];
        if (projection && place.kind === "country" && kind !== "bubbles") {
            const measure = geoPath(projection);
            outline = outlineOf(projection, place.shape);
            bottom = measure.bounds(place.main)[1][1];
        }
        return {
            place,
            name: map.names[k] ?? place.name,
            value: map.values[k] ?? map.spec.values?.[0],
            ...times,
            x: point[0],
            y: point[1],
            outline,
            bottom,
        };
    });
    const borders = projection ? world.countries.map((c) => countryBorders(projection, c)) : [];
    let countries: Path2D | undefined;
    return {
        ...input,
        theme,
        timing,
        places,
        camera,
        countries: () => (countries ??= landPath(borders)),
        borders,
        graticule: projection ? pathOf(projection, geoGraticule10()) : new Path2D(),
        seed: hashSeed(`${kind} ${map.names.join("|")}`),
        reach: globe ? world.countries.map(countryReach) : [],
        spans: camera ? baseSpans(camera.at, timing.clipMs, w, h) : [],
        bases: new Map(),
        thinned: [],
        rings: GLOBE_STEPS.map(() => []),
    };
}

/**
 * Projected points closer together than a step are left out of a coarser outline: stroking every
 * point of the world's borders costs far more than the pixels they cover.
 */
const DETAIL_STEPS = [0, 0.0004, 0.0016, 0.0064];

interface CountryBorders {
    /** x0, y0, x1, y1 at scale 1. */
    box: [number, number, number, number];
    /** The projected outline as d3 draws it, from which every level of detail is made. */
    calls: ShapeCalls;
    /** One outline per entry of DETAIL_STEPS, each made when a frame first strokes it. */
    outlines: (Path2D | undefined)[];
}

const MOVE = 0;
const LINE = 1;
const CLOSE = 2;

/**
 * A path-drawing context for d3 that keeps its calls (a code, then x and y) and the box of their
 * points: projecting a shape costs far more than drawing it, so it is projected once and its paths
 * at each level of detail are made from the calls. The box is the one d3 measures, as d3 measures
 * the same projected points.
 */
export class ShapeCalls {
    readonly calls: number[] = [];
    x0 = Infinity;
    y0 = Infinity;
    x1 = -Infinity;
    y1 = -Infinity;
    moveTo(x: number, y: number): void {
        this.calls.push(MOVE, x, y);
        this.extend(x, y);
    }
    lineTo(x: number, y: number): void {
        this.calls.push(LINE, x, y);
        this.extend(x, y);
    }
    closePath(): void {
        this.calls.push(CLOSE, 0, 0);
    }
    arc(): void {}
    private extend(x: number, y: number): void {
        if (x < this.x0) this.x0 = x;
        if (x > this.x1) this.x1 = x;
        if (y < this.y0) this.y0 = y;
        if (y > this.y1) this.y1 = y;
    }

    /** Draws the calls into a path, leaving out each point within `step` (x and y distances added) of the last one kept. */
    replay(path: Pick<Path2D, "moveTo" | "lineTo" | "closePath">, step = 0): void {
        const c = this.calls;
        let x = 0;
        let y = 0;
        for (let i = 0; i < c.length; i += 3) {
            const code = c[i];
            if (code === CLOSE) {
                path.closePath();
                continue;
            }
            const px = c[i + 1]!;
            const py = c[i + 2]!;
            if (code === LINE && Math.abs(px - x) + Math.abs(py - y) < step) continue;
            if (code === MOVE) path.moveTo(px, py);
            else path.lineTo(px, py);
            x = px;
            y = py;
        }
    }
}

function countryBorders(projection: GeoProjection, country: Country): CountryBorders {
    const calls = new ShapeCalls();
    geoPath(projection, calls as unknown as CanvasRenderingContext2D)(country.shape);
    return { box: [calls.x0, calls.y0, calls.x1, calls.y1], calls, outlines: DETAIL_STEPS.map(() => undefined) };
}

/** A country's outline at a level of detail. */
function borderOutline(border: CountryBorders, level: number): Path2D {
    let path = border.outlines[level];
    if (!path) {
        path = new Path2D();
        border.calls.replay(path, DETAIL_STEPS[level]);
        border.outlines[level] = path;
    }
    return path;
}

/** All the countries' outlines in one path, every point kept. */
function landPath(borders: readonly CountryBorders[]): Path2D {
    const path = new Path2D();
    for (const border of borders) border.calls.replay(path);
    return path;
}

/** Strokes the borders of the countries in sight, each at the coarsest detail finer than a pixel. */
function strokeBorders(ctx: Ctx2D, scene: MapScene, k: number, width: number, height: number): void {
    let level = 0;
    DETAIL_STEPS.forEach((step, i) => {
        if (step * k <= 1) level = i;
    });
    // The transform of the copy being drawn tells which part of the projected world is in sight.
    const m = ctx.getTransform();
    const left = -m.e / k;
    const top = -m.f / k;
    const right = left + width / k;
    const bottom = top + height / k;
    for (const border of scene.borders) {
        const [x0, y0, x1, y1] = border.box;
        if (x1 < left || x0 > right || y1 < top || y0 > bottom) continue;
        ctx.stroke(borderOutline(border, level));
    }
}

/**
 * The copies (shifted by multiples of 2π) of a band of the world 2π wide starting at `from` that a
 * view shows: the view spans its width round its centre.
 */
function wraps(view: View, from = -Math.PI): number[] {
    const out: number[] = [];
    for (const m of [-2, -1, 0, 1, 2]) {
        const left = from + m * TAU;
        if (left < view.x + view.width / 2 && left + TAU > view.x - view.width / 2) out.push(m);
    }
    return out;
}

export function drawMapFrame(ctx: Ctx2D, scene: MapScene, tMs: number): void {
    const kind = scene.map.spec.kind;
    if (GLOBE_KINDS.has(kind)) drawGlobeFrame(ctx, scene, tMs);
    else drawFlatFrame(ctx, scene, tMs);
    const { theme, w, h, box, title } = scene;
    if (theme.grain) grainOverlay(ctx, w, h, scene.seed, tMs);
    stillVignette(ctx, w, h, theme.vignette, 0.35);
    drawMapTitle(ctx, theme, title, box, tMs);
}

// ---- flat maps ----

/** The sea: a radial gradient from the map window's centre, ocean to deep. */
function paintSky(ctx: Ctx2D, theme: MapTheme, w: number, h: number): void {
    const win = mapWindow(w, h);
    const sky = ctx.createRadialGradient(win.cx, win.cy, 0, win.cx, win.cy, 0.6 * Math.hypot(w, h));
    sky.addColorStop(0, theme.ocean);
    sky.addColorStop(1, theme.deep);
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
}

/** How many painted bases a clip keeps: the stretch being drawn and the one before. */
const BASES_KEPT = 2;

/**
 * The sky, then the graticule, land, relief and borders of a frame, copied from the painted base of
 * its stretch; painted in place when the stretch's base does not hold the frame's ground. The sky is
 * left out when the relief hides every pixel of it.
 */
function drawGround(ctx: Ctx2D, scene: MapScene, t: number, k: number, dx: number, dy: number): void {
    const { w, h, theme } = scene;
    const sky = () =>
        ctx.drawImage(
            stillLayer(`map sky ${w} ${h} ${theme.ocean} ${theme.deep}`, w, h, (c) => paintSky(c, theme, w, h)),
            0,
            0,
        );
    const index = spanAt(scene.spans, Math.min(Math.max(0, t), scene.timing.clipMs));
    const span = scene.spans[index];
    if (!span || !spanCovers(span, k, [-dx / k, -dy / k, (w - dx) / k, (h - dy) / k])) {
        const relief = reliefOn(scene, k, dx, dy, w, h);
        if (!relief?.hidesAll) sky();
        paintBase(ctx, scene, k, dx, dy, w, h, relief);
        return;
    }
    const [x0, y0, x1, y1] = span.box;
    const size = [Math.ceil((x1 - x0) * span.k), Math.ceil((y1 - y0) * span.k)] as const;
    const f = k / span.k;
    const [ox, oy] = [dx + x0 * k, dy + y0 * k];
    // A base the relief covers whole is opaque: copied over every pixel of the frame, it hides the sky.
    const relief = reliefOn(scene, span.k, -x0 * span.k, -y0 * span.k, size[0], size[1]);
    if (!relief?.hidesAll || !coversCanvas([[ox, oy, size[0] * f, size[1] * f]], w, h)) sky();
    let base = scene.bases.get(index);
    if (base) scene.bases.delete(index);
    else {
        base = makeCanvas(size[0], size[1]);
        paintBase(context2d(base), scene, span.k, -x0 * span.k, -y0 * span.k, base.width, base.height, relief);
    }
    scene.bases.set(index, base);
    for (const old of scene.bases.keys()) {
        if (scene.bases.size <= BASES_KEPT) break;
        scene.bases.delete(old);
    }
    ctx.save();
    ctx.setTransform(f, 0, 0, f, ox, oy);
    ctx.drawImage(base, 0, 0);
    ctx.restore();
}

/** The part of the world a canvas of a size shows at a scale and offset, as a view round its middle. */
function canvasView(k: number, dx: number, dy: number, width: number, height: number): View {
    return { x: (width / 2 - dx) / k, y: (height / 2 - dy) / k, width: width / k };
}

/**
 * Paints the graticule, land, relief and borders at a scale and offset onto a canvas of a size; the
 * relief as laid out for that canvas (nothing without it). Land the relief hides is not painted.
 */
export function paintBase(
    ctx: Ctx2D,
    scene: MapScene,
    k: number,
    dx: number,
    dy: number,
    width: number,
    height: number,
    relief: ReliefOnCanvas | undefined,
) {
    const { theme, box } = scene;
    const u = box.u;
    const offsets = wraps(canvasView(k, dx, dy, width, height));
    const inWorld = (draw: () => void) => {
        for (const m of offsets) {
            ctx.save();
            ctx.setTransform(k, 0, 0, k, dx + m * TAU * k, dy);
            draw();
            ctx.restore();
        }
    };
    if (theme.graticule)
        inWorld(() => {
            ctx.strokeStyle = withAlpha(theme.palette.ink, 0.12);
            ctx.lineWidth = u / k;
            ctx.stroke(scene.graticule);
        });
    if (!relief?.hidesAll)
        inWorld(() => {
            ctx.fillStyle = theme.land;
            ctx.fill(scene.countries());
        });
    if (relief) drawRelief(ctx, relief);
    inWorld(() => {
        ctx.strokeStyle = theme.border;
        ctx.lineWidth = Math.max(1, theme.borderWidth * u) / k;
        ctx.lineJoin = "round";
        strokeBorders(ctx, scene, k, width, height);
    });
}

function earliestTime(scene: MapScene): { time: number; anyCountry: boolean } {
    let time = Infinity;
    let anyCountry = false;
    for (const p of scene.places) {
        const country = p.place.kind === "country";
        anyCountry ||= country;
        time = Math.min(time, country ? p.highlight : p.label);
    }
    return { time, anyCountry };
}

function drawFlatFrame(ctx: Ctx2D, scene: MapScene, t: number): void {
    const { w, h, theme, camera, box } = scene;
    const u = box.u;
    if (!camera) return;
    const view = camera.at(t);
    const { k, dx, dy } = placement(view, w, h);
    const kind = scene.map.spec.kind;

    drawGround(ctx, scene, t, k, dx, dy);

    // The spotlight: the rest of the world dims as the first place comes.
    const first = earliestTime(scene);
    const dim = theme.spot * (first.anyCountry ? 1 : 0.6) * easeOutCubic(progress(t, first.time - 200, 600));
    if (dim > 0) {
        ctx.fillStyle = withAlpha(theme.night, dim);
        ctx.fillRect(0, 0, w, h);
    }
    const dimmedLand = mix(theme.land, theme.night, dim);

    const toScreen = (x: number, y: number): [number, number] => [dx + x * k, dy + y * k];
    if (kind !== "bubbles" && kind !== "truesize") drawRisingCountries(ctx, scene, t, k, dx, dy, dimmedLand);
    if (kind === "truesize") drawTrueSize(ctx, scene, t, k, dx, dy, dimmedLand);

    if (kind === "route") drawRoute(ctx, scene, t, toScreen);
    if (kind === "flows" || kind === "arrows") drawBranches(ctx, scene, t, toScreen, kind === "arrows");
    if (kind === "bubbles") drawBubbles(ctx, scene, t, toScreen);
    if (kind === "distance") drawDistance(ctx, scene, t, toScreen);

    for (const p of scene.places) {
        let [sx] = toScreen(p.x, p.y);
        const sy = toScreen(p.x, p.y)[1];
        const pinned = p.place.kind === "city" || PIN_KINDS.has(kind);
        if (pinned && kind !== "bubbles") drawPin(ctx, theme, sx, sy, u, t, p.label);
        const text = labelText(scene, p);
        let top = sy - 20 * u;
        if (kind === "bubbles") top = sy - bubbleRadius(scene, p) * easeOutBack(progress(t, p.label, 650)) - 10 * u;
        else if (pinned) top = sy - 96 * u;
        else if (p.outline) top = dy + boundsTop(scene, p) * k - 24 * u;
        const carried = kind === "truesize" && p === scene.places[0] ? carriedLabel(scene, t, toScreen) : undefined;
        if (carried) [sx, top] = carried;
        drawLabel(ctx, theme, text, sx, top, { w, h, u }, t, (pinned ? p.label : p.highlight) + 150, pinned);
    }
}

/** Where the label of a carried country goes: above the copy's centre once it has set off. */
function carriedLabel(scene: MapScene, t: number, toScreen: ToScreen): [number, number] | undefined {
    const [first, second] = scene.places;
    const projection = scene.camera?.projection;
    const i = scene.timing.introMs;
    if (!first || !second || !projection || t < 0.7 * i) return undefined;
    const move = easeInOutCubic(progress(t, 0.7 * i, carryMs(i)));
    const centre = carryRotation(
        [first.place.lon, first.place.lat],
        [second.place.lon, second.place.lat],
        move,
    )([first.place.lon, first.place.lat]);
    const point = projection(centre as [number, number]);
    if (!point) return undefined;
    const [x, y] = toScreen(point[0], point[1]);
    return [x, y - 60 * scene.box.u];
}

function boundsTop(scene: MapScene, p: ScenePlace): number {
    if (!scene.camera || p.place.kind !== "country") return p.y;
    return geoPath(scene.camera.projection).bounds(p.place.main)[0][1];
}

/** A unit after a value: a word is spaced from the figure ("344 km"), a sign is not ("40%"). */
function unitSuffix(unit: string | undefined): string {
    if (!unit) return "";
    return /^\p{L}/u.test(unit) ? ` ${unit}` : unit;
}

function labelText(scene: MapScene, p: ScenePlace): string {
    const { spec } = scene.map;
    const withValue = spec.kind === "shade" || spec.kind === "bubbles";
    if (!withValue || p.value === undefined) return p.name;
    const value = formatNumber(p.value, decimalsOf(p.value), true, spec.prefix ?? "", unitSuffix(spec.unit));
    return `${p.name} · ${value}`;
}

/** Lighter by a share of the way to white. */
const lighten = (colour: string, share: number) => mix(colour, "#ffffff", share);
const darken = (colour: string, share: number) => mix(colour, "#000000", share);

function risenFill(scene: MapScene, p: ScenePlace, dimmedLand: string): string {
    const { theme, map } = scene;
    if (map.spec.kind !== "shade") return mix(dimmedLand, theme.lit, 0.92);
    return mix(dimmedLand, theme.lit, shadeShare(map.values, p.value));
}

/** How far a shaded country is lit: from 0.3 for the least value to 0.92 for the greatest, whatever their size. */
export function shadeShare(values: readonly number[], value: number | undefined): number {
    const lo = Math.min(...values);
    const hi = Math.max(...values);
    return 0.3 + 0.62 * (hi > lo ? rangeShare(value ?? lo, lo, hi) : 1);
}

/** A country lifting out of the map at its time: traced, extruded, lit and glowing. */
function drawRisen(
    ctx: Ctx2D,
    scene: MapScene,
    outline: Outline,
    time: number,
    t: number,
    k: number,
    dx: number,
    dy: number,
    fill: string,
    dimmedLand: string,
    liftBy = 12,
): void {
    const { theme, box, timing } = scene;
    const u = box.u;
    const trace = progress(t, time - 350, 500);
    if (trace <= 0) return;
    const lift = liftBy * u * easeOutBack(progress(t, time + 100, 550));
    // Everything drawn here lies within the box of the country's parts in sight, lifted and widened by
    // its shadows: the canvas blurs a shadow over the whole clip area, so the clip is kept to that box.
    const reach = 2 * Math.max(34, 26 * theme.glow) * u + Math.abs(lift) + 4 * u;
    const ground: Box = [-dx / k, -dy / k, (scene.w - dx) / k, (scene.h - dy) / k];
    const seen = visibleBox(outline.parts, ground, reach / k);
    if (!seen) return;
    const [x0, y0, x1, y1] = seen;
    ctx.save();
    const left = Math.floor(dx + x0 * k - reach);
    const top = Math.floor(dy + y0 * k - reach);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(left, top, Math.ceil(dx + x1 * k + reach) - left, Math.ceil(dy + y1 * k + reach) - top);
    ctx.clip();
    ctx.setTransform(k, 0, 0, k, dx, dy);
    if (lift > 0.5) {
        // The shadow under the lowest copy, and the glow round the top, are soft shadows of the outline.
        const shadow = (colour: string, blur: number, rise: number) =>
            paintSoftShadow(ctx, {
                path: outline.path,
                transform: [k, 0, 0, k, dx, dy - rise],
                box: [dx + x0 * k, dy + y0 * k - rise, dx + x1 * k, dy + y1 * k - rise],
                colour,
                blur,
                w: scene.w,
                h: scene.h,
            });
        shadow(withAlpha("#000000", 0.55), 34 * u, 0);
        ctx.fillStyle = darken(dimmedLand, 0.42);
        // The sides: a few copies stepping up to the top are enough at a lift of 12 u.
        const steps = Math.max(1, Math.min(6, Math.ceil(lift / 2)));
        for (let j = 0; j < steps; j++) {
            const step = (lift * j) / steps;
            ctx.setTransform(k, 0, 0, k, dx, dy - step);
            ctx.fill(outline.path);
        }
        // A copy being carried (no time of its own) does not glow.
        const glowFrom = time + 650;
        if (Number.isFinite(time) && t >= glowFrom) {
            const fade = 1 - progress(t, timing.clipMs - 500, 500);
            const pulse = 0.65 + 0.35 * Math.sin((TAU * (t - time)) / 1400);
            shadow(withAlpha(theme.palette.accent, fade), 26 * u * theme.glow * pulse, lift);
        }
        ctx.setTransform(k, 0, 0, k, dx, dy - lift);
        const g = ctx.createLinearGradient(0, (-lift - 200) / k, 0, 200 / k);
        g.addColorStop(0, lighten(fill, 0.16));
        g.addColorStop(1, fill);
        ctx.fillStyle = g;
        ctx.fill(outline.path);
        ctx.strokeStyle = theme.palette.ink;
        ctx.lineWidth = (2.5 * u) / k;
        ctx.stroke(outline.path);
    } else {
        ctx.strokeStyle = withAlpha(theme.palette.ink, 0.95);
        ctx.lineWidth = (3 * u) / k;
        ctx.setLineDash([outline.length * trace, outline.length]);
        ctx.stroke(outline.path);
    }
    ctx.restore();
}

function drawRisingCountries(
    ctx: Ctx2D,
    scene: MapScene,
    t: number,
    k: number,
    dx: number,
    dy: number,
    dimmedLand: string,
): void {
    const rising = scene.places.filter((p) => p.outline).sort((a, b) => a.bottom - b.bottom);
    for (const p of rising)
        drawRisen(ctx, scene, p.outline!, p.highlight, t, k, dx, dy, risenFill(scene, p, dimmedLand), dimmedLand);
}

function drawTrueSize(ctx: Ctx2D, scene: MapScene, t: number, k: number, dx: number, dy: number, dimmedLand: string) {
    const [first, second] = scene.places;
    const projection = scene.camera?.projection;
    if (!first?.outline || !second?.outline || !projection) return;
    if (first.place.kind !== "country" || second.place.kind !== "country") return;
    const i = scene.timing.introMs;
    const fill = mix(dimmedLand, scene.theme.lit, 0.92);
    drawRisen(
        ctx,
        scene,
        second.outline,
        0.55 * i,
        t,
        k,
        dx,
        dy,
        mix(dimmedLand, scene.theme.palette.ink, 0.3),
        dimmedLand,
    );
    const move = easeInOutCubic(progress(t, 0.7 * i, carryMs(i)));
    if (t < 0.7 * i) {
        drawRisen(ctx, scene, first.outline, 0.45 * i, t, k, dx, dy, fill, dimmedLand);
        return;
    }
    // The outline left behind, dashed; the copy travelling over the globe at its true size.
    ctx.save();
    ctx.setTransform(k, 0, 0, k, dx, dy);
    ctx.strokeStyle = withAlpha(scene.theme.palette.ink, 0.8);
    ctx.lineWidth = (2.5 * scene.box.u) / k;
    ctx.setLineDash([(10 * scene.box.u) / k, (8 * scene.box.u) / k]);
    ctx.stroke(first.outline.path);
    ctx.restore();
    const moved = carriedShape(first.place, [second.place.lon, second.place.lat], move);
    const lift = 6 + 12 * Math.sin(Math.PI * move);
    drawRisen(ctx, scene, outlineOf(projection, moved, false), -Infinity, t, k, dx, dy, fill, dimmedLand, lift);
}

function carriedShape(country: Country, to: [number, number], fraction: number): Feature {
    const from: [number, number] = [country.lon, country.lat];
    const { geometry } = country.shape;
    const polygons = geometry.type === "Polygon" ? [geometry.coordinates] : geometry.coordinates;
    const moved = polygons.map(
        (coordinates) =>
            carriedPolygon(
                { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates } },
                from,
                to,
                fraction,
            ).geometry.coordinates,
    );
    return { type: "Feature", properties: {}, geometry: { type: "MultiPolygon", coordinates: moved } };
}

type ToScreen = (x: number, y: number) => [number, number];

/** 65 points of a leg in frame pixels, bowed sideways by a share of its length. */
function legPoints(
    scene: MapScene,
    a: ScenePlace,
    b: ScenePlace,
    toScreen: ToScreen,
    greatCircle: boolean,
    bow: number,
): [number, number][] {
    const projection = scene.camera!.projection;
    const along = geoInterpolate([a.place.lon, a.place.lat], [b.place.lon, b.place.lat]);
    const raw: [number, number][] = [];
    for (let j = 0; j <= 64; j++) {
        const s = j / 64;
        if (greatCircle) {
            const p = projection(along(s)) ?? [a.x, a.y];
            raw.push(toScreen(p[0], p[1]));
        } else raw.push(toScreen(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s));
    }
    const [x0, y0] = raw[0]!;
    const [x1, y1] = raw[64]!;
    const length = Math.hypot(x1 - x0, y1 - y0) || 1;
    const nx = -(y1 - y0) / length;
    const ny = (x1 - x0) / length;
    return raw.map(([x, y], j) => {
        const off = Math.sin((Math.PI * j) / 64) * bow * length;
        return [x + nx * off, y + ny * off];
    });
}

/** The part of a polyline up to a share of its points, ending at an interpolated tip. */
function partOf(points: [number, number][], share: number): [number, number][] {
    const at = share * (points.length - 1);
    const whole = Math.floor(at);
    const out = points.slice(0, whole + 1);
    const next = points[whole + 1];
    const last = points[whole]!;
    if (next && at > whole)
        out.push([last[0] + (next[0] - last[0]) * (at - whole), last[1] + (next[1] - last[1]) * (at - whole)]);
    return out;
}

function strokeLine(ctx: Ctx2D, points: [number, number][]): void {
    ctx.beginPath();
    points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    ctx.stroke();
}

function tipAngle(points: [number, number][]): number {
    const a = points[Math.max(0, points.length - 2)]!;
    const b = points[points.length - 1]!;
    return Math.atan2(b[1] - a[1], b[0] - a[0]);
}

function drawGrowingLine(
    ctx: Ctx2D,
    scene: MapScene,
    points: [number, number][],
    share: number,
    t: number,
    dashed: boolean,
) {
    const { theme, box } = scene;
    const u = box.u;
    const part = partOf(points, share);
    if (part.length < 2) return;
    ctx.save();
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    ctx.strokeStyle = withAlpha(theme.palette.accent, 0.16);
    ctx.lineWidth = 24 * u;
    strokeLine(ctx, part);
    ctx.strokeStyle = withAlpha(theme.night, 0.6);
    ctx.lineWidth = 12 * u;
    strokeLine(ctx, part);
    ctx.strokeStyle = theme.palette.accent;
    ctx.lineWidth = 7 * u;
    if (dashed) {
        ctx.setLineDash([16 * u, 13 * u]);
        ctx.lineDashOffset = -settledTime(t, scene.timing.clipMs) * 0.03 * u;
    }
    strokeLine(ctx, part);
    ctx.restore();
}

function drawRoute(ctx: Ctx2D, scene: MapScene, t: number, toScreen: ToScreen): void {
    const { places, timing, theme, box } = scene;
    const vehicle = scene.map.spec.vehicle;
    const n = places.length;
    for (let k = 0; k + 1 < n; k++) {
        const from = legTime(k, n, timing.introMs);
        const to = legTime(k + 1, n, timing.introMs);
        const raw = progress(t, from, to - from);
        if (raw <= 0) continue;
        const share = easeInOutCubic(raw);
        const points = legPoints(scene, places[k]!, places[k + 1]!, toScreen, true, 0.18);
        drawGrowingLine(ctx, scene, points, share, t, vehicle === "ship");
        const part = partOf(points, share);
        const [x, y] = part[part.length - 1]!;
        const angle = tipAngle(part);
        if (!vehicle) {
            if (raw < 1) {
                ctx.fillStyle = theme.palette.accent;
                drawHead(ctx, x, y, angle, 20 * box.u, 22 * box.u);
            }
            continue;
        }
        const alpha = Math.min(progress(raw, 0, 0.08), 1 - progress(raw, 0.88, 0.12));
        const grow = vehicle === "plane" ? 1 + 0.25 * Math.sin(Math.PI * raw) : 1;
        drawVehicle(ctx, theme, vehicle, x, y, angle, box.u, grow, alpha);
    }
}

function drawBranches(ctx: Ctx2D, scene: MapScene, t: number, toScreen: ToScreen, arrows: boolean): void {
    const { places, timing, theme, box } = scene;
    const u = box.u;
    const origin = places[0];
    if (!origin) return;
    for (let k = 1; k < places.length; k++) {
        const raw = progress(t, branchStart(k, timing.introMs), branchMs(timing.introMs));
        if (raw <= 0) continue;
        const share = easeInOutCubic(raw);
        const points = legPoints(scene, origin, places[k]!, toScreen, false, arrows ? 0.2 : 0.22);
        if (!arrows) {
            drawGrowingLine(ctx, scene, points, share, t, false);
            if (raw < 1) {
                const part = partOf(points, share);
                const [x, y] = part[part.length - 1]!;
                ctx.fillStyle = theme.palette.accent;
                drawHead(ctx, x, y, tipAngle(part), 20 * u, 22 * u);
            }
            continue;
        }
        drawArrow(ctx, scene, points, share);
    }
}

/** A thick curved band widening to a head, from 30 u after the start to 40 u before the end. */
function drawArrow(ctx: Ctx2D, scene: MapScene, points: [number, number][], share: number): void {
    const { theme, box } = scene;
    const u = box.u;
    const lengths = [0];
    for (let j = 1; j < points.length; j++)
        lengths.push(
            lengths[j - 1]! + Math.hypot(points[j]![0] - points[j - 1]![0], points[j]![1] - points[j - 1]![1]),
        );
    const total = lengths[lengths.length - 1]!;
    const start = Math.min(30 * u, 0.2 * total);
    const end = start + (total - 40 * u - start) * share;
    if (end <= start) return;
    const head = Math.min(100 * u, 0.45 * (end - start));
    const at = (d: number): [number, number, number] => {
        let j = 1;
        while (j < lengths.length - 1 && lengths[j]! < d) j++;
        const a = points[j - 1]!;
        const b = points[j]!;
        const f = (d - lengths[j - 1]!) / Math.max(1e-9, lengths[j]! - lengths[j - 1]!);
        return [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, Math.atan2(b[1] - a[1], b[0] - a[0])];
    };
    const left: [number, number][] = [];
    const right: [number, number][] = [];
    const steps = 40;
    for (let s = 0; s <= steps; s++) {
        const d = start + ((end - head - start) * s) / steps;
        const [x, y, angle] = at(d);
        const half = (18 * u + (28 * u * s) / steps) / 2;
        left.push([x + Math.sin(angle) * half, y - Math.cos(angle) * half]);
        right.push([x - Math.sin(angle) * half, y + Math.cos(angle) * half]);
    }
    const [tx, ty] = at(end);
    const [bx, by, angle] = at(end - head);
    const headHalf = (74 * u * (head / (100 * u))) / 2;
    ctx.save();
    ctx.beginPath();
    left.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    ctx.lineTo(bx + Math.sin(angle) * headHalf, by - Math.cos(angle) * headHalf);
    ctx.lineTo(tx, ty);
    ctx.lineTo(bx - Math.sin(angle) * headHalf, by + Math.cos(angle) * headHalf);
    for (let j = right.length - 1; j >= 0; j--) ctx.lineTo(right[j]![0], right[j]![1]);
    ctx.closePath();
    const [sx, sy] = points[0]!;
    const g = ctx.createLinearGradient(sx, sy, tx, ty);
    g.addColorStop(0, withAlpha(theme.palette.ink, 0.4));
    g.addColorStop(0.5, withAlpha(theme.palette.ink, 0.92));
    g.addColorStop(1, theme.palette.ink);
    ctx.shadowColor = withAlpha("#000000", 0.4);
    ctx.shadowBlur = 18 * u;
    ctx.shadowOffsetY = 6 * u;
    ctx.fillStyle = g;
    ctx.fill();
    ctx.shadowColor = "transparent";
    ctx.strokeStyle = theme.palette.accent;
    ctx.lineWidth = 4 * u;
    ctx.lineJoin = "round";
    ctx.stroke();
    ctx.restore();
}

function bubbleRadius(scene: MapScene, p: ScenePlace): number {
    const largest = Math.max(...scene.map.values);
    return Math.max(18 * scene.box.u, 150 * scene.box.u * Math.sqrt((p.value ?? 0) / largest));
}

function drawBubbles(ctx: Ctx2D, scene: MapScene, t: number, toScreen: ToScreen): void {
    const { theme, timing, box } = scene;
    const { accent } = theme.palette;
    const order = [...scene.places].sort((a, b) => (b.value ?? 0) - (a.value ?? 0));
    for (const p of order) {
        const q = progress(t, p.label, 650);
        if (q <= 0) continue;
        const [x, y] = toScreen(p.x, p.y);
        const r = bubbleRadius(scene, p) * easeOutBack(q);
        const pulseFrom = p.label + 700;
        if (t >= pulseFrom) {
            const round = Math.floor((t - pulseFrom) / 1800);
            const start = pulseFrom + round * 1800;
            const f = (t - start) / 1200;
            if (f <= 1 && start + 1200 <= timing.clipMs) {
                ctx.beginPath();
                ctx.arc(x, y, r + 40 * box.u * f, 0, TAU);
                ctx.strokeStyle = withAlpha(accent, 0.6 * (1 - f));
                ctx.lineWidth = 3 * box.u;
                ctx.stroke();
            }
        }
        const g = ctx.createRadialGradient(x - 0.3 * r, y - 0.3 * r, 0, x, y, r);
        g.addColorStop(0, withAlpha(lighten(accent, 0.3), 0.85));
        g.addColorStop(1, withAlpha(darken(accent, 0.2), 0.75));
        ctx.beginPath();
        ctx.arc(x, y, Math.max(0, r), 0, TAU);
        ctx.fillStyle = g;
        ctx.fill();
        ctx.strokeStyle = accent;
        ctx.lineWidth = 3 * box.u;
        ctx.stroke();
    }
}

function drawDistance(ctx: Ctx2D, scene: MapScene, t: number, toScreen: ToScreen): void {
    const [a, b] = scene.places;
    if (!a || !b) return;
    const { theme, box, timing } = scene;
    const u = box.u;
    const from = legTime(0, 2, timing.introMs);
    const to = legTime(1, 2, timing.introMs);
    const share = easeInOutCubic(progress(t, from, to - from));
    if (share <= 0) return;
    const [x0, y0] = toScreen(a.x, a.y);
    const [x1, y1] = toScreen(b.x, b.y);
    const x = x0 + (x1 - x0) * share;
    const y = y0 + (y1 - y0) * share;
    const angle = Math.atan2(y1 - y0, x1 - x0);
    ctx.save();
    ctx.lineCap = "round";
    ctx.strokeStyle = withAlpha(theme.night, 0.6);
    ctx.lineWidth = 12 * u;
    strokeLine(ctx, [
        [x0, y0],
        [x, y],
    ]);
    ctx.strokeStyle = theme.palette.accent;
    ctx.lineWidth = 6 * u;
    ctx.setLineDash([18 * u, 12 * u]);
    ctx.lineDashOffset = -settledTime(t, timing.clipMs) * 0.03 * u;
    strokeLine(ctx, [
        [x0, y0],
        [x, y],
    ]);
    ctx.setLineDash([]);
    const tick = (px: number, py: number) =>
        strokeLine(ctx, [
            [px + Math.sin(angle) * 22 * u, py - Math.cos(angle) * 22 * u],
            [px - Math.sin(angle) * 22 * u, py + Math.cos(angle) * 22 * u],
        ]);
    tick(x0, y0);
    if (share >= 1) tick(x1, y1);
    ctx.restore();

    const value = scene.map.spec.values?.[0] ?? 0;
    const badge = progress(t, from + 150, 400);
    if (badge <= 0) return;
    const counting = progress(t, from, to - from);
    const shown = counting >= 1 ? value : value * easeOutCubic(counting);
    const { prefix = "", unit = "" } = scene.map.spec;
    const text = formatNumber(shown, counting >= 1 ? decimalsOf(value) : 0, true, prefix, unitSuffix(unit));
    const mx = (x0 + x1) / 2 - Math.sin(angle) * 70 * u;
    const my = (y0 + y1) / 2 + Math.cos(angle) * 70 * u * -1;
    ctx.save();
    ctx.globalAlpha = easeOutCubic(badge);
    ctx.font = `700 ${40 * u}px ${theme.labelFace}`;
    const width = ctx.measureText(text).width + 40 * u;
    const height = 64 * u;
    ctx.beginPath();
    ctx.roundRect(mx - width / 2, my - height / 2, width, height, height / 2);
    ctx.fillStyle = theme.palette.accent;
    ctx.fill();
    ctx.fillStyle = darken(theme.palette.accent, 0.8);
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(text, mx, my);
    ctx.restore();
}

/** A relief picture and where it lands on a canvas. */
interface ReliefDraw {
    picture: CanvasImageSource;
    at: Rect;
}

/** The relief pictures a canvas shows, in drawing order, and what they hide of what lies under them. */
export interface ReliefOnCanvas {
    /** The overview's copies round the world. */
    overview: ReliefDraw[];
    /** The tiles laid over it once the view would enlarge the overview. */
    tiles: ReliefDraw[];
    /** The pictures cover every pixel: the land and sky under them never show. */
    hidesAll: boolean;
    /** The tiles alone cover every pixel: the overview under them never shows. */
    tilesHideOverview: boolean;
}

/**
 * Where the relief pictures land on a canvas of a size at a scale and offset (nothing for a theme
 * without relief). The pictures are opaque, so where they wholly cover the canvas what lies under
 * them need not be painted.
 */
export function reliefOn(
    scene: MapScene,
    k: number,
    dx: number,
    dy: number,
    width: number,
    height: number,
): ReliefOnCanvas | undefined {
    const pictures = scene.relief;
    if (!scene.theme.relief || !pictures) return undefined;
    const view = canvasView(k, dx, dy, width, height);
    const meridian = scene.camera?.meridian ?? 0;
    const left = reliefLeft(meridian);
    const heightUnits = (RELIEF.height / RELIEF.width) * TAU;
    const overview = pictures(OVERVIEW);
    const offsets = wraps(view, left);
    const copies: ReliefDraw[] = overview
        ? offsets.map((m) => ({
              picture: overview,
              at: [dx + (left + m * TAU) * k, dy + RELIEF_TOP * k, TAU * k, heightUnits * k],
          }))
        : [];
    const tiles: ReliefDraw[] = [];
    if (needsTiles(view, width)) {
        const unit = (RELIEF.tile / RELIEF.width) * TAU;
        const seam = 1 + 0.5 / RELIEF.tile;
        const [x0, y0, x1, y1] = [-dx / k, -dy / k, (width - dx) / k, (height - dy) / k];
        const mx = 0.04 * (x1 - x0);
        const my = 0.04 * (y1 - y0);
        for (const name of tilesInBox([x0 - mx, y0 - my, x1 + mx, y1 + my], meridian)) {
            const tile = pictures(name);
            const m = /^r(\d+)c(\d+)$/.exec(name);
            if (!tile || !m) continue;
            const row = Number(m[1]);
            const col = Number(m[2]);
            const rows = row === RELIEF.rows - 1 ? (RELIEF.height - row * RELIEF.tile) / RELIEF.tile : 1;
            for (const wrap of offsets) {
                const x = dx + (left + col * unit + wrap * TAU) * k;
                const y = dy + (RELIEF_TOP + row * unit) * k;
                if (x > width || x + unit * k < 0) continue;
                tiles.push({ picture: tile, at: [x, y, unit * k * seam, unit * rows * k * seam] });
            }
        }
    }
    const tilesHideOverview = coversCanvas(
        tiles.map((d) => d.at),
        width,
        height,
    );
    return {
        overview: copies,
        tiles,
        hidesAll:
            tilesHideOverview ||
            coversCanvas(
                [...copies, ...tiles].map((d) => d.at),
                width,
                height,
            ),
        tilesHideOverview,
    };
}

function drawRelief(ctx: Ctx2D, relief: ReliefOnCanvas): void {
    const draws = relief.tilesHideOverview ? relief.tiles : [...relief.overview, ...relief.tiles];
    for (const { picture, at } of draws) ctx.drawImage(picture, ...at);
}

// ---- globes ----

/** At most this many samples of the relief are taken for a globe frame; the layer is then scaled up. */
const GLOBE_RELIEF_SAMPLES = 300_000;

const reliefPixelCache = new WeakMap<object, ReliefPixels | null>();

/** The overview's pixels, read once per decoded picture; null where they cannot be read. */
function reliefPixelsOf(picture: CanvasImageSource): ReliefPixels | null {
    const known = reliefPixelCache.get(picture);
    if (known !== undefined) return known;
    const { width, height } = picture as { width: number; height: number };
    let pixels: ReliefPixels | null = null;
    if (width > 0 && height > 0) {
        const ctx = context2d(makeCanvas(width, height));
        ctx.drawImage(picture, 0, 0);
        pixels = { width, height, data: new Uint32Array(ctx.getImageData(0, 0, width, height).data.buffer) };
    }
    reliefPixelCache.set(picture, pixels);
    return pixels;
}

let globeLayer: { cols: number; rows: number; ctx: Ctx2D; image: ImageData; words: Uint32Array } | undefined;

/**
 * Paints the relief overview onto the visible part of a globe, sampled on a grid of at most
 * GLOBE_RELIEF_SAMPLES cells and clipped to the sphere. Answers false (painting nothing) when the
 * overview is not at hand.
 */
function paintGlobeRelief(ctx: Ctx2D, scene: MapScene, view: GlobeView, path: GeoPath): boolean {
    const picture = scene.relief?.(OVERVIEW);
    const pixels = picture ? reliefPixelsOf(picture) : null;
    if (!pixels) return false;
    const win = mapWindow(scene.w, scene.h);
    const r = view.radius;
    const x0 = Math.max(0, Math.floor(win.cx - r));
    const y0 = Math.max(0, Math.floor(win.cy - r));
    const x1 = Math.min(scene.w, Math.ceil(win.cx + r));
    const y1 = Math.min(scene.h, Math.ceil(win.cy + r));
    if (x1 <= x0 || y1 <= y0) return false;
    const s = Math.min(1, Math.sqrt(GLOBE_RELIEF_SAMPLES / ((x1 - x0) * (y1 - y0))));
    const cols = Math.max(1, Math.round((x1 - x0) * s));
    const rows = Math.max(1, Math.round((y1 - y0) * s));
    if (!globeLayer || globeLayer.cols !== cols || globeLayer.rows !== rows) {
        const layer = context2d(makeCanvas(cols, rows));
        const image = layer.createImageData(cols, rows);
        globeLayer = { cols, rows, ctx: layer, image, words: new Uint32Array(image.data.buffer) };
    }
    const grid = { cx: win.cx, cy: win.cy, radius: r, rect: [x0, y0, x1 - x0, y1 - y0] as const, cols, rows };
    projectReliefOnGlobe(pixels, view.centre, grid, globeLayer.words);
    globeLayer.ctx.putImageData(globeLayer.image, 0, 0);
    ctx.save();
    ctx.beginPath();
    path({ type: "Sphere" });
    ctx.clip();
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(globeLayer.ctx.canvas, x0, y0, x1 - x0, y1 - y0);
    ctx.restore();
    return true;
}

/** Steps in degrees between the graticule's points, finest last. */
const GRATICULE_STEPS = [2.5, 1.25, 0.625, 0.3125];
const graticules = new Map<number, SphereRings>();

/** The graticule with points close enough that a straight line between two strays less than a quarter pixel from the arc. */
function graticuleFor(radius: number): SphereRings {
    const step =
        GRATICULE_STEPS.find((s) => (radius * ((s * Math.PI) / 180) ** 2) / 8 <= 0.25) ?? GRATICULE_STEPS.at(-1)!;
    let lines = graticules.get(step);
    if (!lines) graticules.set(step, (lines = graticuleLines(step)));
    return lines;
}

/** Frame pixels (across plus down) within which a globe's outline leaves out the next point. */
const GLOBE_GAP = 1.5;

/** Steps in degrees within which a globe's outlines leave out points. */
const GLOBE_STEPS = [0, 0.025, 0.05, 0.1, 0.2, 0.4, 0.8];

/** A country's shape without the points closer than `step` degrees to the last one kept. */
function thinnedShape(country: Country, step: number): Feature {
    if (step === 0) return country.shape;
    const thinRing = (ring: number[][]): number[][] => {
        const kept: number[][] = [];
        for (const point of ring) {
            const last = kept[kept.length - 1];
            if (!last || Math.abs(point[0]! - last[0]!) + Math.abs(point[1]! - last[1]!) >= step) kept.push(point);
        }
        const first = ring[0]!;
        kept.push(first);
        return kept.length >= 4 ? kept : ring;
    };
    const { geometry } = country.shape;
    const polygons = geometry.type === "Polygon" ? [geometry.coordinates] : geometry.coordinates;
    return {
        type: "Feature",
        properties: {},
        geometry: { type: "MultiPolygon", coordinates: polygons.map((rings) => rings.map(thinRing)) },
    };
}

interface GlobeView {
    centre: [number, number];
    radius: number;
    /** 1 while the globe is seen whole; fades to 0 as a dive goes in. */
    whole: number;
}

function globeView(scene: MapScene, t: number): GlobeView {
    const { timing, w, h } = scene;
    const place = scene.places[0]!.place;
    const i = timing.introMs;
    const win = mapWindow(w, h);
    const half = Math.min(win.w, win.h) / 2;
    const dive = scene.map.spec.kind === "dive";
    const turn = easeInOutCubic(progress(t, 0, (dive ? 0.45 : 0.75) * i));
    const turnEnd = (dive ? 0.45 : 0.75) * i;
    const drift = dive
        ? 0
        : (6 * Math.max(0, settledTime(t, timing.clipMs) - turnEnd)) / Math.max(1, timing.clipMs - turnEnd);
    const lon = place.lon - 140 * (1 - turn) + drift;
    const lat = place.lat * (0.25 + 0.6 * turn);
    let radius = half * (0.82 + 0.18 * turn);
    let whole = 1;
    if (dive) {
        const q = progress(t, 0.35 * i, 0.5 * i);
        const target = diveScale(scene, half);
        radius = half * Math.pow(target / half, easeInOutCubic(q));
        whole = 1 - q;
    }
    return { centre: [lon, lat], radius, whole };
}

/** The globe radius at which the place fills 80 % of the window (at least 1.5 times the globe). */
function diveScale(scene: MapScene, half: number): number {
    const place = scene.places[0]!.place;
    const win = mapWindow(scene.w, scene.h);
    const unit = geoOrthographic().scale(1).translate([0, 0]).rotate([-place.lon, -place.lat]).clipAngle(90);
    const [[x0, y0], [x1, y1]] =
        place.kind === "country"
            ? geoPath(unit).bounds(place.main)
            : [
                  [-0.01, -0.01],
                  [0.01, 0.01],
              ];
    const fit = 0.8 * Math.min(win.w / Math.max(1e-6, x1 - x0), win.h / Math.max(1e-6, y1 - y0));
    return Math.min(40 * half, Math.max(1.5 * half, fit));
}

/** The dark behind a globe: deep, lighter towards the middle. */
function paintSpace(ctx: Ctx2D, theme: MapTheme, w: number, h: number): void {
    const win = mapWindow(w, h);
    ctx.fillStyle = theme.deep;
    ctx.fillRect(0, 0, w, h);
    const back = ctx.createRadialGradient(win.cx, win.cy, 0, win.cx, win.cy, 0.6 * Math.hypot(w, h));
    back.addColorStop(0, mix(theme.deep, theme.palette.bg, 0.5));
    back.addColorStop(1, theme.deep);
    ctx.fillStyle = back;
    ctx.fillRect(0, 0, w, h);
}

function drawGlobeFrame(ctx: Ctx2D, scene: MapScene, t: number): void {
    const { w, h, theme, world, box, timing } = scene;
    const u = box.u;
    const win = mapWindow(w, h);
    const view = globeView(scene, t);
    const projection = geoOrthographic()
        .scale(view.radius)
        .translate([win.cx, win.cy])
        .rotate([-view.centre[0], -view.centre[1]])
        .clipAngle(90);
    const path = geoPath(projection, ctx as unknown as CanvasRenderingContext2D);
    const globe = { centre: view.centre, radius: view.radius, cx: win.cx, cy: win.cy };
    const { palette } = theme;

    ctx.drawImage(
        stillLayer(`globe space ${w} ${h} ${theme.deep} ${palette.bg}`, w, h, (c) => paintSpace(c, theme, w, h)),
        0,
        0,
    );

    if (theme.stars && view.whole > 0) {
        const next = mulberry32(scene.seed);
        const slow = settledTime(t, timing.clipMs);
        for (let s = 0; s < 160; s++) {
            const x = next() * w;
            const y = next() * h;
            const size = (0.6 + 1.6 * next()) * u;
            const phase = next() * TAU;
            ctx.fillStyle = withAlpha("#ffffff", view.whole * (0.35 + 0.35 * Math.sin(slow / 700 + phase)));
            ctx.fillRect(x, y, size, size);
        }
    }
    if (view.whole > 0) {
        const halo = ctx.createRadialGradient(win.cx, win.cy, view.radius * 0.9, win.cx, win.cy, view.radius * 1.25);
        halo.addColorStop(0, withAlpha(palette.accent, 0.35 * view.whole));
        halo.addColorStop(1, withAlpha(palette.accent, 0));
        ctx.fillStyle = halo;
        // Beyond its outer circle the halo is clear: only the square round it is filled.
        const reach = view.radius * 1.25;
        ctx.fillRect(win.cx - reach, win.cy - reach, 2 * reach, 2 * reach);
    }
    ctx.beginPath();
    path({ type: "Sphere" });
    ctx.fillStyle = theme.relief ? theme.ocean : mix(palette.bg, palette.ink, 0.06);
    ctx.fill();
    // With its imagery the relief shows land and sea itself, as on a flat map where it covers the land.
    const relief = theme.relief && paintGlobeRelief(ctx, scene, view, path);
    if (view.whole > 0) {
        ctx.beginPath();
        traceLinesOnGlobe(ctx, graticuleFor(view.radius), globe);
        ctx.strokeStyle = withAlpha(palette.ink, 0.12 * view.whole);
        ctx.lineWidth = u;
        ctx.stroke();
    }
    ctx.beginPath();
    // The coarsest shapes whose kept points are at most a pixel apart on the globe; points closer than
    // GLOBE_GAP on the frame (towards the rim, and east to west far from the equator) are then left
    // out as they are drawn: a left-out point lies within about a pixel of the line drawn past it.
    let level = 0;
    GLOBE_STEPS.forEach((step, i) => {
        if ((step * Math.PI * view.radius) / 180 <= 1) level = i;
    });
    const shapes = (scene.thinned[level] ??= world.countries.map((c) => thinnedShape(c, GLOBE_STEPS[level]!)));
    const rings = scene.rings[level] ?? [];
    // The outlines' points lie within a pixel of each other: they are joined straight, with none of the
    // projection's adaptive resampling, which would cost more than all the rest of the frame.
    // A globe far larger than the frame shows only a cap round its middle: countries beyond it are left out.
    const sight = globeSightAngle(globe, w, h);
    const facing = unitVector(view.centre);
    world.countries.forEach((country, c) => {
        const reach = scene.reach[c] ?? Math.PI;
        const away = geoDistance([country.lon, country.lat], view.centre);
        if (!visibleOnGlobe(country, reach, view.centre) || away - reach > sight + Math.PI / 180) return;
        for (const part of (rings[c] ??= polygonParts(shapes[c] ?? country.shape))) {
            const [x, y, z] = part.centre;
            const off = Math.acos(Math.max(-1, Math.min(1, x * facing[0] + y * facing[1] + z * facing[2])));
            if (off - part.reach <= sight + Math.PI / 180) traceOnGlobe(ctx, part.rings, globe, GLOBE_GAP);
        }
    });

    if (!relief) {
        ctx.fillStyle = theme.land;
        ctx.fill();
    }
    // Borders on a globe are a unit thin, and never under a pixel: at 1080p a line of one pixel is
    // drawn as a hairline, at a small part of the cost of a wider one over the world's outlines.
    ctx.strokeStyle = theme.border;
    ctx.lineWidth = Math.max(1, u);
    ctx.stroke();

    const place = scene.places[0]!;
    const i = timing.introMs;
    const dive = scene.map.spec.kind === "dive";
    const rise = dive ? 0.82 * i - 200 : 0.7 * i;
    const labelAt = dive ? 0.82 * i : 0.7 * i + 200;
    if (place.place.kind === "country") {
        const q = easeOutCubic(progress(t, rise, 550));
        if (q > 0) {
            ctx.save();
            const shape = new Path2D();
            geoPath(projection, shape as unknown as CanvasRenderingContext2D)(place.place.shape);
            const [[bx0, by0], [bx1, by1]] = geoPath(projection).bounds(place.place.shape);
            paintSoftShadow(ctx, {
                path: shape,
                transform: [1, 0, 0, 1, 0, 0],
                box: [bx0, by0, bx1, by1],
                colour: withAlpha(palette.accent, 1 - progress(t, timing.clipMs - 500, 500)),
                blur: 26 * u * theme.glow * q,
                w,
                h,
            });
            ctx.fillStyle = mix(theme.land, theme.lit, 0.92 * q);
            ctx.fill(shape);
            ctx.strokeStyle = palette.ink;
            ctx.lineWidth = 2.5 * u * q;
            ctx.stroke(shape);
            ctx.restore();
        }
    }
    if (view.whole > 0) {
        const light = ctx.createRadialGradient(
            win.cx - 0.4 * view.radius,
            win.cy - 0.4 * view.radius,
            0,
            win.cx,
            win.cy,
            view.radius,
        );
        light.addColorStop(0, withAlpha("#ffffff", 0.18 * view.whole));
        light.addColorStop(0.6, withAlpha("#ffffff", 0));
        light.addColorStop(1, withAlpha("#000000", 0.35 * view.whole));
        ctx.beginPath();
        path({ type: "Sphere" });
        ctx.fillStyle = light;
        ctx.fill();
        ctx.strokeStyle = withAlpha(palette.accent, 0.7 * view.whole);
        ctx.lineWidth = 2 * u;
        ctx.stroke();
    }
    const point = projection([place.place.lon, place.place.lat]);
    if (!point) return;
    const [x, y] = point;
    const pinned = place.place.kind === "city";
    if (pinned) drawPin(ctx, theme, x, y, u, t, labelAt);
    drawLabel(ctx, theme, place.name, x, pinned ? y - 96 * u : y - 40 * u, { w, h, u }, t, labelAt + 150, pinned);
}
