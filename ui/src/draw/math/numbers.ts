// Numbers written on graphics, and the figure and rank readings of card texts.
import { easeOutCubic } from "./easing";

/** Decimals a value is written with: none for an integer, else its digits after the point, at most 2. */
export function decimalsOf(value: number): number {
    if (!Number.isFinite(value) || Number.isInteger(value)) return 0;
    const plain = String(value);
    const point = plain.indexOf(".");
    if (point < 0 || plain.includes("e")) return 2;
    return Math.min(2, plain.length - point - 1);
}

/** en-US digits with exactly `decimals` decimals (halves rounded up), grouped by thousands when asked. */
export function formatNumber(value: number, decimals: number, grouped = true, prefix = "", suffix = ""): string {
    const scale = 10 ** decimals;
    // toPrecision drops the binary noise of the multiplication (1.005 × 100 = 100.49999…).
    const scaled = Math.floor(Number((Math.abs(value) * scale).toPrecision(15)) + 0.5);
    const negative = value < 0 && scaled > 0;
    const whole = Math.floor(scaled / scale);
    let text = String(whole);
    if (grouped) text = text.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
    if (decimals > 0) text += "." + String(scaled - whole * scale).padStart(decimals, "0");
    return `${negative ? "-" : ""}${prefix}${text}${suffix}`;
}

/** A figure leading a card text ("$1,250,000 raised", "45% of voters", "3.5bn users"). */
export interface Figure {
    value: number;
    decimals: number;
    grouped: boolean;
    prefix: string;
    suffix: string;
    rest: string;
}

const FIGURE = /^([$€£¥])?(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?((?:%|[kmbt])?(?:n|x|×|\+)?)(?:\s+([\s\S]*))?$/i;

/** Reads a text as a figure and the words after it; null when it does not start with one. */
export function readFigure(text: string): Figure | null {
    const m = FIGURE.exec(text.trim());
    if (!m) return null;
    const [, prefix = "", digits = "", fraction = "", suffix = "", rest = ""] = m;
    const value = Number(`${digits.replace(/,/g, "")}${fraction ? "." + fraction : ""}`);
    if (!Number.isFinite(value)) return null;
    return {
        value,
        decimals: fraction.length,
        grouped: digits.includes(",") || value >= 10000,
        prefix,
        suffix,
        rest: rest.trim(),
    };
}

/** The figure as written while it counts up from 0: same decimals, same grouping throughout. */
export function figureText(figure: Figure, countProgress: number): string {
    const p = Math.min(1, Math.max(0, countProgress));
    const value = p >= 1 ? figure.value : figure.value * easeOutCubic(p);
    return formatNumber(value, figure.decimals, figure.grouped, figure.prefix, figure.suffix);
}

/** A ranked title ("7 Wonders", "#1: The Nile", "No. 3 - Rome"). */
export interface Rank {
    rank: number;
    badge: string;
    title: string;
}

const RANK = /^(?:#|no\.|number)?\s*(\d{1,3})(?:[.:)]|\s+[-–—](?=\s))?\s+(\S[\s\S]*)$/i;

/** Reads a text as a ranked title; null when it is not one. */
export function readRank(text: string): Rank | null {
    const m = RANK.exec(text.trim());
    if (!m) return null;
    const rank = Number(m[1]);
    return { rank, badge: `#${rank}`, title: (m[2] ?? "").trim() };
}
