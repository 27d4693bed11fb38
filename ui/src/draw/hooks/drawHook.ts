// The frames of the opening hook: four seconds over the video's first picture in one of eleven
// styles, each a pure function of the inputs, the loaded pictures and the time. The punch lands at
// 1.75 s; everything but the picture fades out over the last 0.45 s.
import { numbersInText } from "../../project/numbers";
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";
import { stillLayer } from "../backdrops";
import { cssFamily, type FaceRequest } from "../fonts/loadFaces";
import { easeInOutCubic as inOut, easeOutBack as back, easeOutCubic as out } from "../math/easing";
import { formatNumber } from "../math/numbers";
import { mulberry32 } from "../math/random";
import { fillTextWithShadow } from "../text/textShadow";
import type { HookInputs, HookPicture } from "./hookInputs";
import {
    clamp01,
    coverPicture,
    darkEdges,
    darken,
    type Face,
    fitLine,
    fitWrapped,
    flash,
    paintText,
    ramp,
    onProcessor,
    shakeAt,
    softShadow,
    wrapInto,
} from "./stage";

export const HIT = 1.75;
const END_FADE_AT = 3.55;
const RAPID_CUTS = [0.15, 0.95, 1.75];

// Fixed seeds of the styles' random details: each frame's generator is the seed XOR the frame's
// tick at the detail's own rate, so a frame is the same however often it is drawn.
export const GLITCH_SEED = 0x6c17c4;
export const COLD_FLICKER_SEED = 0x0c01d0;
export const COLD_GRAIN_SEED = 0x9a7e11;
export const PAPER_SEED = 0x5eed5;

const seeded = (seed: number, t: number, rate: number) => mulberry32((seed ^ Math.floor(t * rate)) >>> 0);

type Picture = AnyCanvas | ImageBitmap;

export interface HookPictures {
    pictures: Picture[];
    /** A soft copy of the first picture (focus). */
    soft?: AnyCanvas;
    /** The typed page (redacted). */
    paper?: AnyCanvas;
}

export const HOOK_PICTURE_FAILED = "The opening hook's picture could not be loaded.";

/** The page of the redacted file: paper with faint specks, its size by the frame's shape. */
export function redactedPaper(w: number, h: number): AnyCanvas {
    const tall = h > w;
    const pw = Math.round((tall ? 0.86 : 0.56) * w);
    const ph = Math.round((tall ? 0.34 : 0.62) * h);
    const canvas = makeCanvas(pw, ph);
    const ctx = context2d(canvas);
    ctx.fillStyle = "#efe9dc";
    ctx.fillRect(0, 0, pw, ph);
    const rand = mulberry32(PAPER_SEED);
    for (let k = 0; k < 1500; k++) {
        ctx.fillStyle = `rgba(90,70,40,${0.08 * rand()})`;
        const r = 0.6 + 1.6 * rand();
        ctx.fillRect(rand() * pw, rand() * ph, r, r);
    }
    return canvas;
}

/** The first picture shrunk to 1/24 and enlarged to 1/4 of its size: a soft copy. */
export function softCopy(picture: Picture): AnyCanvas {
    const small = makeCanvas(Math.max(1, Math.round(picture.width / 24)), Math.max(1, Math.round(picture.height / 24)));
    const s = context2d(small);
    s.imageSmoothingEnabled = true;
    s.imageSmoothingQuality = "high";
    s.drawImage(picture, 0, 0, small.width, small.height);
    const soft = makeCanvas(Math.max(1, Math.round(picture.width / 4)), Math.max(1, Math.round(picture.height / 4)));
    const c = context2d(soft);
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = "high";
    c.drawImage(small, 0, 0, soft.width, soft.height);
    return soft;
}

/**
 * Loads the hook's pictures (a video picture as its still at its time), each kept on a canvas the
 * processor draws from; one that fails is left out with a warning, and the hook draws on its
 * background. Makes the soft copy or the page the style needs.
 */
export async function loadHookPictures(
    inputs: HookInputs,
    load: (path: string, w: number, h: number, atMs?: number) => Promise<Picture>,
    warn: (message: string) => void = (m) => console.warn(m),
): Promise<HookPictures> {
    const pictures: Picture[] = [];
    for (const p of inputs.pictures as HookPicture[]) {
        try {
            pictures.push(
                typeof p === "string"
                    ? await load(p, inputs.w, inputs.h)
                    : await load(p.path, inputs.w, inputs.h, p.atMs),
            );
        } catch (error) {
            warn(`${HOOK_PICTURE_FAILED} (${String(error)})`);
        }
    }
    const out: HookPictures = { pictures: pictures.map(onProcessor) };
    if (inputs.style === "focus" && out.pictures[0]) out.soft = softCopy(out.pictures[0]);
    if (inputs.style === "redacted") out.paper = redactedPaper(inputs.w, inputs.h);
    return out;
}

/** The faces a hook paints with. */
export function hookFaces(inputs: Pick<HookInputs, "latin" | "font">): FaceRequest[] {
    if (!inputs.latin) return [{ family: inputs.font, weight: 700 }];
    return [
        { family: "Anton", weight: 400 },
        { family: "Amiri", weight: 700 },
        { family: "Courier Prime", weight: 700 },
        { family: "Inter", weight: 500 },
        { family: "Inter", weight: 500, style: "italic" },
        { family: "Inter", weight: 600 },
        { family: "Inter", weight: 700 },
    ];
}

interface Faces {
    display: Face;
    body: (weight?: number) => Face;
    italic: Face;
    serif: Face;
    mono: Face;
    /** The text as shown: upper case for Latin text. */
    up: (text: string) => string;
}

function facesOf(inputs: HookInputs): Faces {
    if (!inputs.latin) {
        const own: Face = (s) => `700 ${s}px ${cssFamily(inputs.font)}, sans-serif`;
        return { display: own, body: () => own, italic: own, serif: own, mono: own, up: (x) => x };
    }
    return {
        display: (s) => `400 ${s}px "Anton", "Bebas Neue", Impact, sans-serif`,
        body:
            (weight = 600) =>
            (s) =>
                `${weight} ${s}px "Inter", sans-serif`,
        italic: (s) => `italic 500 ${s}px "Inter", sans-serif`,
        serif: (s) => `700 ${s}px "Amiri", Georgia, serif`,
        mono: (s) => `700 ${s}px "Courier Prime", "Courier New", monospace`,
        up: (x) => x.toUpperCase(),
    };
}

/** Everything one frame needs. */
interface Frame {
    ctx: Ctx2D;
    i: HookInputs;
    p: HookPictures;
    t: number;
    w: number;
    h: number;
    u: number;
    tall: boolean;
    /** 1 until the end fade, then down to 0. */
    fade: number;
    f: Faces;
}

/** The picture covering the frame (or the background colour under a soft light). */
function background(fr: Frame, zoom: number, shake: [number, number] = [0, 0], picture = fr.p.pictures[0]): void {
    const { ctx, w, h } = fr;
    if (picture) {
        ctx.fillStyle = "#000000";
        ctx.fillRect(0, 0, w, h);
        coverPicture(ctx, picture, w, h, zoom, shake[0], shake[1]);
        return;
    }
    ctx.fillStyle = fr.i.bg;
    ctx.fillRect(0, 0, w, h);
    const g = ctx.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, Math.hypot(w, h) / 2);
    g.addColorStop(0, "rgba(255,255,255,.10)");
    g.addColorStop(1, "rgba(0,0,0,.35)");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
}

function withAlphaOf(colour: string, alpha: number): string {
    const m = /^#?([0-9a-f]{6})$/i.exec(colour.trim());
    if (!m) return colour;
    const n = parseInt(m[1]!, 16);
    return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${alpha})`;
}

function centreText(fr: Frame): void {
    fr.ctx.textAlign = "center";
    fr.ctx.textBaseline = "middle";
    fr.ctx.direction = fr.i.rtl ? "rtl" : "ltr";
    fr.ctx.letterSpacing = "0px";
}

/** A number counting up to the punch's first number, with its decimals; never below 1 when it ends at 1 or more. */
export function countedPunch(punch: string, p: number): string {
    const m = /\d[\d,]*(?:\.\d+)?/.exec(punch);
    if (!m) return punch;
    const target = Number(m[0].replace(/,/g, ""));
    if (!Number.isFinite(target)) return punch;
    const decimals = m[0].includes(".") ? m[0].split(".")[1]!.length : 0;
    let v = target * clamp01(p);
    if (target >= 1) v = Math.max(1, v);
    const text = formatNumber(v, decimals, m[0].includes(","));
    return punch.slice(0, m.index) + text + punch.slice(m.index + m[0].length);
}

const UNITS: [RegExp, number][] = [
    [/^(?:hours?|hrs?|h)$/i, 3600],
    [/^(?:minutes?|mins?|m)$/i, 60],
    [/^(?:seconds?|secs?|s)$/i, 1],
    [/^days?$/i, 86400],
];

/** The seconds a countdown's punch says ("15 minutes", "1 hour 30 minutes"); 60 when it says none. */
export function countdownSeconds(punch: string): number {
    let total = 0;
    const words = punch.toLowerCase().split(/[\s-]+/);
    let pending: string[] = [];
    for (const word of words) {
        const unit = UNITS.find(([re]) => re.test(word.replace(/[^\p{L}]/gu, "")));
        if (unit && pending.length > 0) {
            const n = numbersInText(pending.join(" "));
            if (n.length > 0) total += n[n.length - 1]! * unit[1];
            pending = [];
        } else pending.push(word);
    }
    return total > 0 ? total : 60;
}

const two = (n: number) => String(Math.floor(n)).padStart(2, "0");

/** The clock of a countdown with so many seconds left: h:m:s from an hour up, else m:s.hundredths. */
export function clockText(seconds: number, startSeconds: number): string {
    const s = Math.max(0, seconds);
    if (startSeconds >= 3600) return `${two(s / 3600)}:${two((s % 3600) / 60)}:${two(s % 60)}`;
    const hundredths = Math.floor(Math.round(s * 1000) / 10) % 100;
    return `${two(s / 60)}:${two(s % 60)}.${two(hundredths)}`;
}

// ---- statement, number, question -----------------------------------------------------------------------

function statement(fr: Frame): void {
    const { ctx, i, t, w, h, u, tall, fade, f } = fr;
    const zoom = 1 + 0.04 * inOut(ramp(t, 0, HIT)) + 0.1 * out(ramp(t, HIT, 0.22)) + 0.02 * ramp(t, HIT, 3);
    const tremble = 3 * u * ramp(t, 0.6, 1.15);
    const shake: [number, number] =
        t < HIT ? [Math.sin(93 * t) * tremble, Math.cos(71 * t) * tremble] : shakeAt(t, HIT, 22 * u);
    background(fr, zoom, shake);
    darken(ctx, w, h, 0.55 * fade + 0.1, 0.5 * fade + 0.05, 0.6 * fade + 0.1);
    centreText(fr);
    const punchSize = fitLine(ctx, f.up(i.punch), f.display, (tall ? 260 : 290) * u, 0.9 * w);
    const punchY = 0.54 * h;
    // The lead: its words pop in one by one above the punch.
    if (i.lead) {
        const fit = fitWrapped(ctx, f.up(i.lead), f.display, (tall ? 140 : 130) * u, 0.86 * w, tall ? 3 : 2);
        const lineH = fit.size * 1.08;
        const top = punchY - punchSize * 0.62 - lineH * fit.lines.length;
        const words = fit.lines.flatMap((l) => l.split(" "));
        const step = Math.min(0.32, 1.4 / Math.max(1, words.length));
        let k = 0;
        ctx.font = f.display(fit.size);
        fit.lines.forEach((line, li) => {
            const parts = line.split(" ");
            const space = ctx.measureText(" ").width;
            const widths = parts.map((p) => ctx.measureText(p).width);
            const total = widths.reduce((a, b) => a + b, 0) + space * (parts.length - 1);
            let x = w / 2 - total / 2;
            const order = i.rtl ? [...parts.keys()].reverse() : [...parts.keys()];
            for (const n of order) {
                const start = 0.12 + k * step;
                k++;
                const pop = ramp(t, start, 0.2);
                if (pop > 0)
                    paintText(ctx, parts[n]!, x + widths[n]! / 2, top + lineH * (li + 0.5), {
                        font: f.display(fit.size),
                        colour: "#ffffff",
                        alpha: Math.min(1, pop * 3) * fade,
                        scale: 1.35 - 0.35 * back(pop),
                        glow: "rgba(0,0,0,.6)",
                        blur: 18 * u,
                    });
                x += widths[n]! + space;
            }
        });
    }
    if (t >= HIT) {
        const land = out(ramp(t, HIT, 0.2));
        const pulse = t >= HIT + 0.3 ? 1 + 0.015 * Math.sin(5 * (t - HIT)) : 1;
        paintText(ctx, f.up(i.punch), w / 2, punchY, {
            font: f.display(punchSize),
            colour: i.accent,
            alpha: fade,
            scale: (2.3 - 1.3 * land) * pulse,
            glow: withAlphaOf(i.accent, 0.7),
            blur: 40 * u,
        });
    } else if (i.style === "number" && t >= 0.1) {
        const text = countedPunch(f.up(i.punch), inOut(ramp(t, 0.1, 1.6)));
        paintText(ctx, text, w / 2, punchY, {
            font: f.display(punchSize),
            colour: "#ffffff",
            alpha: fade,
            scale: 0.72 + 0.04 * Math.sin(30 * t),
        });
    }
    if (i.sub && t >= HIT + 0.25) {
        const p = out(ramp(t, HIT + 0.25, 0.4));
        const fit = fitWrapped(ctx, f.up(i.sub), f.body(), (tall ? 64 : 58) * u, 0.86 * w, 2);
        fit.lines.forEach((line, k) =>
            paintText(ctx, line, w / 2, punchY + punchSize * 0.66 + fit.size * 1.2 * k + 20 * u * (1 - p), {
                font: f.body()(fit.size),
                colour: "#ffffff",
                alpha: p * fade,
            }),
        );
    }
    flash(ctx, w, h, t, HIT, 0.28, 0.75);
    darkEdges(ctx, w, h, 0.5);
}

// ---- redacted ------------------------------------------------------------------------------------------

function redacted(fr: Frame): void {
    const { ctx, i, p, t, w, h, u, fade, f } = fr;
    background(fr, 1.05 + 0.04 * ramp(t, 0, 4.5), shakeAt(t, HIT, 12 * u));
    darken(ctx, w, h, 0.55 * fade);
    const paper = p.paper ?? redactedPaper(w, h);
    const pw = paper.width;
    const ph = paper.height;
    // The page and its shadow never move: they are turned once into a frame-size layer (the page is
    // the same for every clip of a frame size), and only the typing is drawn turned each frame.
    const page = stillLayer(`redacted page ${w}x${h}`, w, h, (c) => {
        c.translate(w / 2, h / 2);
        c.rotate(-0.015);
        softShadow(c, -pw / 2, -ph / 2 + 14 * u, pw, ph, 40 * u, 0.6);
        c.drawImage(paper, -pw / 2, -ph / 2);
    });
    ctx.save();
    ctx.globalAlpha = fade;
    ctx.drawImage(page, 0, 0);
    ctx.translate(w / 2, h / 2);
    ctx.rotate(-0.015);
    ctx.translate(-pw / 2, -ph / 2);
    const margin = 56 * u;
    const inner = pw - 2 * margin;
    ctx.textAlign = i.rtl ? "right" : "left";
    ctx.textBaseline = "top";
    ctx.direction = i.rtl ? "rtl" : "ltr";
    const x0 = i.rtl ? pw - margin : margin;
    const lead = fitWrapped(ctx, f.up(i.lead), f.mono, 84 * u, inner, 3);
    const leadH = lead.size * 1.2;
    const total = lead.lines.join("").length;
    const typed = Math.floor(total * ramp(t, 0.1, 1.15));
    let left = typed;
    let y = margin;
    ctx.fillStyle = "#1c1a17";
    ctx.font = f.mono(lead.size);
    let cursorAt: [number, number] | null = null;
    for (const line of lead.lines) {
        const shown = line.slice(0, Math.max(0, left));
        left -= line.length;
        ctx.fillText(shown, x0, y);
        if (cursorAt === null && (left < 0 || line === lead.lines[lead.lines.length - 1])) {
            const wdt = ctx.measureText(shown).width;
            cursorAt = [i.rtl ? x0 - wdt - lead.size * 0.6 : x0 + wdt, y];
        }
        y += leadH;
    }
    if (cursorAt && t < 1.3 && Math.floor(t * 6) % 2 === 0)
        ctx.fillRect(cursorAt[0], cursorAt[1], lead.size * 0.6, lead.size);
    // The punch under black bars that tear away at the hit.
    const punch = fitWrapped(ctx, f.up(i.punch), f.mono, 1.5 * lead.size, inner, 2);
    const punchTop = y + 0.4 * leadH;
    ctx.font = f.mono(punch.size);
    punch.lines.forEach((line, k) => {
        const ly = punchTop + k * punch.size * 1.2;
        if (t >= HIT) {
            ctx.fillStyle = "#9c1b12";
            ctx.fillText(line, x0, ly);
        }
        if (t >= 0.5) {
            const tear = out(ramp(t, HIT, 0.25));
            if (tear >= 1) return;
            const bw = Math.min(inner, ctx.measureText(line).width + 0.4 * punch.size);
            ctx.save();
            ctx.translate((i.rtl ? x0 - bw : x0) + tear * pw, ly);
            ctx.rotate(0.25 * tear);
            ctx.fillStyle = "#0d0d0d";
            ctx.fillRect(-0.2 * punch.size, -0.1 * punch.size, bw, punch.size * 1.15);
            ctx.restore();
        }
    });
    ctx.restore();
    flash(ctx, w, h, t, HIT, 0.2, 0.5);
    darkEdges(ctx, w, h);
}

// ---- countdown -----------------------------------------------------------------------------------------

function countdown(fr: Frame): void {
    const { ctx, i, t, w, h, u, tall, fade, f } = fr;
    background(fr, 1.03 + 0.03 * ramp(t, 0, 4.5) + 0.08 * out(ramp(t, HIT, 0.22)), shakeAt(t, HIT, 22 * u));
    const wash = t < HIT ? 0.18 : 0.25 + 0.12 * Math.max(0, Math.sin(2 * Math.PI * (t - HIT)));
    ctx.fillStyle = `rgba(150,0,0,${wash * fade})`;
    ctx.fillRect(0, 0, w, h);
    darken(ctx, w, h, 0.35 * fade);
    centreText(fr);
    if (i.lead && t >= 0.15) {
        const fit = fitWrapped(ctx, f.up(i.lead), f.display, (tall ? 84 : 76) * u, 0.86 * w, 2);
        const pop = back(ramp(t, 0.15, 0.3));
        const y0 = h / 2 - (tall ? 230 : 190) * u;
        fit.lines.forEach((line, k) =>
            paintText(ctx, line, w / 2, y0 + (k - (fit.lines.length - 1) / 2) * fit.size * 1.1, {
                font: f.display(fit.size),
                colour: "#ffffff",
                alpha: fade * Math.min(1, ramp(t, 0.15, 0.1)),
                scale: Math.max(0, pop),
            }),
        );
    }
    if (t >= HIT) {
        const start = countdownSeconds(i.punch);
        const text = clockText(start - (t - HIT), start);
        const size = fitLine(ctx, text.replace(/\d/g, "0"), f.mono, (tall ? 220 : 230) * u, 0.92 * w);
        paintClock(ctx, text, w / 2, h / 2, {
            font: f.mono(size),
            colour: "#ff3b30",
            alpha: fade,
            scale: 2 - out(ramp(t, HIT, 0.2)),
            glow: "rgba(255,40,30,.9)",
            blur: 40 * u,
        });
        const under = f.up(i.sub ?? i.punch);
        const p = out(ramp(t, HIT + 0.3, 0.35));
        if (p > 0) {
            const fit = fitWrapped(ctx, under, f.body(700), (tall ? 72 : 68) * u, 0.86 * w, 2);
            fit.lines.forEach((line, k) =>
                paintText(ctx, line, w / 2, h / 2 + 190 * u + k * fit.size * 1.2, {
                    font: f.body(700)(fit.size),
                    colour: "#ffffff",
                    alpha: p * fade,
                }),
            );
        }
    }
    flash(ctx, w, h, t, HIT, 0.25, 0.6);
    darkEdges(ctx, w, h, 0.6);
}

/**
 * Paints a running clock centred at (x, y) as `paintText` does, glyph by glyph: its text changes every
 * frame but its glyphs do not, so each glyph's glow is blurred once rather than the whole text anew.
 * The clock's face is monospaced, so the glyphs stand where the whole text would put them.
 */
function paintClock(
    ctx: Ctx2D,
    text: string,
    x: number,
    y: number,
    o: { font: string; colour: string; alpha: number; scale: number; glow: string; blur: number },
): void {
    const alpha = clamp01(o.alpha);
    if (alpha <= 0 || !text) return;
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.translate(x, y);
    ctx.scale(o.scale, o.scale);
    ctx.font = o.font;
    ctx.fillStyle = o.colour;
    ctx.textAlign = "left";
    ctx.direction = "ltr";
    let left = -ctx.measureText(text).width / 2;
    for (const glyph of text) {
        fillTextWithShadow(ctx, glyph, left, 0, { colour: o.glow, blur: o.blur, offsetY: 0 });
        left += ctx.measureText(glyph).width;
    }
    ctx.restore();
}

// ---- glitch --------------------------------------------------------------------------------------------

function glitchStrength(t: number): number {
    if (t >= HIT) return 1 - ramp(t, HIT, 0.6);
    return (t >= 0.3 && t <= 0.55) || (t >= 1.2 && t <= 1.35) ? 0.6 : 0;
}

function glitchText(
    fr: Frame,
    text: string,
    x: number,
    y: number,
    font: string,
    g: number,
    scale: number,
    rand: () => number,
): void {
    const { ctx, u, fade } = fr;
    const jx = (rand() * 2 - 1) * 15 * u * g;
    const jy = (rand() * 2 - 1) * 15 * u * g;
    const off = (4 + 26 * g) * u;
    ctx.save();
    ctx.globalCompositeOperation = "lighter";
    paintText(ctx, text, x + jx - off, y + jy, { font, colour: "rgba(255,0,60,.85)", alpha: fade, scale });
    paintText(ctx, text, x + jx + off, y + jy, { font, colour: "rgba(0,220,255,.85)", alpha: fade, scale });
    ctx.restore();
    paintText(ctx, text, x + jx, y + jy, { font, colour: "#ffffff", alpha: fade, scale });
}

function glitch(fr: Frame): void {
    const { ctx, i, t, w, h, u, tall, fade, f } = fr;
    const zoom = 1.04 + 0.04 * ramp(t, 0, 4.5) + 0.07 * out(ramp(t, HIT, 0.2));
    background(fr, zoom);
    const g = glitchStrength(t);
    const rand = seeded(GLITCH_SEED, t, 30);
    if (g > 0) {
        // Each band is the background drawn again shifted, inside the band: copying the canvas
        // onto itself would cost the engine a copy of the whole frame per band.
        for (let k = 0; k < 7; k++) {
            const bh = (10 + 70 * rand()) * u;
            const y = rand() * (h - bh);
            const dx = (rand() * 2 - 1) * 70 * u * g;
            ctx.save();
            ctx.beginPath();
            ctx.rect(0, Math.round(y), w, Math.max(1, Math.round(bh)));
            ctx.clip();
            background(fr, zoom, [dx, 0]);
            ctx.restore();
        }
    }
    darken(ctx, w, h, 0.45 * fade);
    centreText(fr);
    const punchFit = fitWrapped(ctx, f.up(i.punch), f.display, (tall ? 240 : 230) * u, 0.9 * w, tall ? 3 : 2);
    const punchLines = punchFit.lines;
    const punchH = punchFit.size * 1.05 * punchLines.length;
    if (i.lead && t >= 0.3) {
        const max = Math.min((tall ? 170 : 150) * u, 0.62 * punchFit.size);
        const fit = fitWrapped(ctx, f.up(i.lead), f.display, max, 0.86 * w, 2);
        const y0 =
            t >= HIT
                ? h / 2 - punchH / 2 - fit.size * (fit.lines.length + 0.2)
                : h / 2 - (fit.size * (fit.lines.length - 1)) / 2;
        fit.lines.forEach((line, k) =>
            glitchText(fr, line, w / 2, y0 + k * fit.size * 1.05, f.display(fit.size), g, 1, rand),
        );
    }
    if (t >= HIT) {
        const scale = 1.6 - 0.6 * ramp(t, HIT, 0.18);
        punchLines.forEach((line, k) =>
            glitchText(
                fr,
                line,
                w / 2,
                h / 2 + (k - (punchLines.length - 1) / 2) * punchFit.size * 1.05,
                f.display(punchFit.size),
                g,
                scale,
                rand,
            ),
        );
    }
    // The scan lines are one layer painted once and laid on at their alpha, not hundreds of thin fills a frame.
    const lines = stillLayer(`scan lines ${w}x${h}`, w, h, (c) => {
        c.fillStyle = "#000000";
        for (let y = 0; y < h; y += 4 * u) c.fillRect(0, y, w, 1.5 * u);
    });
    ctx.save();
    ctx.globalAlpha = 0.18 * fade;
    ctx.drawImage(lines, 0, 0);
    ctx.restore();
    darkEdges(ctx, w, h, 0.6);
}

// ---- cold open -----------------------------------------------------------------------------------------

function coldOpen(fr: Frame): void {
    const { ctx, i, t, w, h, u, tall, fade, f } = fr;
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, w, h);
    if (t < 0.3) return;
    const picture = fr.p.pictures[0];
    if (picture) {
        ctx.save();
        ctx.globalAlpha = 0.9 + 0.1 * seeded(COLD_FLICKER_SEED, t, 24)();
        coverPicture(ctx, picture, w, h, 1.02 + 0.05 * ramp(t, 0.3, 4.2));
        ctx.restore();
    } else background(fr, 1);
    ctx.fillStyle = "rgba(20,15,5,.35)";
    ctx.fillRect(0, 0, w, h);
    centreText(fr);
    const spread = (1 - out(ramp(t, 0.3, 1.2))) * 40 * u + 6 * u;
    const punch = f.up(i.punch);
    ctx.letterSpacing = `${spread}px`;
    const size = fitLine(ctx, punch, f.serif, (tall ? 130 : 150) * u, 0.9 * w);
    ctx.save();
    ctx.letterSpacing = `${spread}px`;
    paintText(ctx, punch, w / 2, h / 2, {
        font: f.serif(size),
        colour: "#f4ead2",
        alpha: fade * ramp(t, 0.3, 0.2),
        glow: "rgba(0,0,0,.7)",
        blur: 18 * u,
    });
    ctx.restore();
    ctx.letterSpacing = "0px";
    const line = out(ramp(t, 0.7, 0.6)) * 240 * u;
    if (line > 0) {
        ctx.fillStyle = withAlphaOf(i.accent, fade);
        ctx.fillRect(w / 2 - line / 2, h / 2 + size * 0.62, line, 4 * u);
    }
    const words = f.up(i.sub ?? i.lead);
    if (words && t >= 1.6) {
        const shown = words.slice(0, Math.ceil(words.length * ramp(t, 1.6, 1.4)));
        const bodySize = fitLine(ctx, words, f.italic, (tall ? 60 : 62) * u, 0.86 * w);
        paintText(ctx, shown, w / 2, h / 2 + (tall ? 180 : 170) * u, {
            font: f.italic(bodySize),
            colour: "#f4ead2",
            alpha: fade,
        });
    }
    flash(ctx, w, h, t, 0.3, 0.35, 0.9);
    const bar = (tall ? 0.07 : 0.1) * h;
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, w, bar);
    ctx.fillRect(0, h - bar, w, bar);
    const grain = seeded(COLD_GRAIN_SEED, t, 24);
    for (let k = 0; k < 1400; k++) {
        const light = grain() < 0.5;
        ctx.fillStyle = light ? "rgba(255,255,255,0.10)" : "rgba(0,0,0,0.14)";
        const s = (1 + 1.5 * grain()) * u;
        ctx.fillRect(grain() * w, grain() * h, s, s);
    }
    darkEdges(ctx, w, h, 0.6);
}

// ---- focus reveal --------------------------------------------------------------------------------------

function focus(fr: Frame): void {
    const { ctx, i, p, t, w, h, u, tall, fade, f } = fr;
    const sharp = out(ramp(t, HIT, 0.3));
    const zoom = 1.12 - 0.08 * out(ramp(t, HIT, 0.5)) + 0.03 * ramp(t, HIT, 3);
    // Once sharp, the picture covers the soft copy whole: the soft one is left out.
    if (p.soft && !(sharp >= 1 && p.pictures[0])) {
        background(fr, zoom, [0, 0], p.soft);
        if (sharp > 0 && p.pictures[0]) {
            ctx.save();
            ctx.globalAlpha = sharp;
            coverPicture(ctx, p.pictures[0], w, h, zoom, 0, 0);
            ctx.restore();
        }
    } else background(fr, zoom);
    darken(ctx, w, h, (0.5 - 0.15 * sharp) * fade);
    centreText(fr);
    const punchSize = fitLine(ctx, f.up(i.punch), f.display, (tall ? 260 : 280) * u, 0.9 * w);
    if (i.lead && t >= 0.2) {
        const q = out(ramp(t, 0.2, 0.5));
        const fit = fitWrapped(ctx, f.up(i.lead), f.display, (tall ? 96 : 100) * u, 0.86 * w, 2);
        const y0 = h / 2 - punchSize * 0.6 - fit.size * 1.1 * fit.lines.length;
        fit.lines.forEach((line, k) =>
            paintText(ctx, line, w / 2, y0 + (k + 0.5) * fit.size * 1.1 + 20 * u * (1 - q), {
                font: f.display(fit.size),
                colour: "#ffffff",
                alpha: q * fade,
            }),
        );
    }
    if (t >= 0.6) {
        const appear = ramp(t, 0.6, 0.5);
        const landed = sharp >= 1;
        paintText(ctx, f.up(i.punch), w / 2, h / 2, {
            font: f.display(punchSize),
            colour: landed ? i.accent : "#ffffff",
            alpha: appear * (0.35 + 0.65 * sharp) * fade,
            glow: landed ? withAlphaOf(i.accent, 0.7) : "rgba(255,255,255,.8)",
            blur: 40 * u,
        });
    }
    if (i.sub && t >= HIT + 0.15) {
        const q = out(ramp(t, HIT + 0.15, 0.4));
        const fit = fitWrapped(ctx, f.up(i.sub), f.body(), (tall ? 64 : 58) * u, 0.86 * w, 2);
        fit.lines.forEach((line, k) =>
            paintText(ctx, line, w / 2, h / 2 + punchSize * 0.66 + k * fit.size * 1.2, {
                font: f.body()(fit.size),
                colour: "#ffffff",
                alpha: q * fade,
            }),
        );
    }
    flash(ctx, w, h, t, HIT, 0.22, 0.45);
    darkEdges(ctx, w, h);
}

// ---- rapid fire ----------------------------------------------------------------------------------------

/** The rapid-fire beats: the hook's beats when there are two or more, else the punch; at most three. */
export const rapidBeats = (i: Pick<HookInputs, "beats" | "punch">): string[] =>
    (i.beats && i.beats.length >= 2 ? i.beats : [i.punch]).slice(0, 3);

/** The picture of beat k, and how a repeat of a picture is set apart: more zoom and a pan to one side. */
export function rapidShot(k: number, pictures: number): { picture: number; zoom: number; pan: number } {
    if (pictures <= 0) return { picture: -1, zoom: 0, pan: 0 };
    const repeat = k >= pictures;
    return { picture: k % pictures, zoom: repeat ? 0.15 : 0, pan: repeat ? (k % 2 === 1 ? 0.6 : -0.6) : 0 };
}

function rapidFire(fr: Frame): void {
    const { ctx, i, p, t, w, h, u, tall, fade, f } = fr;
    const beats = rapidBeats(i);
    const cuts = RAPID_CUTS.slice(RAPID_CUTS.length - beats.length);
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, w, h);
    let k = -1;
    cuts.forEach((c, n) => {
        if (t >= c) k = n;
    });
    if (k < 0) return;
    const cut = cuts[k]!;
    const shot = rapidShot(k, p.pictures.length);
    const zoom = 1.14 - 0.08 * out(ramp(t, cut, 0.3)) + 0.02 * ramp(t, cut, 3) + shot.zoom;
    const [sx, sy] = shakeAt(t, cut, 16 * u);
    const picture = p.pictures[shot.picture];
    if (picture) {
        const spare = Math.max(0, (Math.max(w / picture.width, h / picture.height) * zoom * picture.width - w) / 2);
        coverPicture(ctx, picture, w, h, zoom, sx + shot.pan * spare, sy);
    } else background(fr, zoom, [sx, sy]);
    const last = k === beats.length - 1;
    const textFade = last ? fade : 1;
    darken(ctx, w, h, 0.45 * textFade);
    centreText(fr);
    const fit = fitWrapped(ctx, f.up(beats[k]!), f.display, (tall ? 240 : 280) * u, 0.9 * w, 2);
    fit.lines.forEach((line, n) =>
        paintText(ctx, line, w / 2, h / 2 + (n - (fit.lines.length - 1) / 2) * fit.size * 1.05, {
            font: f.display(fit.size),
            colour: last ? i.accent : "#ffffff",
            alpha: textFade,
            scale: 1.5 - 0.5 * out(ramp(t, cut, 0.16)),
            glow: "rgba(0,0,0,.6)",
            blur: 18 * u,
        }),
    );
    flash(ctx, w, h, t, cut, 0.18, 0.55);
    darkEdges(ctx, w, h);
}

// ---- highlighter ---------------------------------------------------------------------------------------

function highlighter(fr: Frame): void {
    const { ctx, i, t, w, h, u, tall, fade, f } = fr;
    background(fr, 1.02 + 0.05 * inOut(ramp(t, 0, 4.5)));
    const g = ctx.createLinearGradient(i.rtl ? w : 0, 0, i.rtl ? 0 : w, 0);
    g.addColorStop(0, `rgba(0,0,0,${0.8 * fade})`);
    g.addColorStop(1, `rgba(0,0,0,${0.35 * fade})`);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
    const maxW = (tall ? 0.84 : 0.7) * w;
    const face = f.body(700);
    let size = (tall ? 116 : 120) * u;
    let lead: string[] = [];
    let punch: string[] = [];
    for (;;) {
        ctx.font = face(size);
        lead = i.lead ? wrapInto(ctx, f.up(i.lead), maxW, 3) : [];
        punch = wrapInto(ctx, f.up(i.punch), maxW, 2);
        while (lead.length + punch.length > 4 && lead.length > 1) lead = mergeLast(lead);
        const all = [...lead, ...punch];
        if (size <= 30 || all.every((l) => ctx.measureText(l).width <= maxW)) break;
        size = Math.max(30, size * 0.92);
    }
    const lines = [...lead, ...punch];
    const lineH = size * 1.25;
    const x = i.rtl ? w - (w - maxW) / 2 : (w - maxW) / 2;
    const top = h / 2 - (lineH * lines.length) / 2;
    ctx.textAlign = i.rtl ? "right" : "left";
    ctx.textBaseline = "middle";
    ctx.direction = i.rtl ? "rtl" : "ltr";
    ctx.letterSpacing = "0px";
    const stepK = 0.4 * Math.min(1, 3 / lines.length);
    lines.forEach((line, k) => {
        const q = out(ramp(t, 0.15 + stepK * k, 0.45));
        if (q <= 0) return;
        const y = top + lineH * (k + 0.5) + 24 * u * (1 - q);
        const isPunch = k >= lead.length;
        ctx.font = face(size);
        if (isPunch && t >= HIT) {
            const grow = inOut(ramp(t, HIT, 0.35));
            const lw = ctx.measureText(line).width + 0.3 * size;
            const bx = i.rtl ? x + 0.15 * size - lw * grow : x - 0.15 * size;
            ctx.save();
            ctx.globalAlpha = fade;
            ctx.fillStyle = i.accent;
            ctx.beginPath();
            const bh = size * 0.9;
            ctx.moveTo(bx + 0.1 * size, y - bh / 2);
            ctx.lineTo(bx + lw * grow, y - bh / 2 - 0.05 * size);
            ctx.lineTo(bx + lw * grow - 0.1 * size, y + bh / 2);
            ctx.lineTo(bx, y + bh / 2 + 0.05 * size);
            ctx.closePath();
            ctx.fill();
            ctx.restore();
        }
        const dark = isPunch && t >= HIT + 0.1;
        paintText(ctx, line, x, y, { font: face(size), colour: dark ? "#141414" : "#ffffff", alpha: q * fade });
    });
}

const mergeLast = (lines: string[]) => [...lines.slice(0, -2), `${lines[lines.length - 2]} ${lines[lines.length - 1]}`];

/**
 * The picture as a fill that lies where `coverPicture` at `zoom` would draw it, for shapes drawn
 * scaled by `scale` about the frame's centre.
 */
function picturePattern(
    ctx: Ctx2D,
    picture: Picture,
    w: number,
    h: number,
    zoom: number,
    scale: number,
): CanvasPattern | string {
    const pattern = ctx.createPattern(picture, "no-repeat");
    if (!pattern || !picture.width || !picture.height) return "#000000";
    const s = Math.max(w / picture.width, h / picture.height) * zoom;
    pattern.setTransform(
        new DOMMatrix()
            .translateSelf(w / 2, h / 2)
            .scaleSelf(1 / scale)
            .translateSelf((-picture.width * s) / 2, (-picture.height * s) / 2)
            .scaleSelf(s),
    );
    return pattern;
}

// ---- knockout ------------------------------------------------------------------------------------------

function knockout(fr: Frame): void {
    const { ctx, i, p, t, w, h, u, tall, fade, f } = fr;
    ctx.fillStyle = "#0b0b0d";
    ctx.fillRect(0, 0, w, h);
    const picture = p.pictures[0];
    const shown = t >= HIT ? 0.35 + 0.65 * inOut(ramp(t, HIT, 0.6)) : 0;
    if (picture && shown > 0) {
        ctx.save();
        ctx.globalAlpha = shown;
        coverPicture(ctx, picture, w, h, 1.08);
        ctx.restore();
    }
    centreText(fr);
    const punch = f.up(i.punch);
    const size = fitLine(ctx, punch, f.display, (tall ? 330 : 380) * u, 0.94 * w);
    const through = t >= HIT ? 30 ** inOut(ramp(t, HIT, 0.6)) : 1;
    const scale = (1 + 0.08 * ramp(t, 0, HIT)) * through;
    const letters = fade * (1 - ramp(t, HIT + 0.35, 0.25));
    if (letters > 0) {
        // The letters are filled with the picture as a pattern lying where the picture covers the
        // frame, whatever the letters' scale: one fill of their outlines, no layer composed apart.
        ctx.save();
        ctx.globalAlpha = letters;
        ctx.translate(w / 2, h / 2);
        ctx.scale(scale, scale);
        ctx.translate(-w / 2, -h / 2);
        ctx.font = f.display(size);
        ctx.fillStyle = picture ? picturePattern(ctx, picture, w, h, 1.08, scale) : i.accent;
        ctx.fillText(punch, w / 2, h / 2);
        ctx.restore();
    }
    const words = i.sub ?? i.lead;
    if (words && t >= HIT + 0.6) {
        const q = out(ramp(t, HIT + 0.6, 0.4));
        darken(ctx, w, h, 0.35 * q * fade);
        const fit = fitWrapped(ctx, f.up(words), f.display, (tall ? 110 : 120) * u, 0.86 * w, 2);
        fit.lines.forEach((line, k) =>
            paintText(ctx, line, w / 2, h / 2 + (k - (fit.lines.length - 1) / 2) * fit.size * 1.1, {
                font: f.display(fit.size),
                colour: "#ffffff",
                alpha: q * fade,
            }),
        );
    }
    darkEdges(ctx, w, h, 0.5);
}

/** The painting of each hook style. */
export const HOOK_PAINTERS: Record<string, (fr: Frame) => void> = {
    statement,
    number: statement,
    question: statement,
    redacted,
    countdown,
    glitch,
    "cold-open": coldOpen,
    focus,
    "rapid-fire": rapidFire,
    highlighter,
    knockout,
};

/** Paints the hook at t ms since its start. */
export function drawHook(ctx: Ctx2D, inputs: HookInputs, tMs: number, loaded: HookPictures): void {
    const w = inputs.w;
    const h = inputs.h;
    // The clip's time is scaled so that the whole clip spans the hook's four seconds.
    const t = (tMs / 1000) * (4000 / (inputs.clipMs || 4000));
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.shadowColor = "transparent";
    ctx.shadowBlur = 0;
    const fr: Frame = {
        ctx,
        i: inputs,
        p: loaded,
        t,
        w,
        h,
        u: Math.min(w, h) / 1080,
        tall: h > w,
        fade: 1 - ramp(t, END_FADE_AT, 0.4),
        f: facesOf(inputs),
    };
    (HOOK_PAINTERS[inputs.style] ?? statement)(fr);
}
