// The "scramble" entrance: characters not yet settled show random glyphs that change every 60 ms.
import { progress } from "../math/easing";
import { mulberry32 } from "../math/random";

export const SCRAMBLE_GLYPHS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%&*+?";

/** The text fades in over its first 150 ms. */
export const scrambleOpacity = (t: number): number => progress(t, 0, 150);

/**
 * A word as shown at time t: its first `settled` characters as written, every other character a
 * glyph from a generator seeded by the card, the 60 ms step and the word's index.
 */
export function scrambledWord(word: string, settled: number, seed: number, t: number, wordIndex: number): string {
    const next = mulberry32(seed ^ Math.floor(t / 60) ^ (wordIndex * 7919));
    return Array.from(word)
        .map((ch, i) => (i < settled ? ch : SCRAMBLE_GLYPHS[Math.floor(next() * SCRAMBLE_GLYPHS.length)]))
        .join("");
}
