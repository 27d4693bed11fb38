// Drawing one frame of a mark in frame pixels: hand-drawn strokes on a thing (circle, underline, highlighter,
// cross, tick, arrow), a callout, a counter, a row of icons, a stamp, popping key words, a stick figure and a route
// with its vehicle. The frame is a pure function of the inputs and the time; random parts come from the mark's seed.

import type { AnyCanvas, Ctx2D } from "../canvas";
import { context2d, makeCanvas, roundedRect } from "../canvas";
import { findCharacter } from "../../tables/characters";
import { drawIcon } from "../icons/drawIcon";
import { easeInOutCubic, easeOutBack, easeOutCubic, progress } from "../math/easing";
import { mulberry32 } from "../math/random";
import { actionsAt, idleMotion, type ActionKey } from "../figures/actions";
import { drawFigure, type FigureLook, type FigureState } from "../figures/drawFigure";
import { drawProp, findProp } from "../props/drawProp";
import {
    arrowPoints,
    calloutLayout,
    circleRadii,
    counterAt,
    counterSize,
    counterText,
    figureLayout,
    FIGURE_UNITS,
    iconsLayout,
    routeLayout,
    stampSize,
    STAMP_SLAM,
    tickPoints,
    unitOf,
    wordLines,
    type MarkInputs,
    type Pt,
    type PxBox,
} from "./markLayout";

export const MARK_RED = "#ff3b30";
export const TICK_GREEN = "#34c759";
export const HIGHLIGHTER = "#ffe14d";
export const STAMP_RED = "#d7261e";
const WHITE = "#ffffff";
const OUTLINE = "rgba(10, 10, 22, 0.92)";
const SHADOW = "rgba(0, 0, 0, 0.55)";

type Inputs = Omit<MarkInputs, "rect" | "clipMs"> & Partial<Pick<MarkInputs, "rect" | "clipMs">>;

const eased = (t: number, start: number, len: number) => easeOutCubic(progress(t, start, len));
const boxOf = (i: Inputs): PxBox => i.box ?? [i.w * 0.4, i.h * 0.4, i.w * 0.6, i.h * 0.6];
const pointOf = (i: Inputs): Pt => i.at ?? [i.w / 2, i.h * 0.22];
const font = (i: Inputs, px: number, display = true) =>
    `${display ? i.type.weight : 600} ${px}px "${display ? i.type.display : i.type.body}", sans-serif`;

function shadowed(ctx: Ctx2D, u: number): void {
    ctx.shadowColor = SHADOW;
    ctx.shadowBlur = 8 * u;
}

/** Strokes a polyline up to a share of its length. */
function strokeShare(ctx: Ctx2D, pts: readonly Pt[], share: number): void {
    if (share <= 0 || pts.length < 2) return;
    const lens: number[] = [];
    let total = 0;
    for (let k = 1; k < pts.length; k++) {
        const d = Math.hypot(pts[k]![0] - pts[k - 1]![0], pts[k]![1] - pts[k - 1]![1]);
        lens.push(d);
        total += d;
    }
    let left = total * Math.min(1, share);
    ctx.beginPath();
    ctx.moveTo(pts[0]![0], pts[0]![1]);
    for (let k = 1; k < pts.length && left > 0; k++) {
        const d = lens[k - 1]!;
        const f = d > 0 ? Math.min(1, left / d) : 1;
        const [ax, ay] = pts[k - 1]!;
        const [bx, by] = pts[k]!;
        ctx.lineTo(ax + (bx - ax) * f, ay + (by - ay) * f);
        left -= d;
    }
    ctx.stroke();
}

const quad = (a: Pt, c: Pt, b: Pt, n = 40): Pt[] =>
    Array.from({ length: n + 1 }, (_, k) => {
        const s = k / n;
        return [
            (1 - s) ** 2 * a[0] + 2 * (1 - s) * s * c[0] + s * s * b[0],
            (1 - s) ** 2 * a[1] + 2 * (1 - s) * s * c[1] + s * s * b[1],
        ];
    });

function pen(ctx: Ctx2D, colour: string, width: number, u: number): void {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    shadowed(ctx, u);
}

/** Smooth noise in −1..1 around a loop, from the seed. */
function loopNoise(seed: number): (a: number) => number {
    const r = mulberry32(seed + 17);
    const waves = [1, 2, 3].map((k) => ({ k, amp: ((r() - 0.5) * 2) / k, ph: r() * Math.PI * 2 }));
    return (a) => waves.reduce((s, w) => s + w.amp * Math.sin(w.k * a + w.ph), 0) / 1.84;
}

function drawCircle(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const b = boxOf(i);
    const [rx, ry] = circleRadii(i);
    const cx = (b[0] + b[2]) / 2;
    const cy = (b[1] + b[3]) / 2;
    const noise = loopNoise(i.seed);
    const pts: Pt[] = Array.from({ length: 91 }, (_, k) => {
        const s = k / 90;
        const a = -2.2 + s * 1.14 * Math.PI * 2;
        const f = (1 + noise(a) * 0.1) * (1 + 0.06 * s);
        return [cx + Math.cos(a) * rx * f, cy + Math.sin(a) * ry * f];
    });
    pen(ctx, MARK_RED, 9 * u, u);
    strokeShare(ctx, pts, eased(t, 0, 520));
}

function drawUnderline(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const b = boxOf(i);
    const a: Pt = [b[0] - 6 * u, b[3] + 12 * u];
    const z: Pt = [b[2] + 8 * u, b[3] + 18 * u];
    const c: Pt = [(a[0] + z[0]) / 2, (a[1] + z[1]) / 2 + 0.03 * (b[2] - b[0])];
    pen(ctx, MARK_RED, 10 * u, u);
    strokeShare(ctx, quad(a, c, z), eased(t, 0, 380));
}

function drawHighlight(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const b = boxOf(i);
    const width = Math.max(26 * u, Math.min(90 * u, 0.55 * (b[3] - b[1])));
    const cy = (b[1] + b[3]) / 2;
    ctx.globalAlpha = 0.42;
    ctx.strokeStyle = HIGHLIGHTER;
    ctx.lineWidth = width;
    ctx.lineCap = "butt";
    strokeShare(
        ctx,
        [
            [b[0] - 8 * u, cy],
            [b[2] + 8 * u, cy],
        ],
        eased(t, 0, 460),
    );
}

function drawCross(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const b = boxOf(i);
    const dx = 0.12 * (b[2] - b[0]);
    const dy = 0.12 * (b[3] - b[1]);
    pen(ctx, MARK_RED, 12 * u, u);
    strokeShare(
        ctx,
        [
            [b[0] + dx, b[1] + dy],
            [b[2] - dx, b[3] - dy],
        ],
        eased(t, 0, 230),
    );
    strokeShare(
        ctx,
        [
            [b[2] - dx, b[1] + dy],
            [b[0] + dx, b[3] - dy],
        ],
        eased(t, 260, 230),
    );
}

function drawTick(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    pen(ctx, TICK_GREEN, 12 * u, u);
    strokeShare(ctx, tickPoints(i), eased(t, 0, 400));
}

function drawArrow(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const { start, control, end } = arrowPoints(i);
    pen(ctx, MARK_RED, 9 * u, u);
    strokeShare(ctx, quad(start, control, end), eased(t, 0, 440));
    const head = eased(t, 420, 200);
    if (head <= 0) return;
    const dir = Math.atan2(end[1] - control[1], end[0] - control[0]);
    for (const side of [-0.5, 0.5]) {
        const a = dir + Math.PI + side;
        strokeShare(ctx, [end, [end[0] + Math.cos(a) * 38 * u, end[1] + Math.sin(a) * 38 * u]], head);
    }
}

function typed(text: string, share: number): string {
    const chars = Array.from(text);
    return chars.slice(0, Math.round(chars.length * Math.max(0, Math.min(1, share)))).join("");
}

/** Text filled in a colour over an outline of the given width, fitted into a width. */
function outlinedText(
    ctx: Ctx2D,
    text: string,
    x: number,
    y: number,
    maxW: number,
    fill: string,
    outline: number,
): void {
    if (!text) return;
    ctx.lineJoin = "round";
    if (outline > 0) {
        ctx.strokeStyle = OUTLINE;
        ctx.lineWidth = outline;
        ctx.strokeText(text, x, y, maxW);
    }
    ctx.shadowColor = "transparent";
    ctx.fillStyle = fill;
    ctx.fillText(text, x, y, maxW);
}

function drawCallout(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const l = calloutLayout(i);
    const [dx, dy] = l.dot;
    const pop = progress(t, 0, 260);
    if (pop > 0) {
        shadowed(ctx, u);
        ctx.fillStyle = i.accent;
        ctx.beginPath();
        ctx.arc(dx, dy, 11 * u * Math.max(0, easeOutBack(pop)), 0, Math.PI * 2);
        ctx.fill();
        ctx.strokeStyle = WHITE;
        ctx.lineWidth = 3 * u;
        ctx.globalAlpha = pop;
        ctx.beginPath();
        ctx.arc(dx, dy, 22 * u, 0, Math.PI * 2);
        ctx.stroke();
        ctx.globalAlpha = 1;
    }
    const lineY = l.ty + 0.3 * l.titleSize;
    const knee: Pt = [l.right ? l.tx : l.tx + l.textW, lineY];
    const far: Pt = [l.right ? l.tx + l.textW : l.tx, lineY];
    pen(ctx, WHITE, 4 * u, u);
    strokeShare(ctx, [[dx, dy], knee, far], eased(t, 150, 450));
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    shadowed(ctx, u);
    ctx.font = font(i, l.titleSize);
    const title = i.type.upper ? (i.text ?? "").toUpperCase() : (i.text ?? "");
    outlinedText(ctx, typed(title, progress(t, 500, 500)), l.tx, l.ty, l.textW, WHITE, 0);
    if (i.sub) {
        shadowed(ctx, u);
        ctx.font = font(i, l.subSize, false);
        outlinedText(ctx, typed(i.sub, progress(t, 850, 700)), l.tx, lineY + 1.2 * l.subSize, l.textW, i.accent, 0);
    }
}

function drawCounter(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const c = counterText(i.text ?? "");
    if (!c) return;
    const final = counterAt(c, 1);
    const size = counterSize(i, final);
    const shown = counterAt(c, easeOutCubic(progress(t, 0, 900)));
    const pop = progress(t, 0, 320);
    if (pop <= 0) return;
    const [x, y] = pointOf(i);
    ctx.translate(x, y);
    const s = Math.max(0, easeOutBack(pop));
    ctx.scale(s, s);
    ctx.font = font(i, size);
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    shadowed(ctx, u);
    outlinedText(ctx, shown, 0, 0, Array.from(final).length * size * 0.56 * 1.1, i.accent, 24 * u);
}

function drawIcons(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const l = iconsLayout(i);
    const [x0, y0, x1, y1] = l.panel;
    const fade = progress(t, 0, 250);
    if (fade <= 0) return;
    ctx.save();
    ctx.globalAlpha = 0.38 * fade;
    ctx.fillStyle = "#0a0a16";
    roundedRect(ctx, x0, y0, x1 - x0, y1 - y0, 24 * u);
    ctx.fill();
    ctx.restore();
    const step = l.n > 1 ? Math.min(90, 800 / (l.n - 1)) : 0;
    const cell = l.size * 1.25;
    for (let k = 0; k < l.n; k++) {
        const row = Math.floor(k / l.perRow);
        const col = k % l.perRow;
        const inRow = Math.min(l.perRow, l.n - row * l.perRow);
        const cx = (x0 + x1) / 2 + (col - (inRow - 1) / 2) * cell;
        const cy = y0 + l.size * 0.25 + cell * (row + 0.5);
        const p = progress(t, 300 + step * k, 250);
        if (p <= 0) continue;
        const s = Math.max(0, easeOutBack(p));
        drawIcon(ctx, i.icon, cx, cy, l.size * s, k === l.n - 1 ? i.accent : WHITE, 1, 2);
    }
    const tp = progress(t, 250, 300);
    if (tp > 0 && i.text) {
        ctx.globalAlpha = tp;
        ctx.font = font(i, l.textSize);
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        outlinedText(ctx, i.text.toUpperCase(), (x0 + x1) / 2, y1 - l.textSize * 1.0, x1 - x0 - 20 * u, WHITE, 0);
    }
}

function drawStamp(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const p = progress(t, 0, 220);
    if (p <= 0) return;
    const size = stampSize(i);
    const text = (i.text ?? "").toUpperCase();
    const [x, y] = pointOf(i);
    ctx.translate(x, y);
    ctx.rotate(-0.13);
    const s = STAMP_SLAM - (STAMP_SLAM - 1) * easeOutCubic(p);
    ctx.scale(s, s);
    ctx.globalAlpha = 0.92 * p;
    ctx.font = font(i, size);
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    const hw = (Array.from(text).length * size * 0.56) / 2 + 0.3 * size;
    const hh = 0.5 * size + 0.25 * size;
    ctx.fillStyle = STAMP_RED;
    ctx.fillText(text, 0, 0, 2 * hw - 0.4 * size);
    ctx.strokeStyle = STAMP_RED;
    ctx.lineWidth = 7 * u;
    ctx.strokeRect(-hw, -hh, 2 * hw, 2 * hh);
    ctx.lineWidth = 3 * u;
    ctx.strokeRect(-hw - 12 * u, -hh - 12 * u, 2 * hw + 24 * u, 2 * hh + 24 * u);
    // worn ink: holes punched out of what is drawn
    const r = mulberry32(i.seed * 7 + 3);
    ctx.globalCompositeOperation = "destination-out";
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#000";
    for (let k = 0; k < 90; k++) {
        const hx = (r() * 2 - 1) * (hw + 14 * u);
        const hy = (r() * 2 - 1) * (hh + 14 * u);
        ctx.beginPath();
        ctx.arc(hx, hy, (1 + r() * 3.5) * u, 0, Math.PI * 2);
        ctx.fill();
    }
}

function drawWords(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const l = wordLines(i);
    const times = i.lines && i.lines.length > 0 ? i.lines.map((x) => x.atMs) : [0];
    const [x, y] = pointOf(i);
    const gap = 1.08 * l.size;
    const top = y - ((l.texts.length - 1) * gap) / 2;
    const showing = times.filter((at) => t >= at).length;
    ctx.font = font(i, l.size);
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    l.texts.forEach((text, k) => {
        const p = progress(t, times[k] ?? 0, 320);
        if (p <= 0) return;
        ctx.save();
        ctx.translate(x, top + k * gap);
        ctx.rotate(-0.03);
        const s = Math.max(0, easeOutBack(p));
        ctx.scale(s, s);
        shadowed(ctx, u);
        const newest = showing > 1 && k === showing - 1;
        outlinedText(ctx, text, 0, 0, 0.86 * i.w, newest ? i.accent : WHITE, 22 * u);
        ctx.restore();
    });
}

function drawStickFigure(ctx: Ctx2D, i: Inputs, t: number): void {
    const f = figureLayout(i);
    const scale = f.height / FIGURE_UNITS;
    const action = i.action;
    const look = findCharacter(i.who) as FigureLook;
    let x = f.x;
    let keys: ActionKey[];
    // it faces the thing: left when it stands right of it
    let mirror = f.right;
    let alpha = progress(t, 0, 250);
    let grow = 0.85 + 0.15 * easeOutCubic(progress(t, 0, 300));
    const offFrame = f.right ? i.w + 0.1 * i.w : -0.1 * i.w;
    if (action === "walk") {
        const p = easeOutCubic(progress(t, 0, 1400));
        x = offFrame + (f.x - offFrame) * p;
        keys = [
            { t: 0, action: "walk" },
            { t: 1.4, action: "point" },
        ];
        alpha = 1;
        grow = 1;
    } else if (action === "run") {
        const p = progress(t, 500, 1100);
        x = f.x + (offFrame - f.x) * p ** 1.4;
        keys = [
            { t: 0, action: "idle" },
            { t: 0.5, action: "run" },
        ];
        if (t >= 850) mirror = !f.right;
    } else
        keys = [
            { t: 0, action: "idle" },
            { t: 0.3, action },
        ];
    if (alpha <= 0) return;
    const act = actionsAt(keys, t / 1000, i.seed);
    const state: FigureState = {
        ...idleMotion(t / 1000, 0, i.seed),
        pose: act.pose,
        legs: act.legs,
        lean: act.lean,
        lift: act.lift,
        fall: act.fall,
        props: act.props,
        mood: act.mood ?? "neutral",
    };
    ctx.globalAlpha = alpha;
    drawFigure(ctx, look, state, x, f.feet - 170 * scale * grow, scale * grow, { mirror, halo: 4 });
}

/** The dashed route line drawn up to a share of its length, and its start dot. */
function drawRouteLine(ctx: Ctx2D, start: Pt, pts: readonly Pt[], p: number, u: number): void {
    ctx.setLineDash([22 * u, 16 * u]);
    pen(ctx, WHITE, 7 * u, u);
    strokeShare(ctx, pts, p);
    ctx.setLineDash([]);
    ctx.fillStyle = WHITE;
    ctx.beginPath();
    ctx.arc(start[0], start[1], 9 * u, 0, Math.PI * 2);
    ctx.fill();
}

// Once the route has grown to its end (1.9 s in) its line no longer changes: it is drawn once per clip, with its
// shadow, into a layer the size of the clip rectangle, and each later frame copies that layer.
const routeLines = new WeakMap<Inputs, AnyCanvas>();

function drawRoute(ctx: Ctx2D, i: Inputs, t: number, u: number): void {
    const r = routeLayout(i);
    const fade = progress(t, 0, 200);
    if (fade <= 0) return;
    const pts = quad(r.start, r.control, r.end, 60);
    const p = easeInOutCubic(progress(t, 0, 1900));
    ctx.globalAlpha = fade;
    const rect = i.rect;
    const m = ctx.getTransform();
    // The layer is copied pixel for pixel: only onto a context that is not scaled or turned.
    const unscaled = m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1;
    if (p >= 1 && fade >= 1 && rect && unscaled) {
        let layer = routeLines.get(i);
        if (!layer) {
            layer = makeCanvas(rect.w, rect.h);
            const lc = context2d(layer);
            lc.translate(-rect.x, -rect.y);
            drawRouteLine(lc, r.start, pts, p, u);
            routeLines.set(i, layer);
        }
        ctx.save();
        ctx.shadowColor = "transparent";
        ctx.drawImage(layer, rect.x, rect.y);
        ctx.restore();
        // The vehicle is drawn in the state the line leaves behind.
        pen(ctx, WHITE, 7 * u, u);
        ctx.fillStyle = WHITE;
    } else drawRouteLine(ctx, r.start, pts, p, u);
    const prop = findProp(i.object ?? "");
    if (prop) {
        const k = Math.min(59, Math.floor(p * 60));
        const s = p * 60 - k;
        const a = pts[k]!;
        const b = pts[k + 1]!;
        const x = a[0] + (b[0] - a[0]) * s;
        const y = a[1] + (b[1] - a[1]) * s;
        const dir = Math.atan2(b[1] - a[1], b[0] - a[0]);
        const goingLeft = b[0] < a[0];
        const flying = prop.motions.includes("fly");
        const maxTilt = flying ? 0.3 : 0.08;
        const tilt = Math.max(-maxTilt, Math.min(maxTilt, goingLeft ? dir - Math.PI * Math.sign(dir || 1) : dir));
        const scale = r.vehicle / Math.max(prop.bounds.width, prop.bounds.height);
        const motion = ["fly", "sail", "drive"].find((m) => prop.motions.includes(m));
        ctx.save();
        ctx.translate(x, y);
        ctx.rotate(tilt);
        drawProp(
            ctx,
            prop,
            { t: t / 1000, motion, m: t / 1000 },
            0,
            prop.bounds.height * scale * 0.4,
            scale,
            goingLeft,
            3,
        );
        ctx.restore();
    }
    const end = progress(t, 1900, 350);
    if (end > 0) {
        const s = Math.max(0, easeOutBack(end));
        ctx.fillStyle = WHITE;
        ctx.beginPath();
        ctx.arc(r.end[0], r.end[1], 16 * u * s, 0, Math.PI * 2);
        ctx.fill();
        ctx.fillStyle = MARK_RED;
        ctx.beginPath();
        ctx.arc(r.end[0], r.end[1], 11 * u * s, 0, Math.PI * 2);
        ctx.fill();
    }
}

/** Draws a mark at t ms since its clip began, in frame pixels, over what the context holds. */
export function drawMark(ctx: Ctx2D, i: Inputs, t: number): void {
    const u = unitOf(i);
    ctx.save();
    switch (i.kind) {
        case "circle":
            drawCircle(ctx, i, t, u);
            break;
        case "underline":
            drawUnderline(ctx, i, t, u);
            break;
        case "highlight":
            drawHighlight(ctx, i, t, u);
            break;
        case "cross":
            drawCross(ctx, i, t, u);
            break;
        case "tick":
            drawTick(ctx, i, t, u);
            break;
        case "arrow":
            drawArrow(ctx, i, t, u);
            break;
        case "callout":
            drawCallout(ctx, i, t, u);
            break;
        case "counter":
            drawCounter(ctx, i, t, u);
            break;
        case "icons":
            drawIcons(ctx, i, t, u);
            break;
        case "stamp":
            drawStamp(ctx, i, t, u);
            break;
        case "figure":
            drawStickFigure(ctx, i, t);
            break;
        case "route":
            drawRoute(ctx, i, t, u);
            break;
        default:
            drawWords(ctx, i, t, u);
    }
    ctx.restore();
}

/** Paints a mark clip's frame: the mark in its clip rectangle, transparent around it. */
export function paintMarkClip(ctx: Ctx2D, i: MarkInputs, t: number): void {
    ctx.clearRect(0, 0, i.rect.w, i.rect.h);
    ctx.save();
    ctx.translate(-i.rect.x, -i.rect.y);
    drawMark(ctx, i, t);
    ctx.restore();
}
