// The sixteen card templates, each painting the card's text (and its bars, boxes, badges or icons)
// on the text layer at one frame time.
import { roundedRect } from "../canvas";
import { drawIcon } from "../icons/drawIcon";
import { isLight, withAlpha } from "../math/colour";
import { easeInCubic, easeInOutCubic, easeOutBack, easeOutCubic, progress, smoothstep } from "../math/easing";
import { figureText, readFigure, readRank } from "../math/numbers";
import { fitText } from "../text/fit";
import type { TextBlock } from "../text/layout";
import { blockChars, setFace } from "../text/paint";
import { fillGlowingFigure } from "../text/figureGlow";
import { countMs, itemFirstWords, itemStart } from "./cardInputs";
import { iconSize, layoutBlock, lineExit, paintBlock, paintCardIcon, type CardPaint } from "./cardPaint";

/** Ink that reads on a fill of the given colour. */
const contrastInk = (fill: string): string => (isLight(fill) ? "#111111" : "#ffffff");

/** Text (and the template's icon) centred on the frame; `above` and `below` reserve room for decorations. */
function centredBlock(p: CardPaint, block: TextBlock, gapFactor: number, above = 0): { top: number; iconY: number } {
    const icon = p.spec.icon ? iconSize(p.spec) : 0;
    const gap = icon ? gapFactor * block.size : 0;
    const total = icon + gap + above + block.height;
    const top = p.cy - total / 2;
    return { top: top + icon + gap + above, iconY: top + icon / 2 };
}

function statement(p: CardPaint, factor = 1.5, gapFactor = 0.5): void {
    const block = layoutBlock(p, p.spec.text, factor);
    const { top, iconY } = centredBlock(p, block, gapFactor);
    if (p.spec.icon) paintCardIcon(p, p.spec.icon, p.cx, iconY, iconSize(p.spec), p.spec.template === "icon-title");
    paintBlock(p, block, top, p.spec.ink);
}

/** A bar of the accent growing from its middle (or from `from`: its left or right end). */
function bar(
    p: CardPaint,
    cx: number,
    y: number,
    width: number,
    height: number,
    grow: number,
    from: "middle" | "start" = "middle",
): void {
    const shown = width * Math.min(1, Math.max(0, grow));
    if (shown <= 0) return;
    p.ctx.fillStyle = p.spec.accent;
    let x = cx - shown / 2;
    if (from === "start") x = p.spec.rtl ? cx + width / 2 - shown : cx - width / 2;
    p.ctx.fillRect(x, y, shown, height);
}

function stat(p: CardPaint): void {
    const block = layoutBlock(p, p.spec.text, 1.7);
    const above = 0.35 * block.size + 6 * p.f + 6 * p.f;
    const { top, iconY } = centredBlock(p, block, 0.5, above);
    if (p.spec.icon) paintCardIcon(p, p.spec.icon, p.cx, iconY, iconSize(p.spec), false);
    bar(p, p.cx, top - above, 0.16 * p.spec.w, 6 * p.f, easeInOutCubic(p.j));
    p.report(top - above, top);
    paintBlock(p, block, top, p.spec.ink);
}

function quote(p: CardPaint): void {
    const { ctx, spec } = p;
    const block = layoutBlock(p, spec.text, 1.3, 0.748);
    setFace(ctx, p.face, 3 * p.c);
    ctx.textBaseline = "alphabetic";
    const mark = ctx.measureText("\u201c");
    const markH = mark.actualBoundingBoxAscent + mark.actualBoundingBoxDescent || 1.2 * p.c;
    const total = markH + 0.3 * block.size + block.height;
    const top = p.cy - total / 2;
    ctx.save();
    ctx.globalAlpha = spec.entrance === "auto" ? 1 : progress(p.t, 0, 250);
    ctx.globalAlpha *= 1 - easeInCubic(lineExit(spec, p.t, 0));
    ctx.fillStyle = spec.accent;
    ctx.textAlign = "center";
    ctx.fillText("\u201c", p.cx, top + mark.actualBoundingBoxAscent);
    ctx.restore();
    p.report(top, top + markH);
    paintBlock(p, block, top + markH + 0.3 * block.size, spec.ink);
}

function underlineTitle(p: CardPaint): void {
    const block = layoutBlock(p, p.spec.text, 1.4);
    const below = 0.3 * block.size + 5 * p.f;
    const { top, iconY } = centredBlock(p, { ...block, height: block.height + below }, 0.5);
    if (p.spec.icon) paintCardIcon(p, p.spec.icon, p.cx, iconY, iconSize(p.spec), false);
    paintBlock(p, block, top, p.spec.ink);
    bar(
        p,
        p.cx,
        top + block.height + 0.3 * block.size,
        0.3 * p.spec.w,
        5 * p.f,
        easeInOutCubic(p.spec.entrance === "auto" ? p.j : p.m),
    );
    p.report(top, top + block.height + below);
}

function twoTone(p: CardPaint): void {
    const { spec } = p;
    const words = spec.text.split(/\s+/).filter(Boolean);
    if (words.length < 2) return statement(p);
    const cut = Math.ceil(words.length / 2);
    const first = words.slice(0, cut).join(" ");
    const second = words.slice(cut).join(" ");
    const size = Math.min(layoutBlock(p, first, 1.5).size, layoutBlock(p, second, 1.5).size) / p.c;
    const a = layoutBlock(p, first, size);
    const b = layoutBlock(p, second, size, 0.88, cut);
    const gap = 0.24 * a.size;
    const top = p.cy - (a.height + gap + b.height) / 2;
    paintBlock(p, a, top, spec.ink);
    // The second part's emphasised words turn to ink, so they stand out from the accent.
    paintBlock(
        p,
        b,
        top + a.height + gap,
        spec.accent,
        { autoStart: 150 + 90 * a.lines.length, charsBefore: blockChars(a) + 1 },
        { emphasisColour: spec.ink },
    );
}

function boxed(p: CardPaint): void {
    const { ctx, spec } = p;
    const block = layoutBlock(p, spec.text, 1.4, 0.748);
    const boxW = Math.min(0.94 * spec.w, block.width + 1.4 * block.size);
    const boxH = block.height + 0.7 * block.size;
    const open = easeInOutCubic(p.j);
    const exit = 1 - easeInCubic(lineExit(spec, p.t, 0));
    if (open > 0) {
        ctx.save();
        ctx.globalAlpha = exit;
        ctx.fillStyle = spec.accent;
        ctx.fillRect(p.cx - (boxW * open) / 2, p.cy - boxH / 2, boxW * open, boxH);
        ctx.restore();
    }
    p.report(p.cy - boxH / 2, p.cy + boxH / 2);
    paintBlock(p, block, p.cy - block.height / 2, contrastInk(spec.accent), {}, { emphasisColour: spec.bg });
}

function framed(p: CardPaint): void {
    const { ctx, spec } = p;
    const block = layoutBlock(p, spec.text, 1.4, 0.704);
    const boxW = Math.min(0.94 * spec.w, block.width + 2.2 * block.size);
    const boxH = block.height + 1.1 * block.size;
    const traced = easeInOutCubic(p.m);
    if (traced > 0) {
        const perimeter = 2 * (boxW + boxH);
        ctx.save();
        ctx.globalAlpha = 1 - easeInCubic(lineExit(spec, p.t, 0));
        ctx.strokeStyle = spec.accent;
        ctx.lineWidth = 6 * p.f;
        ctx.setLineDash([perimeter * traced, perimeter + 1]);
        ctx.strokeRect(p.cx - boxW / 2, p.cy - boxH / 2, boxW, boxH);
        ctx.restore();
    }
    p.report(p.cy - boxH / 2, p.cy + boxH / 2);
    paintBlock(p, block, p.cy - block.height / 2, spec.ink);
}

function slide(p: CardPaint): void {
    const block = layoutBlock(p, p.spec.text, 1.5);
    const below = 0.3 * block.size + 6 * p.f;
    const { top, iconY } = centredBlock(p, { ...block, height: block.height + below }, 0.5);
    if (p.spec.icon) paintCardIcon(p, p.spec.icon, p.cx, iconY, iconSize(p.spec), false);
    paintBlock(p, block, top, p.spec.ink);
    const width = 0.12 * p.spec.w;
    const edge = p.spec.rtl ? p.cx + block.width / 2 - width / 2 : p.cx - block.width / 2 + width / 2;
    bar(p, edge, top + block.height + 0.3 * block.size, width, 6 * p.f, easeInOutCubic(p.m), "start");
    p.report(top, top + block.height + below);
}

function numberLabel(p: CardPaint): void {
    const { ctx, spec, t } = p;
    const figure = readFigure(spec.text);
    if (!figure) return statement(p);
    const count = countMs(spec.introMs);
    const finalText = figureText(figure, 1);
    const size = fitText(ctx, finalText, spec.type.weight, 3.2 * p.c, 0.88 * spec.w, `"${spec.type.display}"`);
    const rest = figure.rest ? layoutBlock(p, figure.rest, 1.05, 0.8, 1) : null;
    const gap = rest ? 0.12 * size : 0;
    const figureH = size * spec.type.lineHeight;
    const top = p.cy - (figureH + gap + (rest?.height ?? 0)) / 2;
    const exit = 1 - easeInCubic(lineExit(spec, t, 0));
    const pop = t >= count ? 1 + 0.08 * (1 - easeOutCubic(progress(t, count, 380))) : 1;
    ctx.save();
    setFace(ctx, p.face, size);
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.globalAlpha = progress(t, 0, 200) * exit;
    ctx.fillStyle = spec.ink;
    ctx.translate(p.cx, top + figureH / 2);
    ctx.scale(pop, pop);
    fillGlowingFigure(ctx, figureText(figure, progress(t, 0, count)), spec, size, t, count);
    ctx.restore();
    p.report(top, top + figureH);
    if (!rest) return;
    if (spec.entrance === "auto") paintBlock(p, rest, top + figureH + gap, spec.ink, { autoStart: 0.5 * spec.introMs });
    else {
        const fade = smoothstep(Math.min(1, Math.max(0, (t - 0.5 * spec.introMs) / Math.max(1, spec.introMs))));
        paintBlock(p, rest, top + figureH + gap, spec.ink, { whole: true }, { opacity: fade });
    }
}

function rank(p: CardPaint): void {
    const { ctx, spec, t } = p;
    const read = readRank(spec.text);
    if (!read) return statement(p);
    const side = 0.34 * Math.min(spec.w, spec.h);
    const title = layoutBlock(p, read.title, 1.25, 0.84, 1);
    const gap = 0.8 * title.size;
    const top = p.cy - (side + gap + title.height) / 2;
    const q = progress(t, 0, 650);
    const exit = 1 - easeInCubic(lineExit(spec, t, 0));
    if (q > 0) {
        const scale = 1.35 - 0.35 * easeOutBack(q);
        ctx.save();
        ctx.globalAlpha = Math.min(1, 3 * q) * exit;
        ctx.translate(p.cx, top + side / 2);
        ctx.rotate(-0.12 * (1 - easeOutCubic(q)));
        ctx.scale(scale, scale);
        ctx.fillStyle = spec.accent;
        roundedRect(ctx, -side / 2, -side / 2, side, side, 0.16 * side);
        ctx.fill();
        const size = fitText(ctx, read.badge, spec.type.weight, 0.56 * side, 0.8 * side, `"${spec.type.display}"`);
        setFace(ctx, p.face, size);
        ctx.fillStyle = contrastInk(spec.accent);
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(read.badge, 0, 0);
        ctx.restore();
    }
    p.report(top, top + side);
    paintBlock(p, title, top + side + gap, spec.ink, { autoStart: 390 });
}

function date(p: CardPaint): void {
    const { ctx, spec, t, f } = p;
    const block = layoutBlock(p, spec.text, 1.5, 0.6);
    const iconD = 0.1 * spec.w;
    const padX = 0.7 * block.size;
    const padY = 0.55 * block.size;
    const outer = Math.max(3, 6 * f);
    const inner = Math.max(1.5, outer / 2.5);
    const frameW = block.width + 2 * padX;
    const frameH = block.height + 2 * padY;
    const gap = 0.5 * block.size;
    const top = p.cy - (iconD + gap + frameH) / 2;
    const exit = 1 - easeInCubic(lineExit(spec, t, 0));
    ctx.save();
    ctx.globalAlpha = exit;
    drawIcon(ctx, "calendar", p.cx, top + iconD / 2, iconD, spec.accent, progress(t, 0, 750), 2);
    ctx.restore();
    const q = progress(t, 300, 520);
    const stampY = top + iconD + gap + frameH / 2;
    p.report(top, top + iconD + gap + frameH);
    if (q <= 0) return;
    const scale = 1.5 - 0.5 * easeOutBack(q);
    ctx.save();
    ctx.globalAlpha = Math.min(1, 2.5 * q) * exit;
    ctx.translate(p.cx, stampY);
    ctx.rotate(-0.05);
    ctx.scale(scale, scale);
    ctx.strokeStyle = spec.accent;
    ctx.lineWidth = outer;
    ctx.strokeRect(-frameW / 2, -frameH / 2, frameW, frameH);
    const inset = 2.2 * outer;
    ctx.lineWidth = inner;
    ctx.strokeRect(-frameW / 2 + inset, -frameH / 2 + inset, frameW - 2 * inset, frameH - 2 * inset);
    ctx.translate(-p.cx, -stampY);
    const sub: CardPaint = { ...p, report: () => {} };
    paintBlock(
        sub,
        block,
        stampY - block.height / 2,
        spec.ink,
        { whole: true },
        { opacity: 1, line: () => ({ enter: 1, exit: 0 }) },
    );
    ctx.restore();
}

function list(p: CardPaint): void {
    const { ctx, spec, t, f } = p;
    const items = spec.items ?? [];
    const n = items.length;
    const start = Math.min(1.05 * p.c, (0.7 * spec.h) / (1.15 * n + 0.55 * (n - 1))) / p.c;
    const firsts = itemFirstWords(items);
    const size = Math.min(...items.map((item, i) => layoutBlock(p, item, start, 0.7, firsts[i], 2).size)) / p.c;
    const blocks = items.map((item, i) => layoutBlock(p, item, size, 0.7, firsts[i], 2));
    const s = blocks[0]?.size ?? p.c;
    const indent = 0.97 * s;
    const width = indent + Math.max(...blocks.map((b) => b.width));
    const height = blocks.reduce((sum, b) => sum + b.height, 0) + 0.55 * s * (n - 1);
    const left = p.cx - width / 2;
    let y = p.cy - height / 2;
    p.report(y, y + height);
    let chars = 0;
    blocks.forEach((block, i) => {
        const at = itemStart(spec, i);
        const pop = easeOutBack(progress(t, at, 300));
        const bullet = 0.42 * s;
        const exit = 1 - easeInCubic(lineExit(spec, t, i));
        const bx = spec.rtl ? left + width - bullet / 2 : left + bullet / 2;
        const by = y + block.lineHeight / 2;
        if (pop > 0) {
            ctx.save();
            ctx.globalAlpha = exit;
            ctx.fillStyle = spec.accent;
            ctx.fillRect(bx - (bullet * pop) / 2, by - (bullet * pop) / 2, bullet * pop, bullet * pop);
            ctx.restore();
        }
        const enter = easeOutCubic(progress(t, at, 400));
        const shift = (1 - enter) * 40 * f * (spec.rtl ? 1 : -1);
        const textX = spec.rtl ? left + width - indent - block.width : left + indent;
        ctx.save();
        ctx.translate(-shift, 0);
        paintBlock(
            { ...p, cx: textX },
            block,
            y,
            spec.ink,
            { whole: true, charsBefore: chars },
            {
                align: "left",
                opacity: enter,
                marker: progress(t, at + 400, 280),
                line: (li) => ({ enter: 1, exit: lineExit(spec, t, i + li) }),
            },
        );
        ctx.restore();
        chars += blockChars(block) + 1;
        y += block.height + 0.55 * s;
    });
}

function flow(p: CardPaint): void {
    const { ctx, spec, t, f } = p;
    const items = spec.items ?? [];
    const n = items.length;
    const across = spec.w >= spec.h;
    const startSize = across ? 0.95 : 1.05;
    const boxW = across ? Math.min(0.24 * spec.w, (0.9 * spec.w) / n - 110 * f) : 0.62 * spec.w;
    const firsts = itemFirstWords(items);
    const share = (0.84 * boxW) / spec.w;
    const size = Math.min(...items.map((item, i) => layoutBlock(p, item, startSize, share, firsts[i], 3).size)) / p.c;
    const blocks = items.map((item, i) => layoutBlock(p, item, size, share, firsts[i], 3));
    const s = blocks[0]?.size ?? p.c;
    const boxH = Math.max(...blocks.map((b) => b.height)) + 0.9 * s;
    const line = Math.max(3, 5 * f);
    const gap = across ? Math.max(40 * f, (0.9 * spec.w - n * boxW) / Math.max(1, n - 1)) : Math.max(50 * f, 1.4 * s);
    const total = across ? n * boxW + (n - 1) * gap : n * boxH + (n - 1) * gap;
    const exit = 1 - easeInCubic(lineExit(spec, t, 0));
    const centre = (i: number) =>
        across
            ? {
                  x: spec.rtl
                      ? p.cx + total / 2 - boxW / 2 - i * (boxW + gap)
                      : p.cx - total / 2 + boxW / 2 + i * (boxW + gap),
                  y: p.cy,
              }
            : { x: p.cx, y: p.cy - total / 2 + boxH / 2 + i * (boxH + gap) };
    p.report(across ? p.cy - boxH / 2 : p.cy - total / 2, across ? p.cy + boxH / 2 : p.cy + total / 2);
    blocks.forEach((block, i) => {
        const at = itemStart(spec, i);
        const { x, y } = centre(i);
        const pop = easeOutBack(progress(t, at, 380));
        if (pop > 0) {
            ctx.save();
            ctx.globalAlpha = exit;
            ctx.translate(x, y);
            ctx.scale(pop, pop);
            roundedRect(ctx, -boxW / 2, -boxH / 2, boxW, boxH, 0.35 * s);
            ctx.fillStyle = withAlpha(spec.accent, 0.14);
            ctx.fill();
            ctx.strokeStyle = spec.accent;
            ctx.lineWidth = line;
            ctx.stroke();
            ctx.restore();
        }
        const fade = progress(t, at + 120, 300);
        const sub: CardPaint = { ...p, cx: x, report: () => {} };
        paintBlock(
            sub,
            block,
            y - block.height / 2,
            spec.ink,
            { whole: true },
            { opacity: fade * exit, line: () => ({ enter: 1, exit: 0 }) },
        );
        if (i === n - 1) return;
        const next = itemStart(spec, i + 1);
        const grow = easeInOutCubic(progress(t, at + 250, Math.max(200, next - at - 100)));
        if (grow <= 0) return;
        const [ax, ay, dx, dy] = across
            ? [x + (spec.rtl ? -1 : 1) * (boxW / 2 + 0.18 * gap), y, (spec.rtl ? -1 : 1) * 0.64 * gap * grow, 0]
            : [x, y + boxH / 2 + 0.18 * gap, 0, 0.64 * gap * grow];
        const head = 3.2 * line;
        const len = Math.hypot(dx, dy);
        const ux = dx / (len || 1);
        const uy = dy / (len || 1);
        ctx.save();
        ctx.globalAlpha = exit;
        ctx.strokeStyle = ctx.fillStyle = spec.accent;
        ctx.lineWidth = line;
        ctx.lineCap = "round";
        ctx.beginPath();
        ctx.moveTo(ax, ay);
        ctx.lineTo(ax + dx - ux * head * 0.8, ay + dy - uy * head * 0.8);
        ctx.stroke();
        ctx.beginPath();
        ctx.moveTo(ax + dx, ay + dy);
        ctx.lineTo(ax + dx - ux * head - uy * head * 0.6, ay + dy - uy * head + ux * head * 0.6);
        ctx.lineTo(ax + dx - ux * head + uy * head * 0.6, ay + dy - uy * head - ux * head * 0.6);
        ctx.closePath();
        ctx.fill();
        ctx.restore();
    });
}

export const TEMPLATE_PAINTERS: Readonly<Record<string, (p: CardPaint) => void>> = {
    statement: (p) => statement(p),
    stat,
    quote,
    "underline-title": underlineTitle,
    "two-tone": twoTone,
    boxed,
    framed,
    rise: (p) => statement(p),
    slide,
    drop: (p) => statement(p),
    "icon-title": (p) => statement(p, 1.3, 0.7),
    "number-label": numberLabel,
    list,
    rank,
    flow,
    date,
};
