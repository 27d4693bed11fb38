// Laying out a card's text block: the largest size at which it wraps into few enough lines, then
// lines balanced to even widths. Measuring is injected so the layout runs without a canvas.

/** Width of a text at a size, with the block's face and letter spacing; NaN or 0 when unknown. */
export type MeasureText = (text: string, size: number) => number;

export interface TextStyle {
    /** Letter spacing as a share of the size (the caller applies it while measuring). */
    tracking: number;
    /** Line height as a multiple of the size. */
    lineHeight: number;
    /** Words are shown in capitals. */
    upper: boolean;
    /** Lines are evened out after wrapping (dates keep their greedy lines). */
    balance: boolean;
}

export interface LayoutFrame {
    w: number;
    h: number;
    /** Locale for the capitals, when the text has one. */
    locale?: string;
}

export interface TextLine {
    words: string[];
    /** Index of the line's first word across the card (the block's first word index added). */
    firstWord: number;
    width: number;
}

export interface TextBlock {
    lines: TextLine[];
    size: number;
    lineHeight: number;
    spaceWidth: number;
    width: number;
    height: number;
    wordCount: number;
}

export interface LayoutRequest {
    text: string;
    startSize: number;
    maxWidth: number;
    firstWord?: number;
    maxLines?: number;
}

/** The smallest size a block shrinks to, whatever its length. */
export function minimumTextSize(startSize: number, frame: LayoutFrame): number {
    return Math.max(12, Math.min(0.4 * startSize, 0.03 * Math.min(frame.w, frame.h)));
}

const SHRINK = 0.94;
const BALANCE_STEPS = 12;

function measured(measure: MeasureText, text: string, size: number, fallback: number): number {
    const width = measure(text, size);
    return Number.isFinite(width) && width > 0 ? width : fallback;
}

/** Greedy wrapping: each line takes words while they fit; a word wider than the line stands alone. */
function wrap(
    widths: readonly number[],
    space: number,
    maxWidth: number,
): { start: number; end: number; width: number }[] {
    const lines: { start: number; end: number; width: number }[] = [];
    let start = 0;
    let width = 0;
    widths.forEach((w, i) => {
        if (i > start && width + space + w > maxWidth) {
            lines.push({ start, end: i, width });
            start = i;
            width = w;
        } else {
            width = i > start ? width + space + w : w;
        }
    });
    if (widths.length > start) lines.push({ start, end: widths.length, width });
    return lines;
}

export function layoutCardText(
    req: LayoutRequest,
    style: TextStyle,
    frame: LayoutFrame,
    measure: MeasureText,
): TextBlock {
    const firstWord = req.firstWord ?? 0;
    const maxLines = req.maxLines ?? 3;
    const raw = req.text.split(/\s+/).filter((word) => word.length > 0);
    const words = style.upper ? raw.map((word) => word.toLocaleUpperCase(frame.locale)) : raw;
    const minSize = minimumTextSize(req.startSize, frame);

    let size = req.startSize;
    let widths: number[] = [];
    let space = 0;
    let lines: ReturnType<typeof wrap> = [];
    for (;;) {
        widths = words.map((word) => measured(measure, word, size, 0));
        space = measured(measure, " ", size, 0.25 * size);
        lines = wrap(widths, space, req.maxWidth);
        const widest = Math.max(0, ...lines.map((line) => line.width));
        const fits =
            lines.length <= maxLines &&
            widest <= req.maxWidth &&
            lines.length * size * style.lineHeight <= 0.46 * frame.h;
        if (fits || size * SHRINK < minSize) break;
        size *= SHRINK;
    }

    if (style.balance && lines.length > 1) {
        const widest = Math.max(...lines.map((line) => line.width));
        let lo = widest / lines.length;
        let hi = widest;
        for (let step = 0; step < BALANCE_STEPS; step++) {
            const mid = (lo + hi) / 2;
            if (wrap(widths, space, mid).length <= lines.length) hi = mid;
            else lo = mid;
        }
        lines = wrap(widths, space, hi);
    }

    const lineHeight = size * style.lineHeight;
    const out = lines.map((line) => ({
        words: words.slice(line.start, line.end),
        firstWord: firstWord + line.start,
        width: line.width,
    }));
    return {
        lines: out,
        size,
        lineHeight,
        spaceWidth: space,
        width: Math.max(0, ...out.map((line) => line.width)),
        height: out.length * lineHeight,
        wordCount: words.length,
    };
}
