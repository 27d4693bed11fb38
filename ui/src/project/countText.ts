// Counts in the interface's texts: "1 scene", "3 scenes"; the plural is written only when the count is not 1.

/** "{n} {word}" with the plural for any count but 1 (`plural` for words that do not just take an "s"). */
export function countText(n: number, word: string, plural = `${word}s`): string {
    return `${n} ${n === 1 ? word : plural}`;
}
