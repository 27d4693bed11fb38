// Painting the live stage: a picture under its camera, a whole frame pushed in by the punch after a plain cut, the
// previous shot drawn over the start of the next by an overlapping transition, and the caption with its spoken word.
// Every function draws the same pixels for the same arguments.

import { makeCanvas, context2d, type AnyCanvas, type Ctx2D } from "../canvas";
import { smoothstep } from "../math/easing";
import { drawWipe } from "../wipes/drawWipe";

export interface CameraView {
    zoom: number;
    /** Pan fractions: 0 = the left (top) edge of the picture in view, 1 = the right (bottom) edge. */
    x: number;
    y: number;
}

/** Something drawn: a picture, a video element or a canvas, with its own size. */
export interface Source {
    source: CanvasImageSource;
    width: number;
    height: number;
}

/** Paints one shot's content over the whole w × h frame. */
export type ShotPainter = (ctx: Ctx2D, w: number, h: number) => void;

/** Bands a "slice" transition tears the previous picture into. */
export const SLICE_BANDS = 8;

const clamp01 = (v: number) => (v <= 0 ? 0 : v >= 1 ? 1 : v);

/** The part of a picture of w × h in view for a camera, in the picture's pixels. */
export function cropOf(view: CameraView, w: number, h: number): { sx: number; sy: number; sw: number; sh: number } {
    const sw = w / view.zoom;
    const sh = h / view.zoom;
    return { sx: (w - sw) * view.x, sy: (h - sh) * view.y, sw, sh };
}

/**
 * The part of a picture the frame shows: the picture is first cut to the frame's shape around its centre (as the
 * renderer fills the frame), then the camera takes its crop of that.
 */
export function frameCrop(src: Source, view: CameraView, w: number, h: number) {
    const frame = w / h;
    const own = src.width / src.height;
    const bw = own > frame ? src.height * frame : src.width;
    const bh = own > frame ? src.height : src.width / frame;
    const c = cropOf(view, bw, bh);
    return { sx: (src.width - bw) / 2 + c.sx, sy: (src.height - bh) / 2 + c.sy, sw: c.sw, sh: c.sh };
}

/** A still picture filling the frame under its camera. */
export function pictureShot(src: Source, view: CameraView = { zoom: 1, x: 0.5, y: 0.5 }): ShotPainter {
    return (ctx, w, h) => {
        const c = frameCrop(src, view, w, h);
        ctx.drawImage(src.source, c.sx, c.sy, c.sw, c.sh, 0, 0, w, h);
    };
}

/**
 * The 2D context the live stage paints on, held in the computer's memory rather than on the graphics card: WebKitGTK
 * draws a default canvas through OpenGL, where a frame with the look's grain (an overlay blend over the whole frame)
 * costs several times as much under a software GL driver, and the stage has to fit a 60 Hz frame on any machine.
 */
export function liveContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) throw new Error("no 2D canvas context");
    return ctx;
}

/** A sentence on a dark frame, for shots with nothing to show. */
export function messageShot(text: string): ShotPainter {
    return (ctx, w, h) => {
        ctx.fillStyle = "#111114";
        ctx.fillRect(0, 0, w, h);
        ctx.fillStyle = "#a1a1aa";
        ctx.font = `${Math.round(h * 0.04)}px Inter, sans-serif`;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(text, w / 2, h / 2);
    };
}

let scratch: { canvas: AnyCanvas; ctx: Ctx2D } | undefined;

const isPageCanvas = (c: AnyCanvas): c is HTMLCanvasElement =>
    typeof HTMLCanvasElement !== "undefined" && c instanceof HTMLCanvasElement;

/**
 * Keeps a canvas in its page, out of sight: WebKit applies a 2D context's filter (the colour look's SVG filter among
 * them) only on a canvas that is rendered, and ignores it on a detached one or one not displayed.
 */
export function keepInPage(canvas: HTMLCanvasElement): void {
    if (canvas.isConnected) return;
    const s = canvas.style;
    s.position = "fixed";
    s.left = "0";
    s.top = "0";
    s.width = "0";
    s.height = "0";
    s.visibility = "hidden";
    s.pointerEvents = "none";
    canvas.setAttribute("aria-hidden", "true");
    canvas.ownerDocument.body.appendChild(canvas);
}

/** A scratch canvas of w × h, cleared, for drawing a shot before laying it over another. */
function layer(like: AnyCanvas, w: number, h: number): { canvas: AnyCanvas; ctx: Ctx2D } {
    // A page's canvas gets a canvas in the same page as its layer, so that filters naming the page's SVG elements
    // still apply there.
    const paged = isPageCanvas(like);
    if (
        !scratch ||
        scratch.canvas.width !== w ||
        scratch.canvas.height !== h ||
        isPageCanvas(scratch.canvas) !== paged
    ) {
        if (scratch && isPageCanvas(scratch.canvas)) scratch.canvas.remove();
        const canvas = paged ? like.ownerDocument.createElement("canvas") : makeCanvas(w, h);
        canvas.width = w;
        canvas.height = h;
        if (isPageCanvas(canvas)) keepInPage(canvas);
        scratch = { canvas, ctx: isPageCanvas(canvas) ? liveContext(canvas) : context2d(canvas) };
    }
    scratch.ctx.setTransform(1, 0, 0, 1, 0, 0);
    scratch.ctx.globalAlpha = 1;
    scratch.ctx.filter = "none";
    scratch.ctx.clearRect(0, 0, w, h);
    return scratch;
}

let wipeCanvas: { canvas: AnyCanvas; ctx: Ctx2D } | undefined;

/**
 * The previous shot over the start of the next, at progress 0..1 of the transition: a dissolve fades it out, whips
 * slide it away blurred, zoom-through scales it up and fades it, slices tear it into 8 bands, drawn wipes show it
 * until their strokes cover the frame and draw the strokes at quarter size.
 */
export function paintTransition(
    ctx: Ctx2D,
    w: number,
    h: number,
    kind: string,
    progress: number,
    previous: ShotPainter,
    wipeColour = "#111111",
): void {
    const p = clamp01(progress);
    const { canvas, ctx: off } = layer(ctx.canvas, w, h);
    previous(off, w, h);
    ctx.save();
    switch (kind) {
        case "dissolve":
            ctx.globalAlpha = 1 - p;
            ctx.drawImage(canvas, 0, 0);
            break;
        case "whip":
        case "whip-right": {
            const dir = kind === "whip" ? -1 : 1;
            const e = smoothstep(p);
            ctx.filter = `blur(${Math.round(e * w * 0.02)}px)`;
            ctx.globalAlpha = 1 - e * 0.5;
            ctx.drawImage(canvas, dir * e * w, 0);
            break;
        }
        case "zoom-through": {
            const s = 1 + p;
            ctx.globalAlpha = 1 - p;
            ctx.translate(w / 2, h / 2);
            ctx.scale(s, s);
            ctx.drawImage(canvas, -w / 2, -h / 2);
            break;
        }
        case "slice": {
            const band = h / SLICE_BANDS;
            for (let i = 0; i < SLICE_BANDS; i++) {
                const dx = (i % 2 === 0 ? -1 : 1) * p * w;
                const y = Math.round(i * band);
                const bh = Math.round((i + 1) * band) - y;
                ctx.drawImage(canvas, 0, y, w, bh, dx, y, w, bh);
            }
            break;
        }
        case "scribble":
        case "marker":
        case "ink": {
            if (p < 0.5) ctx.drawImage(canvas, 0, 0);
            const qw = Math.max(1, Math.round(w / 4));
            const qh = Math.max(1, Math.round(h / 4));
            if (!wipeCanvas || wipeCanvas.canvas.width !== qw || wipeCanvas.canvas.height !== qh) {
                const c = makeCanvas(qw, qh);
                wipeCanvas = { canvas: c, ctx: context2d(c) };
            }
            drawWipe(wipeCanvas.ctx, kind, qw, qh, p * 800, wipeColour);
            ctx.drawImage(wipeCanvas.canvas, 0, 0, w, h);
            break;
        }
        default:
            break;
    }
    ctx.restore();
}

/** The whole frame pushed in about its centre by a scale (the punch after a plain cut). */
export function withPunch(ctx: Ctx2D, w: number, h: number, scale: number, paint: () => void): void {
    if (!(scale > 1)) {
        paint();
        return;
    }
    ctx.save();
    ctx.translate(w / 2, h / 2);
    ctx.scale(scale, scale);
    ctx.translate(-w / 2, -h / 2);
    paint();
    ctx.restore();
}

export interface CaptionLook {
    font: string;
    /** Sizes already scaled to the frame. */
    fontSize: number;
    outline: number;
    color: string;
    outlineColor: string;
    highlight: string;
    highlightBg: string;
    /** "text_color" or "background". */
    highlightStyle: string;
    /** "none", "pop", "ghost", "slide_up" or "karaoke". */
    animation: string;
    position: string;
    margin: number;
    sideMargin: number;
}

export interface CaptionLine {
    words: string[];
    active: number;
    /** The spoken word's scale (pop) and its drop below its place (slide-up), in pixels. */
    scale: number;
    rise: number;
    /** Karaoke: how far the spoken word is filled, 0..1. */
    fill: number;
}

/** The caption: its words on one line (shrunk to fit), the spoken word picked out by the caption's style. */
export function paintCaption(ctx: Ctx2D, w: number, h: number, line: CaptionLine, look: CaptionLook): void {
    if (line.words.length === 0) return;
    ctx.save();
    let size = look.fontSize;
    const font = () => `bold ${Math.round(size)}px "${look.font}", Inter, sans-serif`;
    ctx.font = font();
    const space = () => ctx.measureText(" ").width;
    const widths = () => line.words.map((word) => ctx.measureText(word).width);
    let ws = widths();
    const total = () => ws.reduce((a, b) => a + b, 0) + space() * (line.words.length - 1);
    const room = w - 2 * look.sideMargin;
    if (total() > room && room > 0) {
        size = (size * room) / total();
        ctx.font = font();
        ws = widths();
    }
    const y =
        look.position === "top"
            ? look.margin + size / 2
            : look.position === "center"
              ? h / 2
              : h - look.margin - size / 2;
    let x = (w - total()) / 2;
    ctx.textBaseline = "middle";
    ctx.textAlign = "left";
    ctx.lineJoin = "round";
    line.words.forEach((word, i) => {
        const active = i === line.active;
        const said = line.active >= 0 && i < line.active;
        const ww = ws[i]!;
        ctx.save();
        const cx = x + ww / 2;
        const cy = y + (active ? line.rise : 0);
        ctx.translate(cx, cy);
        if (active && line.scale !== 1) ctx.scale(line.scale, line.scale);
        if (look.animation === "ghost" && line.active >= 0 && i > line.active) ctx.globalAlpha = 0.45;
        if (active && look.highlightStyle === "background") {
            ctx.fillStyle = look.highlightBg;
            ctx.fillRect(-ww / 2 - size * 0.15, -size * 0.6, ww + size * 0.3, size * 1.2);
        }
        if (look.outline > 0) {
            ctx.strokeStyle = look.outlineColor;
            ctx.lineWidth = look.outline * 2;
            ctx.strokeText(word, -ww / 2, 0);
        }
        const highlighted = look.highlightStyle !== "background" && (active || (look.animation === "karaoke" && said));
        ctx.fillStyle = highlighted && !(look.animation === "karaoke" && active) ? look.highlight : look.color;
        ctx.fillText(word, -ww / 2, 0);
        if (active && look.animation === "karaoke" && look.highlightStyle !== "background") {
            ctx.beginPath();
            ctx.rect(-ww / 2, -size, ww * clamp01(line.fill), size * 2);
            ctx.clip();
            ctx.fillStyle = look.highlight;
            ctx.fillText(word, -ww / 2, 0);
        }
        ctx.restore();
        x += ww + space();
    });
    ctx.restore();
}

/** Where a layer clip sits and how much of it shows: its centre (fractions of the frame) and its opacity. */
export interface LayerPlace {
    x: number;
    y: number;
    alpha: number;
}

/**
 * A renderer's colour ("#rrggbb", "#rrggbbaa", "0xrrggbb", a name; each maybe with "@alpha") as the canvas takes it;
 * the fallback where the renderer would not take it either.
 */
export function canvasColour(colour: string, fallback = "white"): { css: string; alpha: number } {
    const text = colour.trim();
    const at = text.indexOf("@");
    const name = at < 0 ? text : text.slice(0, at);
    const alpha = at < 0 ? undefined : text.slice(at + 1);
    const valid =
        (/^(#|0x)([0-9a-f]{6}|[0-9a-f]{8})$/i.test(name) || /^[a-z]+$/i.test(name)) &&
        (alpha === undefined || (/^\d*\.?\d*$/.test(alpha) && /\d/.test(alpha)));
    if (!valid) return fallback === colour ? { css: "white", alpha: 1 } : canvasColour(fallback);
    const css = /^0x/i.test(name) ? `#${name.slice(2)}` : name;
    return { css, alpha: alpha === undefined ? 1 : Math.min(1, Number(alpha)) };
}

/** A picture or a video frame laid over the frame: `lw` wide (canvas pixels), as tall as its shape makes it. */
export function paintMediaLayer(ctx: Ctx2D, w: number, h: number, src: Source, lw: number, place: LayerPlace): void {
    if (!(place.alpha > 0) || !(src.width > 0) || !(src.height > 0)) return;
    const lh = (lw * src.height) / src.width;
    ctx.save();
    ctx.globalAlpha = Math.min(1, place.alpha);
    ctx.drawImage(src.source, place.x * w - lw / 2, place.y * h - lh / 2, lw, lh);
    ctx.restore();
}

export interface TextLayerLook {
    text: string;
    /** The font family and its size in canvas pixels. */
    font: string;
    size: number;
    colour: string;
    /** The colour when the renderer would not take `colour`. */
    fallbackColour?: string;
    /** Where the text starts from its anchor: "left", "right", or centred. */
    align?: string;
}

/**
 * A text layer as the renderer writes it: its lines start together, the block's left edge at the anchor ("left"), its
 * right edge ("right") or its middle, and its inked height centred on the anchor; moved by the entrance's offsets
 * (canvas pixels).
 */
export function paintTextLayer(
    ctx: Ctx2D,
    w: number,
    h: number,
    look: TextLayerLook,
    place: LayerPlace & { dx: number; dy: number },
): void {
    const lines = look.text.split("\n");
    if (!(place.alpha > 0) || lines.every((l) => l.trim() === "")) return;
    const { css, alpha } = canvasColour(look.colour, look.fallbackColour);
    ctx.save();
    ctx.font = `${look.size}px "${look.font}", sans-serif`;
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
    const metrics = lines.map((l) => ctx.measureText(l));
    const tw = Math.max(...metrics.map((m) => m.width));
    const lineHeight = (metrics[0]!.fontBoundingBoxAscent ?? look.size) + (metrics[0]!.fontBoundingBoxDescent ?? 0);
    const ascent = Math.max(...metrics.map((m) => m.actualBoundingBoxAscent));
    const descent = metrics[metrics.length - 1]!.actualBoundingBoxDescent;
    const th = ascent + (lines.length - 1) * lineHeight + descent;
    const left = place.x * w + (look.align === "left" ? 0 : look.align === "right" ? -tw : -tw / 2) + place.dx;
    const top = place.y * h - th / 2 + place.dy;
    ctx.globalAlpha = Math.min(1, place.alpha) * alpha;
    ctx.fillStyle = css;
    lines.forEach((line, i) => ctx.fillText(line, left, top + ascent + i * lineHeight));
    ctx.restore();
}

/** A shape layer: a filled box `bw` × `bh` (canvas pixels) centred on its place, in its colour at its alpha. */
export function paintShapeLayer(
    ctx: Ctx2D,
    w: number,
    h: number,
    colour: { css: string; alpha: number },
    bw: number,
    bh: number,
    place: LayerPlace,
): void {
    const { css, alpha } = colour;
    ctx.save();
    ctx.globalAlpha = Math.min(1, place.alpha) * alpha;
    ctx.fillStyle = css;
    ctx.fillRect(place.x * w - bw / 2, place.y * h - bh / 2, bw, bh);
    ctx.restore();
}
