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

/** 2^-n that brings the largest size among the values to at most 1: an exact scale, no digit of a value is lost. */
export function scaleDown(values: readonly number[]): number {
    return 2 ** -Math.ceil(Math.log2(Math.max(...values.map(Math.abs))));
}

/**
 * Each value's share of their sum, or undefined when the sum is not above 0. A sum beyond the largest number is taken
 * on the values scaled down, so that values near the largest number still share as they should.
 */
export function sharesOfSum(values: readonly number[]): number[] | undefined {
    let scale = 1;
    let total = values.reduce((s, v) => s + v, 0);
    if (!Number.isFinite(total)) {
        scale = scaleDown(values);
        total = values.reduce((s, v) => s + v * scale, 0);
    }
    if (!(total > 0)) return undefined;
    return values.map((v) => (v * scale) / total);
}

/** Where a value lies from `lo` (0) to `hi` (1); a span beyond the largest number is taken on halves of the three. */
export function rangeShare(value: number, lo: number, hi: number): number {
    if (Number.isFinite(hi - lo)) return (value - lo) / (hi - lo);
    return (value / 2 - lo / 2) / (hi / 2 - lo / 2);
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
