// Timed words for the tests of the recording's alignment, cutting and import.

import type { TimedWord } from "./align";

/** Timed words, one every `step` ms, each lasting `len` ms. */
export function timed(text: string, step = 400, len = 300, from = 0): TimedWord[] {
    return text
        .split(/\s+/u)
        .filter(Boolean)
        .map((w, i) => ({ word: w, startMs: from + i * step, endMs: from + i * step + len }));
}
