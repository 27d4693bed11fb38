// The shared parts of pictures with words over them (opening hooks, photo treatments): a picture
// covering the frame under a zoom, shakes, flashes, darkenings, vignettes and text fitted to a width.
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";
import { stillLayer } from "../backdrops";
import { fillTextWithShadow } from "../text/textShadow";

export const clamp01 = (x: number): number => Math.min(1, Math.max(0, x));

/** 0 before s, 1 after s + d, linear between (times in seconds). */
export const ramp = (t: number, s: number, d: number): number => (d <= 0 ? (t >= s ? 1 : 0) : clamp01((t - s) / d));

/** The picture scaled to cover a w × h box at (x, y), times a zoom about its centre, shifted by (dx, dy). */
export function coverPicture(
    ctx: Ctx2D,
    picture: CanvasImageSource & { width: number; height: number },
    w: number,
    h: number,
    zoom = 1,
    dx = 0,
    dy = 0,
    x = 0,
    y = 0,
): void {
    const pw = picture.width;
    const ph = picture.height;
    if (!pw || !ph) return;
    const s = Math.max(w / pw, h / ph) * zoom;
    const dw = pw * s;
    const dh = ph * s;
    ctx.drawImage(picture, x + (w - dw) / 2 + dx, y + (h - dh) / 2 + dy, dw, dh);
}

/**
 * A picture as a canvas drawn by the processor, as the frames are. Every frame draws its picture
 * scaled, and a decoded bitmap may be kept where the engine fetches it back for each of those draws
 * (in WebKitGTK, most of a hook frame's cost); the copy is drawn from directly. The bitmap is let go.
 */
export function onProcessor(picture: AnyCanvas | ImageBitmap): AnyCanvas {
    if (!("close" in picture)) return picture;
    const canvas = makeCanvas(picture.width, picture.height);
    context2d(canvas).drawImage(picture, 0, 0);
    picture.close();
    return canvas;
}

/** A shake after time s of amplitude a pixels: fading out over 0.5 s. */
export function shakeAt(t: number, s: number, a: number): [number, number] {
    if (t < s) return [0, 0];
    const k = a * (1 - ramp(t, s, 0.5)) ** 2;
    return [Math.sin(93 * t) * k, Math.cos(71 * t) * k];
}

/** A white flash at s, of peak alpha, fading over its length. */
export function flash(ctx: Ctx2D, w: number, h: number, t: number, s: number, length: number, peak: number): void {
    if (t < s) return;
    const a = peak * (1 - ramp(t, s, length));
    if (a <= 0) return;
    ctx.fillStyle = `rgba(255,255,255,${a})`;
    ctx.fillRect(0, 0, w, h);
}

// Full-frame gradients cost the engine several milliseconds a frame at 1080p, copying a layer a
// fraction of one. The shading layers below are painted once and copied: the darkening as a
// one-pixel column stretched across (it changes only from top to bottom), the vignette at full
// strength and laid on at its alpha.
const columns = new Map<string, AnyCanvas>();
const COLUMNS_KEPT = 64;

/** Black towards the edges: from 0.3 of the shorter side to half the diagonal. */
export function darkEdges(ctx: Ctx2D, w: number, h: number, alpha = 0.55): void {
    if (alpha <= 0) return;
    const layer = stillLayer(`dark edges ${w}x${h}`, w, h, (c) => {
        const g = c.createRadialGradient(w / 2, h / 2, 0.3 * Math.min(w, h), w / 2, h / 2, Math.hypot(w, h) / 2);
        g.addColorStop(0, "rgba(0,0,0,0)");
        g.addColorStop(1, "rgba(0,0,0,1)");
        c.fillStyle = g;
        c.fillRect(0, 0, w, h);
    });
    const was = ctx.globalAlpha;
    ctx.globalAlpha = was * Math.min(1, alpha);
    ctx.drawImage(layer, 0, 0, w, h);
    ctx.globalAlpha = was;
}

/** Black over the frame, at alphas from top to middle to bottom. */
export function darken(ctx: Ctx2D, w: number, h: number, top: number, middle = top, bottom = top): void {
    const stops = [clamp01(top), clamp01(middle), clamp01(bottom)];
    if (stops.every((a) => a <= 0)) return;
    const key = `${h}:${stops.join(",")}`;
    let column = columns.get(key);
    if (!column) {
        column = makeCanvas(1, Math.max(1, Math.round(h)));
        const c = context2d(column);
        const g = c.createLinearGradient(0, 0, 0, column.height);
        stops.forEach((a, k) => g.addColorStop(k / 2, `rgba(0,0,0,${a})`));
        c.fillStyle = g;
        c.fillRect(0, 0, 1, column.height);
        if (columns.size >= COLUMNS_KEPT) columns.delete(columns.keys().next().value!);
        columns.set(key, column);
    }
    ctx.drawImage(column, 0, 0, w, h);
}

/** A font at a size: the face's CSS with "{size}" standing for the size. */
export type Face = (size: number) => string;

/** The size at which one line fits the width, shrinking by 5 % steps (never below 10 px). */
export function fitLine(ctx: Ctx2D, text: string, face: Face, size: number, maxWidth: number): number {
    let s = size;
    ctx.font = face(s);
    while (s > 10 && ctx.measureText(text).width > maxWidth) {
        s = Math.max(10, s * 0.95);
        ctx.font = face(s);
    }
    return s;
}

/** Words into at most maxLines lines of the width; what does not fit goes into the last line. */
export function wrapInto(ctx: Ctx2D, text: string, maxWidth: number, maxLines: number): string[] {
    const words = text.split(/\s+/).filter(Boolean);
    const lines: string[] = [];
    for (const word of words) {
        const last = lines[lines.length - 1];
        if (last !== undefined && (lines.length >= maxLines || ctx.measureText(`${last} ${word}`).width <= maxWidth))
            lines[lines.length - 1] = `${last} ${word}`;
        else lines.push(word);
    }
    return lines;
}

/** Wrapped lines and their size: shrinking by 7 % steps until every line fits (never below 12 px). */
export function fitWrapped(
    ctx: Ctx2D,
    text: string,
    face: Face,
    size: number,
    maxWidth: number,
    maxLines: number,
): { lines: string[]; size: number } {
    let s = size;
    for (;;) {
        ctx.font = face(s);
        const lines = wrapInto(ctx, text, maxWidth, maxLines);
        if (s <= 12 || lines.every((l) => ctx.measureText(l).width <= maxWidth)) return { lines, size: s };
        s = Math.max(12, s * 0.93);
    }
}

/** Fills text at (x, y) scaled about that point, at an alpha, with an optional glow or shadow. */
export function paintText(
    ctx: Ctx2D,
    text: string,
    x: number,
    y: number,
    o: { font: string; colour: string; alpha?: number; scale?: number; glow?: string; blur?: number; dy?: number },
): void {
    const alpha = clamp01(o.alpha ?? 1);
    if (alpha <= 0 || !text) return;
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.translate(x, y);
    const scale = o.scale ?? 1;
    if (scale !== 1) ctx.scale(scale, scale);
    ctx.font = o.font;
    ctx.fillStyle = o.colour;
    // A glow or shadow comes from a blurred copy made once per text, not from the canvas shadow.
    if (o.glow) fillTextWithShadow(ctx, text, 0, 0, { colour: o.glow, blur: o.blur ?? 0, offsetY: o.dy ?? 0 });
    else ctx.fillText(text, 0, 0);
    ctx.restore();
}

// Blurred rectangles for the soft shadows of prints, pages and devices, made once per size.
const shadows = new Map<string, AnyCanvas>();

/** A soft black shadow of a w × h rectangle at (x, y), blurred by `blur` pixels, at an alpha. */
export function softShadow(ctx: Ctx2D, x: number, y: number, w: number, h: number, blur: number, alpha: number): void {
    if (alpha <= 0 || w <= 0 || h <= 0) return;
    const pad = Math.ceil(1.5 * blur) + 2;
    const key = `${Math.round(w)}x${Math.round(h)}/${Math.round(blur)}`;
    let copy = shadows.get(key);
    if (!copy) {
        copy = makeCanvas(Math.round(w) + 2 * pad, Math.round(h) + 2 * pad);
        const c = context2d(copy);
        c.shadowColor = "#000000";
        c.shadowBlur = blur;
        c.shadowOffsetX = copy.width;
        c.fillStyle = "#000000";
        c.fillRect(pad - copy.width, pad, Math.round(w), Math.round(h));
        if (shadows.size > 24) shadows.clear();
        shadows.set(key, copy);
    }
    const was = ctx.globalAlpha;
    ctx.globalAlpha = was * alpha;
    ctx.drawImage(copy, x - pad, y - pad, w + 2 * pad, h + 2 * pad);
    ctx.globalAlpha = was;
}
