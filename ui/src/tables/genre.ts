// The genre guess's word lists: the words of mystery and of news, counted per thousand words of a script, and the
// years a history script names.

export const MYSTERY_WORDS = [
    "mystery", "mysterious", "unsolved", "vanished", "disappeared", "never found", "never seen", "never solved",
    "no one knows", "nobody knows", "unexplained", "conspiracy", "cover-up", "coverup", "detective", "suspect",
    "murder", "evidence", "clue", "cold case", "strange", "secret",
];

export const NEWS_WORDS = [
    "announced", "this week", "last week", "on monday", "on tuesday", "on wednesday", "on thursday", "on friday",
    "officials", "government", "according to", "reported", "reports", "percent", "%", "market", "stock", "stocks",
    "inflation", "economy", "billion", "million", "ceo", "company", "price", "prices",
];

function escape(s: string): string {
    return s.replace(/[.*+?^${}()|[\]\\]/gu, "\\$&");
}

/** Matches of the phrases as whole words, in any letter case ("%" may follow a number directly). */
export function countPhrases(text: string, phrases: readonly string[]): number {
    let n = 0;
    for (const p of phrases) {
        const re = p === "%" ? /%/gu : new RegExp(`(?<![\\p{L}\\p{N}])${escape(p)}(?![\\p{L}\\p{N}])`, "giu");
        n += (text.match(re) ?? []).length;
    }
    return n;
}

/** The distinct years 1000 to 2029 named as whole words. */
export function yearsNamed(text: string): number[] {
    const found = new Set<number>();
    for (const m of text.matchAll(/(?<![\p{L}\p{N}])(\d{4})(?![\p{L}\p{N}])/gu)) {
        const y = Number(m[1]);
        if (y >= 1000 && y <= 2029) found.add(y);
    }
    return [...found].sort((a, b) => a - b);
}
