// Painting a laid-out text block with the entrances of cards: line slides, word reveals, typing,
// scrambling, a wipe, emphasis colour and a marker under emphasised words.
import type { Ctx2D } from "../canvas";
import { cssFamily } from "../fonts/loadFaces";
import { easeInCubic, easeInOutCubic, easeOutQuint } from "../math/easing";
import { isLight } from "../math/colour";
import type { MeasureText, TextBlock } from "./layout";
import { scrambledWord } from "./scramble";
import { fillTextWithShadow, type TextShadow } from "./textShadow";

export interface FaceStyle {
    family: string;
    weight: number;
    /** Letter spacing as a share of the size. */
    tracking: number;
}

export const fontOf = (face: FaceStyle, size: number): string => `${face.weight} ${size}px ${cssFamily(face.family)}`;

/** Sets the face at a size, letter spacing included. */
export function setFace(ctx: Ctx2D, face: FaceStyle, size: number): void {
    ctx.font = fontOf(face, size);
    ctx.letterSpacing = `${face.tracking * size}px`;
}

/** A measuring function for the layout, on a canvas kept for measuring. */
export function measurer(ctx: Ctx2D, face: FaceStyle): MeasureText {
    return (text, size) => {
        setFace(ctx, face, size);
        return ctx.measureText(text).width;
    };
}

export interface LineMotion {
    /** Entrance progress 0..1; 0 hides the line. */
    enter: number;
    /** Exit progress 0..1; 1 hides the line. */
    exit: number;
}

export interface PaintOptions {
    face: FaceStyle;
    colour: string;
    /** Background under the block: light text on it gets a lighter shadow. */
    bg: string;
    t: number;
    seed: number;
    opacity?: number;
    emphasis?: ReadonlySet<number>;
    emphasisColour?: string;
    /** Growth of the bar under emphasised words, 0..1. */
    marker?: number;
    /** Reveal 0..1 of a word by its index across the card. */
    wordReveal?: (wordIndex: number) => number;
    /** Characters typed so far across the card (typewriter). */
    typed?: number;
    /** Whether the character at an index across the card has settled (scramble). */
    settled?: (charIndex: number) => boolean;
    /** Wipe 0..1 uncovering the block from its start side. */
    wipe?: number;
    line?: (lineIndex: number) => LineMotion;
    direction?: "left" | "up";
    align?: "left" | "center";
    rtl?: boolean;
    /** Characters of the card before this block (typing and scrambling continue across blocks). */
    charsBefore?: number;
    /** Told the block's top and bottom (the layout pass). */
    report?: (top: number, bottom: number) => void;
}

/** Characters of a block counted for typing and scrambling: its words and one space between each. */
export function blockChars(block: TextBlock): number {
    const words = block.lines.flatMap((line) => line.words);
    return words.reduce((n, word) => n + Array.from(word).length, 0) + Math.max(0, words.length - 1);
}

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));

/** Paints the block with its left edge (align "left") or centre at x and its top at y. */
export function paintText(ctx: Ctx2D, block: TextBlock, x: number, y: number, o: PaintOptions): void {
    const size = block.size;
    const lh = block.lineHeight;
    o.report?.(y, y + block.height);
    const opacity = o.opacity ?? 1;
    if (opacity <= 0) return;
    const align = o.align ?? "center";
    const blockLeft = align === "center" ? x - block.width / 2 : x;

    ctx.save();
    setFace(ctx, o.face, size);
    ctx.textBaseline = "middle";
    ctx.textAlign = "left";
    ctx.direction = "ltr";
    // Light text gets a soft shadow, drawn from a blurred copy made once per word.
    const shadow: TextShadow | null = isLight(o.colour)
        ? { colour: isLight(o.bg) ? "rgba(0,0,0,0.16)" : "rgba(0,0,0,0.5)", blur: 0.16 * size, offsetY: 0.05 * size }
        : null;
    const fill = (text: string, tx: number, ty: number) =>
        shadow ? fillTextWithShadow(ctx, text, tx, ty, shadow) : ctx.fillText(text, tx, ty);
    const wipe = o.wipe ?? 1;
    if (wipe < 1) {
        const span = (block.width + 0.4 * size) * clamp01(wipe);
        const left = blockLeft - 0.2 * size;
        ctx.beginPath();
        if (o.rtl) ctx.rect(left + block.width + 0.4 * size - span, y - lh, span, block.height + 2 * lh);
        else ctx.rect(left, y - lh, span, block.height + 2 * lh);
        ctx.clip();
    }

    let chars = o.charsBefore ?? 0;
    let cursor: { x: number; y: number } | null = null;
    block.lines.forEach((line, li) => {
        const motion = o.line?.(li) ?? { enter: 1, exit: 0 };
        const lineTop = y + li * lh;
        const cy = lineTop + lh / 2;
        const left = align === "center" ? x - line.width / 2 : o.rtl ? blockLeft + block.width - line.width : x;
        const widths = line.words.map((word) => ctx.measureText(word).width);
        const lineChars = line.words.reduce((n, w) => n + Array.from(w).length + 1, 0);
        if (motion.enter <= 0 || motion.exit >= 1) {
            chars += lineChars;
            return;
        }
        ctx.save();
        if (motion.enter < 1 || motion.exit > 0) {
            ctx.beginPath();
            ctx.rect(left - 0.2 * size, lineTop - 0.15 * lh, line.width + 0.4 * size, 1.3 * lh);
            ctx.clip();
            const travelIn = 1 - easeOutQuint(clamp01(motion.enter));
            const travelOut = easeInCubic(clamp01(motion.exit));
            if ((o.direction ?? "up") === "left") {
                const span = line.width + 0.4 * size;
                const sign = o.rtl ? -1 : 1;
                ctx.translate(-sign * (travelIn + travelOut) * span, 0);
            } else {
                ctx.translate(0, (travelIn + travelOut) * 1.35 * lh);
            }
        }
        // Word positions, from the right for right-to-left lines.
        const xs: number[] = [];
        let run = 0;
        widths.forEach((w) => {
            xs.push(o.rtl ? left + line.width - run - w : left + run);
            run += w + block.spaceWidth;
        });
        const emphasised = (k: number) => o.emphasis?.has(line.firstWord + k) ?? false;
        if ((o.marker ?? 0) > 0 && o.emphasis && o.emphasis.size > 0) {
            ctx.save();
            ctx.fillStyle = o.emphasisColour ?? o.colour;
            ctx.globalAlpha = opacity;
            const barH = Math.max(3, 0.09 * size);
            let k = 0;
            while (k < line.words.length) {
                if (!emphasised(k)) {
                    k++;
                    continue;
                }
                let end = k;
                while (end + 1 < line.words.length && emphasised(end + 1)) end++;
                const a = Math.min(xs[k]!, xs[end]!);
                const b = Math.max(xs[k]! + widths[k]!, xs[end]! + widths[end]!);
                const width = (b - a) * easeInOutCubic(clamp01(o.marker ?? 0));
                ctx.fillRect(o.rtl ? b - width : a, cy + 0.46 * size, width, barH);
                k = end + 1;
            }
            ctx.restore();
        }
        line.words.forEach((word, k) => {
            const index = line.firstWord + k;
            const letters = Array.from(word);
            const start = chars;
            chars += letters.length + 1;
            const reveal = clamp01(o.wordReveal?.(index) ?? 1);
            if (reveal <= 0) return;
            ctx.globalAlpha = opacity * reveal;
            ctx.fillStyle = emphasised(k) ? (o.emphasisColour ?? o.colour) : o.colour;
            const wy = cy + (1 - reveal) * 0.35 * size;
            let shown = word;
            if (o.typed !== undefined) {
                const count = Math.max(0, Math.min(letters.length, o.typed - start));
                shown = letters.slice(0, count).join("");
                if (o.typed >= start && o.typed <= start + letters.length)
                    cursor = { x: xs[k]! + ctx.measureText(shown).width, y: cy };
                if (count === 0) return;
            }
            if (o.settled) {
                const settledCount = letters.findIndex((_, i) => !o.settled!(start + i));
                if (settledCount !== -1) {
                    const glyphs = Array.from(scrambledWord(word, settledCount, o.seed, o.t, index));
                    let gx = xs[k]!;
                    letters.forEach((ch, i) => {
                        fill(glyphs[i] ?? ch, gx, wy);
                        gx += ctx.measureText(ch).width;
                    });
                    return;
                }
            }
            fill(shown, xs[k]!, wy);
        });
        ctx.restore();
    });
    const at = cursor as { x: number; y: number } | null;
    if (at && o.typed !== undefined && ((o.t % 500) + 500) % 500 < 300) {
        ctx.globalAlpha = opacity;
        ctx.fillStyle = o.colour;
        if (shadow) {
            ctx.shadowColor = shadow.colour;
            ctx.shadowBlur = shadow.blur;
            ctx.shadowOffsetY = shadow.offsetY;
        }
        ctx.fillRect(at.x + 0.04 * size, at.y - 0.42 * size, Math.max(2, 0.07 * size), 0.84 * size);
    }
    ctx.restore();
}
