// The shaded-relief imagery of the "relief" theme: one Mercator picture of the world from 84° N
// down to the projection's southern edge, 10240 × 9909 pixels, cut into 1024-pixel tiles (10
// columns from 180° W, 10 rows from the top) with a 2560-pixel-wide overview. The overview covers
// the wide views; tiles are laid over it once a view would enlarge the overview.
//
// Tiles are loaded before a clip's first frame (the views of the whole clip are known in advance),
// so a frame only ever draws what is already decoded.
import { type AnyCanvas, context2d, makeCanvas } from "../canvas";
import { placement, type View } from "./camera";
import { type DecodePort, createReliefDecoder, decodeReliefPixels } from "./reliefDecode";

export const RELIEF = {
    width: 10240,
    height: 9909,
    tile: 1024,
    columns: 10,
    rows: 10,
    overviewWidth: 2560,
    overviewHeight: 2477,
    topLatitude: 84,
} as const;

export const OVERVIEW = "overview";

/** Picture pixels per projected unit (the picture spans 2π across). */
const PIXELS_PER_UNIT = RELIEF.width / (2 * Math.PI);
/** Projected y of the picture's top edge (north is negative in projected units). */
export const RELIEF_TOP = -Math.log(Math.tan(Math.PI / 4 + (RELIEF.topLatitude * Math.PI) / 360));

export const tileName = (row: number, column: number) => `r${row}c${column}`;

/** The projected x of the picture's left edge (180° W) on a map turned to the given meridian. */
export function reliefLeft(meridian: number): number {
    return ((-180 - meridian) * Math.PI) / 180;
}

/** Tiles are worth drawing once the view would show the overview larger than its own pixels. */
export function needsTiles(view: View, w: number, deviceScale = 1): boolean {
    const k = w / view.width;
    return (k * 2 * Math.PI * deviceScale) / RELIEF.overviewWidth > 1;
}

/** The part of the projected world a frame shows, widened by a margin on every side. */
export function visibleBox(view: View, w: number, h: number, margin = 0): [number, number, number, number] {
    const { k, dx, dy } = placement(view, w, h);
    const x0 = -dx / k;
    const x1 = (w - dx) / k;
    const y0 = -dy / k;
    const y1 = (h - dy) / k;
    const mx = (x1 - x0) * margin;
    const my = (y1 - y0) * margin;
    return [x0 - mx, y0 - my, x1 + mx, y1 + my];
}

/** The tiles under a view (with 4 % margin), by name, columns wrapping round the world. */
export function tilesUnder(view: View, meridian: number, w: number, h: number): string[] {
    return tilesInBox(visibleBox(view, w, h, 0.04), meridian);
}

/** The tiles under a box of the projected world (x0, y0, x1, y1), by name, columns wrapping round the world. */
export function tilesInBox(box: readonly [number, number, number, number], meridian: number): string[] {
    const [x0, y0, x1, y1] = box;
    const left = reliefLeft(meridian);
    const rowFrom = Math.max(0, Math.floor(((y0 - RELIEF_TOP) * PIXELS_PER_UNIT) / RELIEF.tile));
    const rowTo = Math.min(RELIEF.rows - 1, Math.floor(((y1 - RELIEF_TOP) * PIXELS_PER_UNIT) / RELIEF.tile));
    const colFrom = Math.floor(((x0 - left) * PIXELS_PER_UNIT) / RELIEF.tile);
    const colTo = Math.min(colFrom + RELIEF.columns - 1, Math.floor(((x1 - left) * PIXELS_PER_UNIT) / RELIEF.tile));
    const names: string[] = [];
    for (let row = rowFrom; row <= rowTo; row++)
        for (let col = colFrom; col <= colTo; col++)
            names.push(tileName(row, ((col % RELIEF.columns) + RELIEF.columns) % RELIEF.columns));
    return names;
}

/** How many views of a clip are looked at to know its tiles. */
export const PREFETCH_VIEWS = 49;

/** The overview and every tile that some view of the clip needs, each named once. */
export function clipTiles(at: (tMs: number) => View, clipMs: number, meridian: number, w: number, h: number): string[] {
    const names = new Set<string>([OVERVIEW]);
    for (let j = 0; j < PREFETCH_VIEWS; j++) {
        const view = at((clipMs * j) / (PREFETCH_VIEWS - 1));
        if (needsTiles(view, w)) for (const name of tilesUnder(view, meridian, w, h)) names.add(name);
    }
    return [...names];
}

interface Entry<T> {
    pending: Promise<T | undefined>;
    /** Set once the load has ended: the picture, or undefined for a tile that could not be had. */
    done: boolean;
    value: T | undefined;
}

/**
 * Decoded relief pictures, at most `tiles` tiles plus the overview. Asking for a picture moves it to
 * the newest place; after a new entry the oldest ones go (never the overview, nor the one just asked
 * for). A picture that fails to load stays in the cache as missing and is not asked for again.
 */
export class ReliefCache<T> {
    private readonly entries = new Map<string, Entry<T>>();

    constructor(
        private readonly load: (name: string) => Promise<T | undefined>,
        private readonly tiles = 24,
    ) {}

    request(name: string): Promise<T | undefined> {
        const hit = this.entries.get(name);
        if (hit) {
            this.entries.delete(name);
            this.entries.set(name, hit);
            return hit.pending;
        }
        const entry: Entry<T> = { pending: Promise.resolve(undefined), done: false, value: undefined };
        entry.pending = this.load(name).then(
            (value) => {
                entry.value = value;
                entry.done = true;
                return value;
            },
            () => {
                entry.done = true;
                return undefined;
            },
        );
        this.entries.set(name, entry);
        for (const old of this.entries.keys()) {
            if (this.entries.size <= this.tiles + 1) break;
            if (old !== OVERVIEW && old !== name) this.entries.delete(old);
        }
        return entry.pending;
    }

    /** A picture already decoded; never starts a load. */
    peek(name: string): T | undefined {
        return this.entries.get(name)?.value;
    }

    /** The names held, oldest first. */
    names(): string[] {
        return [...this.entries.keys()];
    }
}

const decoder = createReliefDecoder({
    spawn: () =>
        typeof Worker === "undefined"
            ? undefined
            : (new Worker(new URL("./reliefDecode.worker.ts", import.meta.url), {
                  type: "module",
              }) as unknown as DecodePort),
    size: Math.max(1, Math.min(4, (globalThis.navigator?.hardwareConcurrency || 4) - 2)),
    decodeHere: decodeReliefPixels,
    idleMs: 10000,
});

/** One relief picture of the interface's static files on a processor canvas; undefined when it cannot be had. */
export async function fetchRelief(name: string): Promise<AnyCanvas | undefined> {
    const pixels = await decoder.decode(name);
    if (!pixels) return undefined;
    const canvas = makeCanvas(pixels.width, pixels.height);
    context2d(canvas).putImageData(pixels, 0, 0);
    return canvas;
}

/** The relief pictures of every map of this page. */
export const reliefCache = new ReliefCache<AnyCanvas>(fetchRelief);

// ---- the relief on a globe ----

/** The overview's pixels, read once per picture, as packed RGBA words. */
export interface ReliefPixels {
    width: number;
    height: number;
    data: Uint32Array;
}

/** Where a globe lies on the frame, and the frame rectangle (x, y, w, h) a grid of cols × rows samples. */
export interface GlobeGrid {
    cx: number;
    cy: number;
    radius: number;
    rect: readonly [number, number, number, number];
    cols: number;
    rows: number;
}

/**
 * Fills `out` (cols × rows packed RGBA, row by row) with the overview seen on an orthographic globe
 * turned to `centre` ([longitude, latitude] in degrees), each word sampling the middle of its cell of
 * the grid's rectangle; cells off the globe are left clear. Latitudes north of the picture take its top
 * row, south of it its bottom row.
 */
export function projectReliefOnGlobe(
    pixels: ReliefPixels,
    centre: readonly [number, number],
    grid: GlobeGrid,
    out: Uint32Array,
): void {
    const { width, height, data } = pixels;
    const { cx, cy, radius, rect, cols, rows } = grid;
    const toRad = Math.PI / 180;
    const cosC = Math.cos(centre[1] * toRad);
    const sinC = Math.sin(centre[1] * toRad);
    // Picture column of the centre's meridian, and picture pixels per radian (the picture spans 2π).
    const perRadian = width / (2 * Math.PI);
    const column0 = (centre[0] * toRad + Math.PI) * perRadian;
    const rowTop = RELIEF_TOP * perRadian;
    const stepX = rect[2] / cols / radius;
    const stepY = rect[3] / rows / radius;
    const left = (rect[0] - cx) / radius + stepX / 2;
    const top = (cy - rect[1]) / radius - stepY / 2;
    out.fill(0);
    for (let j = 0; j < rows; j++) {
        // North up: the row's height on the unit disc.
        const Y = top - j * stepY;
        const rowSpan = 1 - Y * Y;
        if (rowSpan <= 0) continue;
        for (let i = 0; i < cols; i++) {
            const X = left + i * stepX;
            const depth2 = rowSpan - X * X;
            if (depth2 < 0) continue;
            const Z = Math.sqrt(depth2);
            // The point seen is (Z towards the viewer, X east, Y north) on the turned globe; turning it
            // back by the centre's latitude gives x towards the centre's meridian and z north.
            const x = Z * cosC - Y * sinC;
            const z = Y * cosC + Z * sinC;
            const lon = Math.atan2(X, x);
            // Mercator's y for sin(latitude) = z, north negative as in the picture's own units.
            const zc = Math.min(0.999999, Math.max(-0.999999, z));
            const mercY = -0.5 * Math.log((1 + zc) / (1 - zc));
            let col = Math.floor(column0 + lon * perRadian) % width;
            if (col < 0) col += width;
            let row = Math.floor(mercY * perRadian - rowTop);
            if (row < 0) row = 0;
            else if (row >= height) row = height - 1;
            out[j * cols + i] = data[row * width + col]!;
        }
    }
}
