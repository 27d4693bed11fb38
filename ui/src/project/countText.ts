// Counts and lengths in the interface's texts: "1 scene", "3 scenes" (the plural only when the count is not 1),
// "4.0s", "29s", "1m 5s".

/** "{n} {word}" with the plural for any count but 1 (`plural` for words that do not just take an "s"). */
export function countText(n: number, word: string, plural = `${word}s`): string {
    return `${n} ${n === 1 ? word : plural}`;
}

/** A length: one decimal and "s" under 10 s, whole seconds under a minute, else minutes and seconds. */
export function lengthText(ms: number): string {
    const t = Math.max(0, ms);
    if (t < 10_000) return `${(Math.round(t / 100) / 10).toFixed(1)}s`;
    if (t < 60_000) return `${Math.round(t / 1000)}s`;
    const total = Math.round(t / 1000);
    const m = Math.floor(total / 60);
    const s = total % 60;
    return s === 0 ? `${m}m` : `${m}m ${s}s`;
}
