// What every card template paints with: sizes, the text layout, the entrance of each block and the
// exit of its lines, all derived from the card inputs and the frame time.
import type { Ctx2D } from "../canvas";
import { drawIcon } from "../icons/drawIcon";
import { easeInOutCubic, easeOutBack, easeOutCubic, progress } from "../math/easing";
import { layoutCardText, type MeasureText, type TextBlock } from "../text/layout";
import { paintText, type FaceStyle, type LineMotion, type PaintOptions } from "../text/paint";
import { scrambleOpacity } from "../text/scramble";
import { withAlpha } from "../math/colour";
import { settledMs, wordKey, type CardSpec } from "./cardInputs";
import { templateRow } from "./cardTypes";

export interface CardPaint {
    ctx: Ctx2D;
    spec: CardSpec;
    t: number;
    /** Main text size. */
    c: number;
    f: number;
    cx: number;
    cy: number;
    face: FaceStyle;
    measure: MeasureText;
    emphasis: ReadonlySet<number>;
    /** Marker progress (from the settled time). */
    m: number;
    /** Bar progress (from 0.3 of the entrance). */
    j: number;
    /** Told the extent of everything painted (layout pass). */
    report: (top: number, bottom: number) => void;
}

/** Indices of the first run of the text's words equal to the emphasis words. */
export function emphasisedWords(text: string, emphasis: string | undefined): Set<number> {
    const words = text.split(/\s+/).filter(Boolean).map(wordKey);
    const wanted = (emphasis ?? "").split(/\s+/).map(wordKey).filter(Boolean);
    if (wanted.length === 0) return new Set();
    for (let i = 0; i + wanted.length <= words.length; i++) {
        if (wanted.every((w, k) => words[i + k] === w)) return new Set(wanted.map((_, k) => i + k));
    }
    return new Set();
}

/** Main size of the card's text. */
export const mainSize = (spec: CardSpec): number =>
    Math.max(spec.basePx, 0.12 * Math.min(spec.w, spec.h)) * spec.type.sizeFactor;

export function displayFace(spec: CardSpec): FaceStyle {
    return { family: spec.type.display, weight: spec.type.weight, tracking: spec.type.tracking };
}

/** A block of the display face from `factor` × c at `widthShare` of the frame width. */
export function layoutBlock(
    p: CardPaint,
    text: string,
    factor: number,
    widthShare = 0.88,
    firstWord = 0,
    maxLines = 3,
): TextBlock {
    return layoutCardText(
        { text, startSize: factor * p.c, maxWidth: widthShare * p.spec.w, firstWord, maxLines },
        {
            tracking: p.spec.type.tracking,
            lineHeight: p.spec.type.lineHeight,
            upper: p.spec.type.upper,
            balance: p.spec.template !== "date",
        },
        { w: p.spec.w, h: p.spec.h },
        p.measure,
    );
}

const textChars = (spec: CardSpec) => Array.from(spec.text).length;

/** Exit of line i (0 without an exit). */
export function lineExit(spec: CardSpec, t: number, i: number): number {
    return spec.exitAt < 0 ? 0 : progress(t, spec.exitAt + Math.min(i, 2) * 45, 380);
}

export interface BlockEntrance {
    /** In "auto", when the block's first line starts entering (default 0.05 of the entrance). */
    autoStart?: number;
    /** Characters of the card before the block. */
    charsBefore?: number;
    /** Lines shown whole, without an entrance. */
    whole?: boolean;
}

/** Paint options of a block: the card's entrance, the exit of its lines, emphasis and marker. */
export function blockOptions(p: CardPaint, colour: string, e: BlockEntrance = {}): PaintOptions {
    const { spec, t } = p;
    const chars = textChars(spec);
    const o: PaintOptions = {
        face: p.face,
        colour,
        bg: spec.bg,
        t,
        seed: spec.seed,
        emphasis: p.emphasis,
        emphasisColour: spec.accent,
        marker: p.m,
        direction: templateRow(spec.template).fromLeft ? "left" : "up",
        rtl: spec.rtl,
        charsBefore: e.charsBefore ?? 0,
        report: p.report,
    };
    const start = e.autoStart ?? 0.05 * spec.introMs;
    const entering = !e.whole && spec.entrance === "auto";
    o.line = (i): LineMotion => ({
        enter: entering ? progress(t, start + 90 * i, 560) : 1,
        exit: lineExit(spec, t, i),
    });
    if (e.whole) return o;
    switch (spec.entrance) {
        case "words":
            o.wordReveal = (k) => easeOutCubic(progress(t, (spec.wordTimes?.[k] ?? 0) - 60, 240));
            break;
        case "typewriter":
            o.typed = Math.floor(chars * progress(t, 0, settledMs(spec)));
            break;
        case "scramble": {
            const time = settledMs(spec);
            o.opacity = scrambleOpacity(t);
            o.settled = (i) => (chars > 0 ? (i / chars) * time : 0) <= t;
            break;
        }
        case "wipe":
            o.wipe = easeInOutCubic(progress(t, 0, 1.6 * spec.introMs));
            break;
        default:
            break;
    }
    return o;
}

/** Paints a block with its top at y, centred on the frame. */
export function paintBlock(
    p: CardPaint,
    block: TextBlock,
    y: number,
    colour: string,
    e: BlockEntrance = {},
    extra: Partial<PaintOptions> = {},
): void {
    paintText(p.ctx, block, p.cx, y, { ...blockOptions(p, colour, e), ...extra });
}

/** Icon size of the template and its gap to the text. */
export const iconSize = (spec: CardSpec): number => (spec.template === "icon-title" ? 0.2 : 0.13) * spec.w;

/** The card's icon stroking in over 750 ms from 0.1 of the entrance, with a halo on "icon-title". */
export function paintCardIcon(p: CardPaint, name: string, cx: number, cy: number, size: number, halo: boolean): void {
    const { ctx, spec, t } = p;
    if (halo) {
        const grow = easeOutBack(progress(t, 0, 420));
        if (grow > 0) {
            ctx.fillStyle = withAlpha(spec.accent, 0.18);
            ctx.beginPath();
            ctx.arc(cx, cy, 0.4 * size * grow, 0, 2 * Math.PI);
            ctx.fill();
        }
    }
    drawIcon(ctx, name, cx, cy, size, spec.accent, progress(t, 0.1 * spec.introMs, 750), 2);
    p.report(cy - size / 2, cy + size / 2);
}
