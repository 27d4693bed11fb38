// The treatments that set words over the picture: headline, chapter, place stamp, pointed label,
// lower third, pull quote, split panel, big number and boxed words. Each line slides up inside its
// own box as it enters and, when the clip lasts the whole shot, slides away before the shot ends.
import { easeInCubic, easeInOutCubic as inOut, easeOutCubic as out, easeOutQuint } from "../math/easing";
import { isLight } from "../math/colour";
import { figureText, readFigure } from "../math/numbers";
import { clamp01, coverPicture, darkEdges, fitWrapped, ramp } from "../hooks/stage";
import type { Stage } from "./stageOf";

const SPOTS: Record<string, [number, number]> = {
    "top-left": [0.26, 0.28],
    top: [0.5, 0.28],
    "top-right": [0.74, 0.28],
    left: [0.26, 0.5],
    center: [0.5, 0.52],
    right: [0.74, 0.5],
    "bottom-left": [0.26, 0.68],
    bottom: [0.5, 0.68],
    "bottom-right": [0.74, 0.68],
};

/** Base size and side margin of the words. */
const baseSize = (st: Stage) => (st.tall ? 0.12 : 0.13) * Math.min(st.w, st.h);
const marginOf = (st: Stage) => (st.tall ? 0.08 : 0.065) * st.w;

/** How far line k has come in (0..1) and gone out (0..1) at the stage's time. */
export function lineMotion(st: Stage, k: number, start: number): { inn: number; gone: number } {
    const inn = easeOutQuint(ramp(st.T, start + 0.095 * k, 0.62));
    if (!st.i.exit) return { inn, gone: 0 };
    // Every line is away a little before the clip ends, the later lines a little later.
    const from = st.total - 0.5 + 0.045 * k;
    const length = Math.max(0.05, Math.min(0.42, st.total - 0.02 - from));
    return { inn, gone: easeInCubic(ramp(st.T, from, length)) };
}

/** The picture covering the frame, pushing in over the clip (from a filtered copy when given). */
function pushIn(st: Stage, copy?: string, alpha = 1): void {
    const { ctx, w, h, s } = st;
    const picture = (copy && s.copies[copy]) || s.pictures[0]!;
    ctx.save();
    ctx.globalAlpha = alpha;
    coverPicture(ctx, picture, w, h, 1.04 + 0.07 * clamp01(st.T / st.total));
    ctx.restore();
}

interface Lines {
    lines: string[];
    size: number;
}

/** Draws lines sliding up inside their boxes: x is the anchor of the alignment, y the top of the first. */
function slideLines(
    st: Stage,
    block: Lines,
    x: number,
    y: number,
    o: { font: (s: number) => string; colour: string; align: CanvasTextAlign; start: number; lead?: number },
): number {
    const { ctx } = st;
    const lineH = block.size * (o.lead ?? 1.12);
    block.lines.forEach((line, k) => {
        const { inn, gone } = lineMotion(st, k, o.start);
        if (inn <= 0 || gone >= 1) return;
        const top = y + k * lineH;
        ctx.save();
        ctx.beginPath();
        ctx.rect(0, top - 0.1 * lineH, st.w, lineH * 1.15);
        ctx.clip();
        ctx.font = o.font(block.size);
        ctx.fillStyle = o.colour;
        ctx.textAlign = o.align;
        ctx.textBaseline = "top";
        ctx.direction = st.i.rtl ? "rtl" : "ltr";
        ctx.fillText(line, x, top + (1 - inn) * lineH - gone * lineH);
        ctx.restore();
    });
    return y + lineH * block.lines.length;
}

/** Lines of a text wrapped into the width at a size (shrinking until they fit). */
function block(
    st: Stage,
    text: string | undefined,
    font: (s: number) => string,
    size: number,
    width: number,
    max: number,
): Lines {
    if (!text) return { lines: [], size };
    return fitWrapped(st.ctx, text, font, size, width, max);
}

/** The kicker: caps with an accent bar beside it, or between two accent rules when centred. */
function kickerLine(
    st: Stage,
    text: string | undefined,
    x: number,
    y: number,
    centred: boolean,
    start: number,
): number {
    if (!text) return y;
    const { ctx, i, f } = st;
    const size = 0.3 * baseSize(st);
    const q = out(ramp(st.T, start, 0.45));
    const { gone } = lineMotion(st, 0, start);
    const alpha = q * (1 - gone);
    if (alpha <= 0) return y + size * 1.6;
    const word = f.caps(text);
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.font = f.body(700)(size);
    ctx.textBaseline = "top";
    ctx.fillStyle = i.accent ?? "#FFE44D";
    const tw = ctx.measureText(word).width;
    if (centred) {
        const rule = 0.6 * size * 4 * q;
        ctx.fillRect(x - tw / 2 - size - rule, y + size * 0.45, rule, 0.12 * size);
        ctx.fillRect(x + tw / 2 + size, y + size * 0.45, rule, 0.12 * size);
        ctx.textAlign = "center";
        ctx.fillStyle = "#ffffff";
        ctx.fillText(word, x, y);
    } else {
        const dir = i.rtl ? -1 : 1;
        ctx.fillRect(i.rtl ? x - 0.18 * size : x, y, 0.18 * size, size);
        ctx.textAlign = i.rtl ? "right" : "left";
        ctx.fillStyle = "#ffffff";
        ctx.fillText(word, x + dir * 0.6 * size, y);
    }
    ctx.restore();
    return y + size * 1.6;
}

function lowerGradient(st: Stage, from: number, alpha = 0.85): void {
    const { ctx, w, h } = st;
    const g = ctx.createLinearGradient(0, from * h, 0, h);
    g.addColorStop(0, "rgba(0,0,0,0)");
    g.addColorStop(1, `rgba(0,0,0,${alpha})`);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
}

function headline(st: Stage): void {
    const { w, h, i, f } = st;
    pushIn(st);
    lowerGradient(st, st.tall ? 0.3 : 0.33);
    const m = baseSize(st);
    const margin = marginOf(st);
    const width = w - 2 * margin;
    const x = i.rtl ? w - margin : margin;
    const align: CanvasTextAlign = i.rtl ? "right" : "left";
    const head = block(st, f.displayCase(i.text ?? ""), f.display, 1.1 * m, width, 3);
    const sub = block(st, i.sub, f.body(), 0.34 * m, width, 2);
    const subH = sub.lines.length * sub.size * 1.25;
    const headH = head.lines.length * head.size * 1.12;
    const kickerH = i.kicker ? 0.3 * m * 1.6 : 0;
    let y = h - margin - subH - headH - kickerH - (sub.lines.length ? 0.2 * m : 0);
    y = kickerLine(st, i.kicker, x, y, false, 0.15);
    y = slideLines(st, head, x, y, { font: f.display, colour: "#ffffff", align, start: 0.3 });
    slideLines(st, sub, x, y + 0.2 * m, {
        font: f.body(),
        colour: "rgba(255,255,255,0.86)",
        align,
        start: 0.6,
        lead: 1.25,
    });
}

function chapter(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    pushIn(st);
    const grey = inOut(ramp(T, 0, 0.9));
    pushIn(st, "grey", grey);
    ctx.fillStyle = `rgba(0,0,0,${0.45 * grey})`;
    ctx.fillRect(0, 0, w, h);
    darkEdges(ctx, w, h, 0.6 * grey);
    const m = baseSize(st);
    const big = (st.tall ? 0.42 : 0.36) * Math.min(w, h);
    let y = h * (st.tall ? 0.3 : 0.22);
    if (i.kicker && T >= 0.2 && lineMotion(st, 0, 0.2).gone < 1) {
        const { gone } = lineMotion(st, 0, 0.2);
        ctx.save();
        ctx.globalAlpha = out(ramp(T, 0.2, 0.4)) * (1 - gone);
        ctx.font = f.display(big);
        ctx.textAlign = "center";
        ctx.textBaseline = "top";
        ctx.strokeStyle = i.accent ?? "#FFE44D";
        ctx.lineWidth = Math.max(2, 0.02 * big);
        ctx.strokeText(i.kicker, w / 2, y);
        const fill = inOut(ramp(T, 0.8, 0.6));
        if (fill > 0) {
            ctx.beginPath();
            ctx.rect(0, y + big * (1 - fill), w, big * fill + 0.2 * big);
            ctx.clip();
            ctx.fillStyle = i.accent ?? "#FFE44D";
            ctx.fillText(i.kicker, w / 2, y);
        }
        ctx.restore();
        y += big * 1.05;
    } else if (i.kicker) y += big * 1.05;
    const head = block(st, f.displayCase(i.text ?? ""), f.display, 0.8 * m, w - 2 * marginOf(st), 2);
    y = slideLines(st, head, w / 2, y, { font: f.display, colour: "#ffffff", align: "center", start: 0.5 });
    const sub = block(st, i.sub, f.body(), 0.32 * m, w - 2 * marginOf(st), 2);
    slideLines(st, sub, w / 2, y + 0.2 * m, {
        font: f.body(),
        colour: "rgba(255,255,255,0.86)",
        align: "center",
        start: 0.8,
    });
}

function pin(st: Stage, x: number, y: number, r: number): void {
    const { ctx } = st;
    ctx.fillStyle = st.i.accent ?? "#FFE44D";
    ctx.beginPath();
    ctx.arc(x, y, r, Math.PI, 0);
    ctx.lineTo(x, y + 2.2 * r);
    ctx.closePath();
    ctx.fill();
    ctx.fillStyle = "rgba(0,0,0,0.55)";
    ctx.beginPath();
    ctx.arc(x, y, 0.4 * r, 0, Math.PI * 2);
    ctx.fill();
}

function placeStamp(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    pushIn(st);
    lowerGradient(st, 0.45);
    const m = baseSize(st);
    const margin = marginOf(st);
    const size = 0.55 * m;
    const text = f.caps(i.text ?? "");
    const per = Math.min(0.055, 1.4 / Math.max(1, text.length));
    const shown = text.slice(0, Math.floor(Math.max(0, T - 0.5) / per));
    const { gone } = lineMotion(st, 0, 0.5);
    const alpha = (1 - gone) * ramp(T, 0.3, 0.2);
    if (alpha <= 0) return;
    const y = h - margin - 1.6 * size - (i.sub ? 0.7 * size : 0);
    ctx.save();
    ctx.globalAlpha = alpha;
    const px = i.rtl ? w - margin - 0.4 * size : margin + 0.4 * size;
    pin(st, px, y + 0.35 * size, 0.35 * size);
    const x = i.rtl ? px - 0.8 * size : px + 0.8 * size;
    ctx.font = f.display(size);
    ctx.textAlign = i.rtl ? "right" : "left";
    ctx.textBaseline = "top";
    ctx.direction = i.rtl ? "rtl" : "ltr";
    ctx.fillStyle = "#ffffff";
    ctx.fillText(shown, x, y);
    const tw = ctx.measureText(shown).width;
    const typedEnd = 0.5 + per * text.length;
    if (T < typedEnd + 0.6 && Math.floor(T / 0.3) % 2 === 0) {
        ctx.fillStyle = i.accent ?? "#FFE44D";
        ctx.fillRect(i.rtl ? x - tw - 0.12 * size : x + tw + 0.06 * size, y, 0.08 * size, size);
    }
    const full = ctx.measureText(text).width;
    const line = out(ramp(T, typedEnd, 0.4)) * full;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(i.rtl ? x - line : x, y + 1.15 * size, line, 0.06 * size);
    if (i.sub) {
        ctx.globalAlpha = alpha * out(ramp(T, typedEnd + 0.2, 0.45));
        ctx.font = f.body(600)(0.42 * size);
        ctx.fillText(f.caps(i.sub), x, y + 1.35 * size);
    }
    ctx.restore();
}

function pointLabel(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    pushIn(st);
    const [sx, sy] = SPOTS[i.spot ?? "center"] ?? SPOTS.center!;
    const size = (st.tall ? 0.08 : 0.075) * Math.min(w, h);
    const spot = { x: sx * w, y: sy * h };
    // The words sit towards the middle from the spot, above it when it is low and below when high.
    const above = sy >= 0.5;
    const tx = w * (0.5 + (sx - 0.5) * 0.6);
    const ty = above ? spot.y - 0.26 * h : spot.y + 0.2 * h;
    const lines = [i.text ?? "", i.sub ?? ""].filter(Boolean);
    let end = 0.3;
    const { gone } = lineMotion(st, 0, 0.3);
    if (gone >= 1) return;
    ctx.save();
    ctx.globalAlpha = 1 - gone;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.direction = i.rtl ? "rtl" : "ltr";
    lines.forEach((line, k) => {
        const per = Math.min(0.045, 1.3 / Math.max(1, line.length));
        const shown = line.slice(0, Math.floor(Math.max(0, T - end) / per));
        end += per * line.length;
        const font = f.hand(k === 0 ? size : 0.75 * size);
        ctx.font = font;
        const y = ty + k * size * 1.05;
        ctx.shadowColor = "rgba(0,0,0,0.6)";
        ctx.shadowBlur = 0.4 * size;
        ctx.lineWidth = 0.08 * size;
        ctx.strokeStyle = "rgba(0,0,0,0.85)";
        ctx.strokeText(shown, tx, y);
        ctx.shadowColor = "transparent";
        ctx.fillStyle = "#ffffff";
        ctx.fillText(shown, tx, y);
    });
    const grow = out(ramp(T, end, 0.42));
    if (grow > 0) {
        const fromY = above ? ty + size * (lines.length - 0.3) : ty - 0.7 * size;
        const cx = (tx + spot.x) / 2 + (spot.x >= tx ? 0.12 : -0.12) * w;
        const cy = (fromY + spot.y) / 2;
        const steps = 24;
        const pts: [number, number][] = [];
        for (let k = 0; k <= steps * grow; k++) {
            const q = k / steps;
            pts.push([
                (1 - q) ** 2 * tx + 2 * (1 - q) * q * cx + q * q * spot.x,
                (1 - q) ** 2 * fromY + 2 * (1 - q) * q * cy + q * q * spot.y,
            ]);
        }
        for (const [colour, width] of [
            ["rgba(0,0,0,0.8)", 0.14 * size],
            ["#ffffff", 0.07 * size],
        ] as const) {
            ctx.strokeStyle = colour;
            ctx.lineWidth = width;
            ctx.lineCap = "round";
            ctx.beginPath();
            pts.forEach(([x, y], k) => (k === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
            if (grow >= 1 && pts.length > 1) {
                const [ax, ay] = pts[pts.length - 2]!;
                const a = Math.atan2(spot.y - ay, spot.x - ax);
                const l = 0.35 * size;
                ctx.moveTo(spot.x - l * Math.cos(a - 0.5), spot.y - l * Math.sin(a - 0.5));
                ctx.lineTo(spot.x, spot.y);
                ctx.lineTo(spot.x - l * Math.cos(a + 0.5), spot.y - l * Math.sin(a + 0.5));
            }
            ctx.stroke();
        }
    }
    ctx.restore();
}

function lowerThird(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    pushIn(st);
    const m = baseSize(st);
    const margin = marginOf(st);
    const size = 0.42 * m;
    const { gone } = lineMotion(st, 0, 0.1);
    if (gone >= 1) return;
    ctx.save();
    ctx.globalAlpha = 1 - gone;
    ctx.font = f.display(size);
    const name = f.displayCase(i.text ?? "");
    const nameW = ctx.measureText(name).width + 0.8 * size;
    ctx.font = f.body(700)(0.5 * size);
    const role = f.caps(i.sub ?? "");
    const roleW = role ? ctx.measureText(role).width + 0.8 * size : 0;
    const boxH = 1.5 * size;
    const roleH = 0.95 * size;
    const y = h - margin - boxH - (role ? roleH : 0);
    const x = i.rtl ? w - margin : margin;
    const dir = i.rtl ? -1 : 1;
    const bar = out(ramp(T, 0.1, 0.35));
    ctx.fillStyle = i.accent ?? "#FFE44D";
    ctx.fillRect(
        i.rtl ? x - 0.16 * size : x,
        y + (boxH + roleH) * (1 - bar),
        0.16 * size,
        (boxH + (role ? roleH : 0)) * bar,
    );
    const bx = x + dir * 0.28 * size;
    const open = out(ramp(T, 0.3, 0.45));
    if (open > 0) {
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(i.rtl ? bx - nameW * open : bx, y, nameW * open, boxH);
        ctx.save();
        ctx.beginPath();
        ctx.rect(i.rtl ? bx - nameW * open : bx, y, nameW * open, boxH);
        ctx.clip();
        ctx.font = f.display(size);
        ctx.fillStyle = "#111111";
        ctx.textBaseline = "middle";
        ctx.textAlign = i.rtl ? "right" : "left";
        ctx.fillText(name, bx + dir * 0.4 * size, y + boxH / 2);
        ctx.restore();
    }
    const open2 = out(ramp(T, 0.55, 0.45));
    if (role && open2 > 0) {
        ctx.fillStyle = "rgba(12,12,16,0.88)";
        ctx.fillRect(i.rtl ? bx - roleW * open2 : bx, y + boxH, roleW * open2, roleH);
        ctx.save();
        ctx.beginPath();
        ctx.rect(i.rtl ? bx - roleW * open2 : bx, y + boxH, roleW * open2, roleH);
        ctx.clip();
        ctx.font = f.body(700)(0.5 * size);
        ctx.fillStyle = i.accent ?? "#FFE44D";
        ctx.textBaseline = "middle";
        ctx.textAlign = i.rtl ? "right" : "left";
        ctx.fillText(role, bx + dir * 0.4 * size, y + boxH + roleH / 2);
        ctx.restore();
    }
    ctx.restore();
}

function darkBlur(st: Stage): void {
    pushIn(st, "blur");
    st.ctx.fillStyle = "rgba(0,0,0,0.5)";
    st.ctx.fillRect(0, 0, st.w, st.h);
    darkEdges(st.ctx, st.w, st.h, 0.55);
}

function pullQuote(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    darkBlur(st);
    const m = baseSize(st);
    const head = block(st, i.text, f.display, 0.6 * m, w - 2 * marginOf(st), 4);
    const lineH = head.size * 1.12;
    const blockH = lineH * head.lines.length;
    const top = h / 2 - blockH / 2 + 0.3 * m;
    const q = out(ramp(T, 0.1, 0.5));
    const { gone } = lineMotion(st, 0, 0.1);
    ctx.save();
    ctx.globalAlpha = q * (1 - gone);
    if (ctx.globalAlpha > 0) {
        ctx.font = f.quote(2.6 * m);
        ctx.fillStyle = i.accent ?? "#FFE44D";
        ctx.textAlign = "center";
        ctx.textBaseline = "alphabetic";
        ctx.fillText("\u201c", w / 2, top + 0.9 * m);
    }
    ctx.restore();
    const y = slideLines(st, head, w / 2, top, { font: f.display, colour: "#ffffff", align: "center", start: 0.35 });
    kickerLine(st, i.sub, w / 2, y + 0.35 * m, true, 0.35 + 0.095 * head.lines.length + 0.3);
}

function splitPanel(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    const slide = inOut(ramp(T, 0, 0.7));
    const panel = i.panel ?? "#111318";
    ctx.fillStyle = panel;
    ctx.fillRect(0, 0, w, h);
    ctx.save();
    if (st.tall) ctx.translate(0, (-h / 4) * slide);
    else ctx.translate((-w / 4) * slide, 0);
    coverPicture(ctx, st.s.pictures[0]!, w, h, 1.04 + 0.07 * clamp01(T / st.total));
    ctx.restore();
    const px = st.tall ? 0 : w - (w / 2) * slide;
    const py = st.tall ? h - (h / 2) * slide : 0;
    const pw = st.tall ? w : w / 2;
    const ph = st.tall ? h / 2 : h;
    ctx.fillStyle = panel;
    ctx.fillRect(px, py, pw, ph);
    ctx.fillStyle = i.accent ?? "#FFE44D";
    if (st.tall) ctx.fillRect(0, py, w, 0.012 * h);
    else ctx.fillRect(px, 0, 0.008 * w, h);
    if (slide < 0.6) return;
    const ink = isLight(panel) ? "#111111" : "#FFFFFF";
    const m = baseSize(st) * 0.85;
    const pad = 0.08 * pw;
    const width = pw - 2 * pad;
    const x = i.rtl ? px + pw - pad : px + pad;
    const align: CanvasTextAlign = i.rtl ? "right" : "left";
    const head = block(st, f.displayCase(i.text ?? ""), f.display, m, width, st.tall ? 3 : 4);
    const sub = block(st, i.sub, f.body(), 0.32 * m, width, 3);
    const total =
        (i.kicker ? 0.3 * m * 1.6 : 0) +
        head.lines.length * head.size * 1.12 +
        sub.lines.length * sub.size * 1.25 +
        0.2 * m;
    let y = py + ph / 2 - total / 2;
    y = kickerLine(st, i.kicker, x, y, false, 0.6);
    y = slideLines(st, head, x, y, { font: f.display, colour: ink, align, start: 0.75 });
    slideLines(st, sub, x, y + 0.2 * m, { font: f.body(), colour: ink, align, start: 1.05, lead: 1.25 });
}

/** The big number's text at a share of its count: its prefix, separators and decimals kept. */
export function bigStatText(heading: string, countShare: number): { number: string; rest: string } {
    const figure = readFigure(heading);
    if (!figure) return { number: heading, rest: "" };
    return { number: figureText(figure, countShare), rest: figure.rest };
}

function bigStat(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    darkBlur(st);
    const m = baseSize(st);
    const size = (st.tall ? 0.3 : 0.27) * Math.min(w, h);
    const { number, rest } = bigStatText(i.text ?? "", ramp(T, 0.2, 1.3));
    const { gone } = lineMotion(st, 0, 0.2);
    let y = h / 2 - size * 0.7;
    kickerLine(st, i.kicker, w / 2, y - 0.6 * m, true, 0.1);
    ctx.save();
    ctx.globalAlpha = out(ramp(T, 0.2, 0.3)) * (1 - gone);
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    ctx.font = f.display(size);
    const fitted = Math.min(size, (size * (w - 2 * marginOf(st))) / Math.max(1, ctx.measureText(number).width));
    ctx.font = f.display(fitted);
    ctx.fillStyle = i.accent ?? "#FFE44D";
    if (ctx.globalAlpha > 0) ctx.fillText(number, w / 2, y);
    ctx.restore();
    y += fitted * 1.05;
    const restBlock = block(st, f.displayCase(rest), f.display, 0.45 * m, w - 2 * marginOf(st), 1);
    y = slideLines(st, restBlock, w / 2, y, { font: f.display, colour: "#ffffff", align: "center", start: 0.9 });
    const sub = block(st, i.sub, f.body(), 0.32 * m, w - 2 * marginOf(st), 2);
    slideLines(st, sub, w / 2, y + 0.2 * m, {
        font: f.body(),
        colour: "rgba(255,255,255,0.86)",
        align: "center",
        start: 1.1,
        lead: 1.25,
    });
}

function boxedWords(st: Stage): void {
    const { ctx, w, h, i, f, T } = st;
    pushIn(st);
    lowerGradient(st, 0.2, 0.75);
    const m = baseSize(st);
    const margin = marginOf(st);
    const head = block(st, f.displayCase(i.text ?? ""), f.display, 0.62 * m, w - 2 * margin - 0.6 * m, 4);
    const lineH = head.size * 1.3;
    const y = h - margin - lineH * head.lines.length;
    const x = i.rtl ? w - margin : margin;
    const tag = out(ramp(T, 0.1, 0.45)) * (1 - lineMotion(st, 0, 0.1).gone);
    if (i.kicker && tag > 0) {
        const size = 0.3 * m;
        ctx.save();
        ctx.globalAlpha = tag;
        ctx.font = f.body(700)(size);
        const word = f.caps(i.kicker);
        const tw = ctx.measureText(word).width + 0.8 * size;
        ctx.fillStyle = i.accent ?? "#FFE44D";
        ctx.fillRect(i.rtl ? x - tw : x, y - 2 * size, tw, 1.5 * size);
        ctx.fillStyle = "#111111";
        ctx.textBaseline = "middle";
        ctx.textAlign = i.rtl ? "right" : "left";
        ctx.fillText(word, i.rtl ? x - 0.4 * size : x + 0.4 * size, y - 1.25 * size);
        ctx.restore();
    }
    head.lines.forEach((line, k) => {
        const grow = out(ramp(T, 0.25 + 0.16 * k, 0.52));
        const { gone } = lineMotion(st, k, 0.25);
        if (grow <= 0 || gone >= 1) return;
        ctx.save();
        ctx.globalAlpha = 1 - gone;
        ctx.font = f.display(head.size);
        const bw = (ctx.measureText(line).width + 0.5 * head.size) * grow;
        const top = y + k * lineH;
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(i.rtl ? x - bw : x, top, bw, head.size * 1.2);
        ctx.beginPath();
        ctx.rect(i.rtl ? x - bw : x, top, bw, head.size * 1.2);
        ctx.clip();
        ctx.fillStyle = "#111111";
        ctx.textBaseline = "middle";
        ctx.textAlign = i.rtl ? "right" : "left";
        ctx.fillText(line, i.rtl ? x - 0.25 * head.size : x + 0.25 * head.size, top + head.size * 0.62);
        ctx.restore();
    });
}

export const TEXT_KINDS: Record<string, (st: Stage) => void> = {
    headline,
    chapter,
    "place-stamp": placeStamp,
    "point-label": pointLabel,
    "lower-third": lowerThird,
    "pull-quote": pullQuote,
    "split-panel": splitPanel,
    "big-stat": bigStat,
    "boxed-words": boxedWords,
};
