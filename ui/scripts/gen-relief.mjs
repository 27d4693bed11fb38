// Writes public/relief/: the shaded-relief world of the maps' "relief" theme, in Mercator from 84° N
// down to the projection's southern edge, 10240 × 9909 pixels, as 1024-pixel WebP tiles
// r{row}c{col}.webp (10 rows from the top, 10 columns from 180° W; the bottom row 693 high) and a
// 2560 × 2477 overview.webp. The land is world-atlas' "land" (Natural Earth, public domain); the
// relief is made up: seeded fractal noise, fading out at the coasts, lit from the north-west, over an
// ocean tint that lightens towards the shore. The same seed gives the same pictures on every run.
// Run: node scripts/gen-relief.mjs (takes a few minutes; the output is committed).
import { mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createCanvas } from "@napi-rs/canvas";
import { geoMercator, geoPath } from "d3-geo";
import { feature } from "topojson-client";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..");
const outDir = join(ui, "public", "relief");

const WIDTH = 10240;
const HEIGHT = 9909;
const TILE = 1024;
const COLUMNS = 10;
const ROWS = 10;
const OVERVIEW_WIDTH = 2560;
const OVERVIEW_HEIGHT = 2477;
const TOP_LATITUDE = 84;
const SEED = 0x5eed1;
const QUALITY = 62;
/** Extra pixels round each tile, so that the coast blur and the slopes match across tile edges. */
const PAD = 48;
const BLUR = 22;

const world = JSON.parse(readFileSync(join(ui, "node_modules", "world-atlas", "countries-50m.json"), "utf8"));
const land = feature(world, world.objects.land);

const scale = WIDTH / (2 * Math.PI);
const top = scale * Math.log(Math.tan(Math.PI / 4 + (TOP_LATITUDE * Math.PI) / 360));

// Value noise on an integer lattice, hashed from the seed: smooth, and the same at a point whatever
// tile asks for it.
function hash(x, y, octave) {
    let h = Math.imul(x, 0x27d4eb2d) ^ Math.imul(y, 0x165667b1) ^ Math.imul(octave + 1, 0x9e3779b1) ^ SEED;
    h = Math.imul(h ^ (h >>> 15), 0x85ebca6b);
    h = Math.imul(h ^ (h >>> 13), 0xc2b2ae35);
    return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

function valueNoise(x, y, octave) {
    const xi = Math.floor(x);
    const yi = Math.floor(y);
    const fx = x - xi;
    const fy = y - yi;
    const sx = fx * fx * (3 - 2 * fx);
    const sy = fy * fy * (3 - 2 * fy);
    const a = hash(xi, yi, octave);
    const b = hash(xi + 1, yi, octave);
    const c = hash(xi, yi + 1, octave);
    const d = hash(xi + 1, yi + 1, octave);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

/** Height of the made-up terrain at a picture pixel, 0..1: rolling land with ridged ranges. */
function terrain(x, y) {
    let rolling = 0;
    let ridged = 0;
    let amplitude = 0.5;
    let weight = 0;
    let wavelength = 700;
    for (let octave = 0; octave < 6; octave++) {
        const n = valueNoise(x / wavelength, y / wavelength, octave);
        rolling += n * amplitude;
        ridged += (1 - Math.abs(2 * n - 1)) ** 2 * amplitude;
        weight += amplitude;
        amplitude *= 0.52;
        wavelength /= 2.1;
    }
    rolling /= weight;
    ridged /= weight;
    const r = Math.min(1, Math.max(0, (valueNoise(x / 1500, y / 1500, 9) - 0.42) * 2.2));
    const ranges = r * r * (3 - 2 * r);
    return Math.min(1, 0.2 * rolling + ranges * ridged * 0.75);
}

/** Two passes of a box blur of radius r over a w × h field, in place. */
function blur(field, w, h, r) {
    const tmp = new Float32Array(field.length);
    for (let pass = 0; pass < 2; pass++) {
        for (let y = 0; y < h; y++) {
            let sum = 0;
            for (let x = -r; x <= r; x++) sum += field[y * w + Math.min(w - 1, Math.max(0, x))];
            for (let x = 0; x < w; x++) {
                tmp[y * w + x] = sum / (2 * r + 1);
                sum += field[y * w + Math.min(w - 1, x + r + 1)] - field[y * w + Math.max(0, x - r)];
            }
        }
        for (let x = 0; x < w; x++) {
            let sum = 0;
            for (let y = -r; y <= r; y++) sum += tmp[Math.min(h - 1, Math.max(0, y)) * w + x];
            for (let y = 0; y < h; y++) {
                field[y * w + x] = sum / (2 * r + 1);
                sum += tmp[Math.min(h - 1, y + r + 1) * w + x] - tmp[Math.max(0, y - r) * w + x];
            }
        }
    }
}

const mixChannel = (a, b, t) => a + (b - a) * t;
const DEEP = [92, 140, 184];
const SHALLOW = [140, 184, 214];
const LOW = [128, 166, 118];
const MID = [190, 178, 132];
const HIGH = [236, 232, 224];

function landColour(height) {
    if (height < 0.45) return LOW.map((c, i) => mixChannel(c, MID[i], height / 0.45));
    return MID.map((c, i) => mixChannel(c, HIGH[i], Math.min(1, (height - 0.45) / 0.5)));
}

/** One tile of the picture, drawn on a canvas of its size. */
function drawTile(row, col) {
    const w = TILE;
    const h = Math.min(TILE, HEIGHT - row * TILE);
    const pw = w + 2 * PAD;
    const ph = h + 2 * PAD;
    const x0 = col * TILE - PAD;
    const y0 = row * TILE - PAD;

    // The land mask, with the padding round the tile (wrapping round the world east and west).
    const maskCanvas = createCanvas(pw, ph);
    const mctx = maskCanvas.getContext("2d");
    mctx.fillStyle = "#000";
    mctx.fillRect(0, 0, pw, ph);
    mctx.fillStyle = "#fff";
    for (const wrap of [-WIDTH, 0, WIDTH]) {
        const projection = geoMercator()
            .scale(scale)
            .translate([WIDTH / 2 - x0 + wrap, top - y0]);
        mctx.beginPath();
        geoPath(projection, mctx)(land);
        mctx.fill();
    }
    const maskPixels = mctx.getImageData(0, 0, pw, ph).data;
    const mask = new Float32Array(pw * ph);
    for (let i = 0; i < mask.length; i++) mask[i] = maskPixels[i * 4] / 255;
    const coast = Float32Array.from(mask);
    blur(coast, pw, ph, BLUR);

    // Heights over the land and a little beyond; how far inland each pixel is, 0 at the shore.
    const heights = new Float32Array(pw * ph);
    const inland = new Float32Array(pw * ph);
    for (let y = 0; y < ph; y++)
        for (let x = 0; x < pw; x++) {
            const i = y * pw + x;
            const f = Math.min(1, Math.max(0, (coast[i] - 0.5) * 2));
            inland[i] = f * f * (3 - 2 * f);
            if (coast[i] > 0.3) heights[i] = terrain(x0 + x, y0 + y);
        }

    const canvas = createCanvas(w, h);
    const ctx = canvas.getContext("2d");
    const image = ctx.createImageData(w, h);
    const px = image.data;
    // Light from the north-west, 40° above the horizon.
    const lx = -0.57;
    const ly = -0.57;
    const lz = 0.59;
    const relief = 70;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = (y + PAD) * pw + (x + PAD);
            const o = (y * w + x) * 4;
            let colour;
            if (mask[i] > 0.5 || coast[i] > 0.5) {
                const dx = (heights[i + 1] - heights[i - 1]) * relief;
                const dy = (heights[i + pw] - heights[i - pw]) * relief;
                const n = Math.hypot(dx, dy, 2);
                const lit = Math.max(0, (-dx * lx - dy * ly + 2 * lz) / n);
                // The hillshade fades out towards the shore, where the land lies flat.
                const shade = 1 + 1.1 * (lit - lz) * inland[i];
                colour = landColour(heights[i] * inland[i]).map((c) => c * shade);
            } else {
                const shore = Math.min(1, coast[i] * 2.2) ** 2;
                const ripple = (valueNoise((x0 + x) / 300, (y0 + y) / 300, 11) - 0.5) * 10;
                colour = DEEP.map((c, k) => mixChannel(c, SHALLOW[k], shore) + ripple);
            }
            px[o] = colour[0];
            px[o + 1] = colour[1];
            px[o + 2] = colour[2];
            px[o + 3] = 255;
        }
    ctx.putImageData(image, 0, 0);
    return canvas;
}

function writeAtomic(path, bytes) {
    writeFileSync(`${path}.tmp`, bytes);
    renameSync(`${path}.tmp`, path);
}

// `node scripts/gen-relief.mjs r3c5 /tmp/r3c5.png` draws one tile as PNG, for a look.
const [only, onlyPath] = process.argv.slice(2);
if (only) {
    const [, row, col] = /^r(\d)c(\d)$/.exec(only) ?? [];
    if (row === undefined || !onlyPath) throw new Error("usage: gen-relief.mjs [r{row}c{col} out.png]");
    writeAtomic(onlyPath, drawTile(Number(row), Number(col)).encodeSync("png"));
    process.exit(0);
}

mkdirSync(outDir, { recursive: true });
const overview = createCanvas(OVERVIEW_WIDTH, OVERVIEW_HEIGHT);
const octx = overview.getContext("2d");
const shrink = OVERVIEW_WIDTH / WIDTH;
let bytes = 0;
for (let row = 0; row < ROWS; row++)
    for (let col = 0; col < COLUMNS; col++) {
        const tile = drawTile(row, col);
        const webp = tile.encodeSync("webp", QUALITY);
        writeAtomic(join(outDir, `r${row}c${col}.webp`), webp);
        bytes += webp.length;
        octx.drawImage(tile, col * TILE * shrink, row * TILE * shrink, tile.width * shrink, tile.height * shrink);
        process.stdout.write(`\rtile r${row}c${col}`);
    }
const overviewWebp = overview.encodeSync("webp", QUALITY);
writeAtomic(join(outDir, "overview.webp"), overviewWebp);
bytes += overviewWebp.length;
console.log(`\nwrote 100 tiles and the overview to ${outDir}: ${(bytes / 1e6).toFixed(1)} MB`);
