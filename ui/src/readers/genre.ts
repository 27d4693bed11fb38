// The word lists that tell a script's genre, and their densities: mystery words and news words per 1000 words, and
// the distinct years a script names.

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

function escapeRe(s: string): string {
    return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function listPattern(words: readonly string[]): RegExp {
    const alt = [...words]
        .sort((a, b) => b.length - a.length)
        .map((w) => (/^[\p{L}\p{N}]/u.test(w) ? String.raw`(?<![\p{L}\p{N}])${escapeRe(w).replace(/ /g, String.raw`\s{1,4}`)}(?![\p{L}\p{N}])` : escapeRe(w)))
        .join("|");
    return new RegExp(alt, "giu");
}

const MYSTERY = listPattern(MYSTERY_WORDS);
const NEWS = listPattern(NEWS_WORDS);
const YEAR = /(?<![\p{L}\p{N}])(?:1\d{3}|20[0-2]\d)(?![\p{L}\p{N}])/gu;
const WORDS = /\S{1,1000}/gu;

/** The distinct whole-word years 1000 to 2029 a text names, in order of first mention. */
export function yearsNamed(text: string): number[] {
    return [...new Set((text.match(YEAR) ?? []).map(Number))];
}

export interface GenreDensities {
    words: number;
    /** Mystery words per 1000 words. */
    mystery: number;
    /** News words per 1000 words. */
    news: number;
    /** The distinct years named. */
    years: number[];
}

export function genreDensities(text: string): GenreDensities {
    const words = (text.match(WORDS) ?? []).length;
    const per1000 = (n: number) => (words === 0 ? 0 : (n * 1000) / words);
    return {
        words,
        mystery: per1000((text.match(MYSTERY) ?? []).length),
        news: per1000((text.match(NEWS) ?? []).length),
        years: yearsNamed(text),
    };
}
