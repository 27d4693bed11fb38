// The drawn wipes laid over a cut: pencil scribbles, marker strokes or an ink blot cover the frame,
// hold it solid for a moment and clear off again, on a transparent canvas. Every random-looking
// detail comes from a generator with a fixed seed per kind, so each frame can be drawn again.
import type { Ctx2D } from "../canvas";
import { mulberry32 } from "../math/random";

export const WIPE_MS = 800;

/** Seeds of the wipes that draw random shapes. */
export const SCRIBBLE_SEED = 17;
export const INK_SEED = 29;

/** The span of the wipe's progress during which the frame is one solid fill. */
const COVERED_FROM = 0.44;
const UNCOVER_FROM = 0.56;

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));
/** Covering: fast at first, settling as it closes. */
const coverEase = (x: number) => 1 - (1 - clamp01(x)) ** 2;
/** Uncovering: slow at first, gathering pace. */
const uncoverEase = (x: number) => clamp01(x) ** 2;

/** The wipe's colours: a pencil grey, the caption highlight for the marker, an ink black. */
export function wipeColour(kind: string, highlight: string | undefined): string {
    if (kind === "scribble") return "#2b2b30";
    if (kind === "ink") return "#111118";
    const h = highlight?.trim();
    return h ? h : "#8b5cf6";
}

interface Point {
    x: number;
    y: number;
}

/** A polyline with its running lengths, so a share of it can be drawn. */
interface Polyline {
    points: Point[];
    at: number[];
    length: number;
}

function polyline(points: Point[]): Polyline {
    const at = [0];
    for (let i = 1; i < points.length; i++) {
        const a = points[i - 1]!;
        const b = points[i]!;
        at.push(at[i - 1]! + Math.hypot(b.x - a.x, b.y - a.y));
    }
    return { points, at, length: at[at.length - 1] ?? 0 };
}

function pointAt(line: Polyline, d: number): Point {
    const { points, at } = line;
    let i = 1;
    while (i < points.length - 1 && at[i]! < d) i++;
    const a = points[i - 1]!;
    const b = points[i]!;
    const span = at[i]! - at[i - 1]!;
    const f = span > 0 ? clamp01((d - at[i - 1]!) / span) : 0;
    return { x: a.x + (b.x - a.x) * f, y: a.y + (b.y - a.y) * f };
}

/** Adds the part of the polyline between the shares `from` and `to` of its length to the path. */
function tracePart(ctx: Ctx2D, line: Polyline, from: number, to: number, dy = 0): void {
    if (!(to > from) || line.points.length < 2) return;
    const start = from * line.length;
    const end = to * line.length;
    const p = pointAt(line, start);
    ctx.moveTo(p.x, p.y + dy);
    for (let i = 1; i < line.points.length; i++) {
        if (line.at[i]! <= start) continue;
        if (line.at[i]! >= end) break;
        ctx.lineTo(line.points[i]!.x, line.points[i]!.y + dy);
    }
    const q = pointAt(line, end);
    ctx.lineTo(q.x, q.y + dy);
}

interface Scribble {
    main: Polyline;
    jittered: Polyline;
    width: number;
}

const scribbles = new Map<string, Scribble>();

/** The scribble's one path of zigzag rows across a frame, and a jittered copy for the shading pass. */
function scribbleOf(w: number, h: number): Scribble {
    const key = `${w}x${h}`;
    const known = scribbles.get(key);
    if (known) return known;
    const rand = mulberry32(SCRIBBLE_SEED);
    const W = h / 6.5;
    const gap = 0.58 * W;
    const slant = 0.24 * h;
    const points: Point[] = [];
    for (let row = 0, y = -0.12 * h - 0.3 * W; y - slant / 2 <= h + W; row++, y += gap) {
        const n = 8 + Math.floor(rand() * 6);
        const amp = W * (0.3 + 0.45 * rand());
        for (let j = 0; j < n; j++) {
            const f = row % 2 === 0 ? j / (n - 1) : 1 - j / (n - 1);
            const x = -W + (w + 2 * W) * f + (rand() - 0.5) * 0.2 * W;
            const side = j % 2 === 0 ? -1 : 1;
            points.push({ x, y: y + slant * (f - 0.5) + side * amp + (rand() - 0.5) * 0.2 * W });
        }
    }
    const jittered = points.map((p) => ({ x: p.x + (rand() - 0.5) * 0.3 * W, y: p.y + (rand() - 0.5) * 0.3 * W }));
    const made = { main: polyline(points), jittered: polyline(jittered), width: W };
    if (scribbles.size > 8) scribbles.clear();
    scribbles.set(key, made);
    return made;
}

/** The parts of a path that show: from its start to the covering share, and from the uncovering share to its end. */
function strokeShown(ctx: Ctx2D, line: Polyline, cover: number, uncover: number, dy = 0): void {
    ctx.beginPath();
    if (uncover > 0) tracePart(ctx, line, uncover, 1, dy);
    else tracePart(ctx, line, 0, cover, dy);
    ctx.stroke();
}

function drawScribble(
    ctx: Ctx2D,
    w: number,
    h: number,
    cover: number,
    uncover: number,
    colour: string,
    onFill = false,
): void {
    const s = scribbleOf(w, h);
    const W = s.width;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    // On a fill of its own colour the wide pass would not show.
    if (!onFill) {
        ctx.strokeStyle = colour;
        ctx.lineWidth = W;
        strokeShown(ctx, s.main, cover, uncover);
    }
    ctx.strokeStyle = "rgba(0,0,0,0.35)";
    ctx.lineWidth = 0.22 * W;
    strokeShown(ctx, s.jittered, cover, uncover);
    ctx.strokeStyle = "rgba(255,255,255,0.08)";
    ctx.lineWidth = 0.12 * W;
    strokeShown(ctx, s.main, cover, uncover, -0.3 * W);
}

function drawMarker(ctx: Ctx2D, w: number, h: number, i: number, colour: string): void {
    const W = (h / 6) * 1.75;
    ctx.lineCap = "round";
    ctx.strokeStyle = colour;
    ctx.lineWidth = W;
    for (let k = 0; k < 6; k++) {
        const grown = coverEase((i - 0.04 * k) / 0.2);
        const eaten = uncoverEase((i - UNCOVER_FROM - 0.04 * k) / 0.2);
        if (!(grown > eaten)) continue;
        const y = ((k + 0.5) / 6) * h;
        const x0 = -W;
        const y0 = y + 0.18 * h;
        const dx = w + 2 * W;
        const dy = -0.36 * h;
        ctx.beginPath();
        ctx.moveTo(x0 + dx * eaten, y0 + dy * eaten);
        ctx.lineTo(x0 + dx * grown, y0 + dy * grown);
        ctx.stroke();
    }
}

interface Ink {
    phase: number;
    drops: { angle: number; distance: number; size: number }[];
}

function inkOf(): Ink {
    const rand = mulberry32(INK_SEED);
    const phase = rand() * Math.PI * 2;
    const drops = Array.from({ length: 22 }, () => ({
        angle: rand() * Math.PI * 2,
        distance: 1.05 + 0.5 * rand(),
        size: 0.02 + 0.05 * rand(),
    }));
    return { phase, drops };
}

const INK = inkOf();

function blotPath(ctx: Ctx2D, cx: number, cy: number, r: number): void {
    const { phase } = INK;
    for (let k = 0; k < 48; k++) {
        const a = (k / 48) * Math.PI * 2;
        const rr =
            r * (1 + 0.07 * Math.sin(5 * a + phase) + 0.04 * Math.sin(11 * a + 2 * phase) + 0.025 * Math.sin(23 * a));
        const x = cx + Math.cos(a) * rr;
        const y = cy + Math.sin(a) * rr;
        if (k === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
    }
    ctx.closePath();
}

function drawInk(ctx: Ctx2D, w: number, h: number, cover: number, uncover: number, colour: string): void {
    const cx = 0.56 * w;
    const cy = 0.46 * h;
    const max =
        1.15 * Math.max(Math.hypot(cx, cy), Math.hypot(w - cx, cy), Math.hypot(cx, h - cy), Math.hypot(w - cx, h - cy));
    ctx.fillStyle = colour;
    ctx.beginPath();
    if (uncover > 0) {
        // Draining: the whole frame less a hole growing from the centre.
        ctx.rect(0, 0, w, h);
        ctx.arc(cx, cy, 1.08 * max * uncover, 0, Math.PI * 2);
        ctx.fill("evenodd");
        return;
    }
    const r = max * cover;
    if (r > 0) blotPath(ctx, cx, cy, r);
    const grow = clamp01(cover / 0.3);
    for (const d of INK.drops) {
        const size = max * d.size * grow;
        if (!(size > 0)) continue;
        const x = cx + Math.cos(d.angle) * d.distance * r;
        const y = cy + Math.sin(d.angle) * d.distance * r;
        ctx.moveTo(x + size, y);
        ctx.arc(x, y, size, 0, Math.PI * 2);
    }
    ctx.fill();
}

/** Paints the wipe of a kind at tMs into a transparent w × h canvas. */
export function drawWipe(ctx: Ctx2D, kind: string, w: number, h: number, tMs: number, colour: string): void {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.clearRect(0, 0, w, h);
    const i = clamp01(tMs / WIPE_MS);
    const solid = i >= COVERED_FROM && i <= UNCOVER_FROM;
    const cover = solid || i > UNCOVER_FROM ? 1 : coverEase(i / COVERED_FROM);
    const uncover = i > UNCOVER_FROM ? uncoverEase((i - UNCOVER_FROM) / (1 - UNCOVER_FROM)) : 0;
    if (solid) {
        ctx.fillStyle = colour;
        ctx.fillRect(0, 0, w, h);
        if (kind === "scribble") drawScribble(ctx, w, h, 1, 0, colour, true);
        return;
    }
    if (kind === "scribble") drawScribble(ctx, w, h, cover, uncover, colour);
    else if (kind === "marker") drawMarker(ctx, w, h, i, colour);
    else if (kind === "ink") drawInk(ctx, w, h, cover, uncover, colour);
}

/** The size of a wipe clip: half the frame, each side even and at least 2. */
export function wipeSize(width: number, height: number): { width: number; height: number } {
    const half = (side: number) => Math.max(2, Math.round(side / 4) * 2);
    return { width: half(width), height: half(height) };
}

/** Frames of a wipe clip at a frame rate: 0.8 s of them, at least 3. */
export const wipeFrames = (fps: number): number => Math.max(3, Math.round(0.8 * fps));
