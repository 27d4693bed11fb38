// Backgrounds shared by cards, charts, maps and timelines. Moving backdrops are functions of the time
// and the card's seed only, so any frame can be drawn again and come out the same.
import { type Ctx2D, type AnyCanvas, context2d, makeCanvas } from "./canvas";
import { mix, withAlpha } from "./math/colour";
import { mulberry32 } from "./math/random";

export interface Palette {
    bg: string;
    accent: string;
    ink: string;
    muted: string;
    faint: string;
    /** The project's map theme id ("clean" when it names none). */
    mapTheme: string;
}

export const BACKDROPS = ["plain", "glow", "gradient", "grain", "grid", "shapes", "sweep", "footage"] as const;
export type BackdropId = (typeof BACKDROPS)[number];
const STILL: ReadonlySet<string> = new Set(["plain", "glow"]);

/** A known backdrop id, anything else reads as "plain". */
export function backdropId(value: unknown): BackdropId {
    return (BACKDROPS as readonly unknown[]).includes(value) ? (value as BackdropId) : "plain";
}

/** The backdrop moves, so the clip may last as long as the shot. */
export function isAnimatedBackdrop(value: unknown): boolean {
    return !STILL.has(backdropId(value));
}

// Layers that do not change between frames (the glow), painted once per size and
// colours and copied onto each frame. A clip uses one, so few are kept.
const stillLayers = new Map<string, AnyCanvas>();
const STILL_LAYERS_KEPT = 4;

export function stillLayer(key: string, w: number, h: number, paint: (ctx: Ctx2D) => void): AnyCanvas {
    let layer = stillLayers.get(key);
    if (layer) stillLayers.delete(key);
    else {
        layer = makeCanvas(w, h);
        paint(context2d(layer));
    }
    stillLayers.set(key, layer);
    for (const old of stillLayers.keys()) {
        if (stillLayers.size <= STILL_LAYERS_KEPT) break;
        stillLayers.delete(old);
    }
    return layer;
}

/** `bg` with a soft light above the middle of the frame. */
export function glowBackground(ctx: Ctx2D, w: number, h: number, palette: Pick<Palette, "bg" | "ink">): void {
    ctx.fillStyle = palette.bg;
    ctx.fillRect(0, 0, w, h);
    const glow = ctx.createRadialGradient(w / 2, 0.42 * h, 0, w / 2, 0.42 * h, 0.7 * Math.max(w, h));
    glow.addColorStop(0, mix(palette.bg, palette.ink, 0.12));
    glow.addColorStop(1, withAlpha(palette.bg, 0));
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, w, h);
}

/** The glow background copied from a layer painted once: the same pixels at a fraction of the cost. */
function stillGlow(ctx: Ctx2D, w: number, h: number, palette: Pick<Palette, "bg" | "ink">): void {
    const layer = stillLayer(`glow ${w} ${h} ${palette.bg} ${palette.ink}`, w, h, (c) =>
        glowBackground(c, w, h, palette),
    );
    ctx.drawImage(layer, 0, 0);
}

/** Darkens the frame's edges towards `bg`. */
export function vignette(ctx: Ctx2D, w: number, h: number, bg: string, strength: number): void {
    const g = ctx.createRadialGradient(w / 2, h / 2, 0.35 * Math.min(w, h), w / 2, h / 2, 0.75 * Math.max(w, h));
    g.addColorStop(0, withAlpha(bg, 0));
    g.addColorStop(1, withAlpha(bg, strength));
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
}

/** The vignette copied from a layer painted once (a copy costs a seventh of the gradient at 1080p). */
export function stillVignette(ctx: Ctx2D, w: number, h: number, bg: string, strength: number): void {
    ctx.drawImage(
        stillLayer(`vignette ${w} ${h} ${bg} ${strength}`, w, h, (c) => vignette(c, w, h, bg, strength)),
        0,
        0,
    );
}

export interface BackdropSpec {
    backdrop: string;
    w: number;
    h: number;
    bg: string;
    accent: string;
    ink: string;
    seed: number;
    /** Length the "footage" push spans, ms. */
    shotMs: number;
}

const TILE = 256;
const noiseTiles = new Map<number, AnyCanvas>();

/** A grey noise tile per seed, made once. */
function noiseTile(seed: number): AnyCanvas {
    let tile = noiseTiles.get(seed);
    if (!tile) {
        tile = makeCanvas(TILE, TILE);
        const ctx = context2d(tile);
        const pixels = ctx.createImageData(TILE, TILE);
        const next = mulberry32(seed);
        for (let i = 0; i < pixels.data.length; i += 4) {
            const v = Math.floor(next() * 256);
            pixels.data[i] = pixels.data[i + 1] = pixels.data[i + 2] = v;
            pixels.data[i + 3] = 255;
        }
        ctx.putImageData(pixels, 0, 0);
        noiseTiles.set(seed, tile);
    }
    return tile;
}

function grain(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    grainOverlay(ctx, s.w, s.h, s.seed, t);
}

/** Film grain over what is painted: the seed's noise tile, shifted to a new seeded place every 66 ms. */
export function grainOverlay(ctx: Ctx2D, w: number, h: number, seed: number, t: number): void {
    const tile = noiseTile(seed);
    const next = mulberry32(seed ^ Math.floor(t / 66));
    const ox = Math.floor(next() * TILE);
    const oy = Math.floor(next() * TILE);
    ctx.save();
    ctx.globalAlpha = 0.07;
    ctx.globalCompositeOperation = "overlay";
    for (let y = -oy; y < h; y += TILE) for (let x = -ox; x < w; x += TILE) ctx.drawImage(tile, x, y);
    ctx.restore();
}

function grid(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    const r = Math.round(Math.min(s.w, s.h) / 18);
    const dot = Math.max(1.5, 0.06 * r);
    const dx = ((t / 1000) * 0.35 * r) % r;
    const dy = (0.6 * dx) % r;
    ctx.save();
    ctx.globalAlpha = 0.35;
    ctx.fillStyle = mix(s.bg, s.ink, 0.5);
    ctx.beginPath();
    for (let y = dy - r; y < s.h + r; y += r) {
        for (let x = dx - r; x < s.w + r; x += r) {
            ctx.moveTo(x + dot, y);
            ctx.arc(x, y, dot, 0, 2 * Math.PI);
        }
    }
    ctx.fill();
    ctx.restore();
    stillVignette(ctx, s.w, s.h, s.bg, 0.85);
}

function shapes(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    const next = mulberry32(s.seed);
    const secs = t / 1000;
    for (let i = 0; i < 6; i++) {
        const x0 = next() * s.w;
        const y0 = next() * s.h;
        const size = Math.min(s.w, s.h) * (0.12 + 0.28 * next());
        const speed = 0.15 + 0.25 * next();
        const phase = next() * 2 * Math.PI;
        const ring = next() < 0.4;
        const x = x0 + size * 0.35 * Math.cos(secs * speed + phase);
        const y = y0 + size * 0.35 * Math.sin(0.8 * secs * speed + phase);
        if (ring) {
            ctx.strokeStyle = withAlpha(s.accent, 0.16);
            ctx.lineWidth = Math.max(2, 0.03 * size);
            ctx.beginPath();
            ctx.arc(x, y, 0.6 * size, 0, 2 * Math.PI);
            ctx.stroke();
        } else {
            const g = ctx.createRadialGradient(x, y, 0, x, y, size);
            g.addColorStop(0, withAlpha(s.accent, 0.22));
            g.addColorStop(1, withAlpha(s.accent, 0));
            ctx.fillStyle = g;
            ctx.fillRect(x - size, y - size, 2 * size, 2 * size);
        }
    }
}

function sweep(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    const f = ((((t + 400) % 3200) + 3200) % 3200) / 3200;
    const c = -s.h + f * (s.w + s.h) * 1.4;
    const g = ctx.createLinearGradient(c, 0, c + 0.5 * s.h, 0.5 * s.h);
    const light = mix(s.bg, s.ink, 0.5);
    g.addColorStop(0, withAlpha(light, 0));
    g.addColorStop(0.5, withAlpha(light, 0.1));
    g.addColorStop(1, withAlpha(light, 0));
    ctx.fillStyle = g;
    // The light lies in a band h wide across each row (x from c − y to c − y + h) and is clear
    // elsewhere, so only strips around the band are filled.
    const strips = 12;
    for (let i = 0; i < strips; i++) {
        const top = Math.floor((i * s.h) / strips);
        const bottom = Math.floor(((i + 1) * s.h) / strips);
        const left = Math.max(0, Math.floor(c - bottom) - 2);
        const right = Math.min(s.w, Math.ceil(c - top + s.h) + 2);
        if (right > left && bottom > top) ctx.fillRect(left, top, right - left, bottom - top);
    }
}

// Canvases of a reduced size repainted every frame (the gradient's), one per size.
const scratchLayers = new Map<string, AnyCanvas>();
const SCRATCH_LAYERS_KEPT = 2;

function scratchLayer(w: number, h: number): AnyCanvas {
    const key = `${w} ${h}`;
    const layer = scratchLayers.get(key) ?? makeCanvas(w, h);
    scratchLayers.delete(key);
    scratchLayers.set(key, layer);
    for (const old of scratchLayers.keys()) {
        if (scratchLayers.size <= SCRATCH_LAYERS_KEPT) break;
        scratchLayers.delete(old);
    }
    return layer;
}

/**
 * How many times smaller the gradient is painted: 4 at 1080p, none at 270 px and below. Its colours
 * change by well under a level over 4 pixels, so blocks of that size look the same as the smooth
 * painting, which costs five times as much at 1080p.
 */
export const gradientReduction = (w: number, h: number): number =>
    Math.min(4, Math.max(1, Math.floor(Math.min(w, h) / 270)));

function gradient(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    const f = gradientReduction(s.w, s.h);
    if (f === 1) return paintGradient(ctx, s, t);
    const w = Math.ceil(s.w / f);
    const h = Math.ceil(s.h / f);
    const layer = scratchLayer(w, h);
    const small = context2d(layer);
    small.setTransform(1, 0, 0, 1, 0, 0);
    small.clearRect(0, 0, w, h);
    // Each small pixel takes the colour at the centre of its block.
    small.setTransform(1 / f, 0, 0, 1 / f, 0, 0);
    paintGradient(small, s, t);
    ctx.save();
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(layer, 0, 0, w * f, h * f);
    ctx.restore();
}

/** The gradient backdrop at full size: a slowly turning linear gradient under a drifting light. */
export function paintGradient(ctx: Ctx2D, s: BackdropSpec, t: number): void {
    const angle = (((s.seed >>> 0) % 360) * Math.PI) / 180 + 0.12 * (t / 1000);
    const half = Math.hypot(s.w, s.h) / 2;
    const cx = s.w / 2;
    const cy = s.h / 2;
    const lin = ctx.createLinearGradient(
        cx - Math.cos(angle) * half,
        cy - Math.sin(angle) * half,
        cx + Math.cos(angle) * half,
        cy + Math.sin(angle) * half,
    );
    lin.addColorStop(0, s.bg);
    lin.addColorStop(0.55, mix(s.bg, s.accent, 0.18));
    lin.addColorStop(1, mix(s.bg, s.accent, 0.42));
    ctx.fillStyle = lin;
    ctx.fillRect(0, 0, s.w, s.h);
    const lx = s.w * (0.3 + 0.4 * (0.5 + 0.5 * Math.sin(t / 2600 + s.seed)));
    const radius = 0.6 * Math.max(s.w, s.h);
    const light = ctx.createRadialGradient(lx, 0.4 * s.h, 0, lx, 0.4 * s.h, radius);
    light.addColorStop(0, mix(s.bg, s.ink, 0.14));
    light.addColorStop(1, withAlpha(mix(s.bg, s.ink, 0.14), 0));
    ctx.fillStyle = light;
    ctx.fillRect(0, 0, s.w, s.h);
}

function footage(ctx: Ctx2D, s: BackdropSpec, t: number, picture: CanvasImageSource | null): void {
    if (!picture) {
        stillGlow(ctx, s.w, s.h, s);
        return;
    }
    const scale = 1.04 + 0.06 * Math.min(1, s.shotMs > 0 ? t / s.shotMs : 1);
    ctx.save();
    ctx.translate(s.w / 2, s.h / 2);
    ctx.scale(scale, scale);
    ctx.drawImage(picture, -s.w / 2, -s.h / 2, s.w, s.h);
    ctx.restore();
    ctx.fillStyle = withAlpha(s.bg, 0.62);
    ctx.fillRect(0, 0, s.w, s.h);
    stillVignette(ctx, s.w, s.h, s.bg, 0.7);
}

/** Paints the whole frame with the backdrop at time t; `picture` is the prepared "footage" picture. */
export function drawBackdrop(ctx: Ctx2D, s: BackdropSpec, t: number, picture: CanvasImageSource | null = null): void {
    const id = backdropId(s.backdrop);
    if (id === "plain") {
        ctx.fillStyle = s.bg;
        ctx.fillRect(0, 0, s.w, s.h);
        return;
    }
    if (id === "gradient") return gradient(ctx, s, t);
    if (id === "footage") return footage(ctx, s, t, picture);
    stillGlow(ctx, s.w, s.h, s);
    if (id === "grain") grain(ctx, s, t);
    else if (id === "grid") grid(ctx, s, t);
    else if (id === "shapes") shapes(ctx, s, t);
    else if (id === "sweep") sweep(ctx, s, t);
}
