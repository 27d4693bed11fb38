// Colour arithmetic on 6-digit hex colours ("#1a2b3c" or "0x1a2b3c"); an unreadable colour counts
// as middle grey so that a bad setting still draws something visible.

export type Rgb = readonly [number, number, number];

const GREY: Rgb = [128, 128, 128];

export function parseHex(colour: string): Rgb {
    const m = /^(?:#|0x)?([0-9a-f]{6})$/i.exec(colour.trim());
    if (!m) return GREY;
    const n = parseInt(m[1] ?? "", 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const hex2 = (v: number) => Math.max(0, Math.min(255, v)).toString(16).padStart(2, "0");

/** a + (b − a) t per channel, rounded (halves up), as lower-case "#rrggbb". */
export function mix(a: string, b: string, t: number): string {
    const x = parseHex(a);
    const y = parseHex(b);
    return "#" + x.map((c, i) => hex2(Math.floor(c + ((y[i] ?? 0) - c) * t + 0.5))).join("");
}

/** The colour as CSS rgba() with the alpha clamped to 0..1. */
export function withAlpha(colour: string, alpha: number): string {
    const [r, g, b] = parseHex(colour);
    const a = Math.min(1, Math.max(0, Number.isNaN(alpha) ? 0 : alpha));
    return `rgba(${r},${g},${b},${a})`;
}

/** Perceived brightness above 0.6: dark text reads on it. */
export function isLight(colour: string): boolean {
    const [r, g, b] = parseHex(colour);
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255 > 0.6;
}
