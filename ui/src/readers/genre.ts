// The word lists that tell a script's genre, and their densities: mystery words and news words per 1000 words, and
// the distinct years a script names.

export const MYSTERY_WORDS = [
    "mystery",
    "mysterious",
    "unsolved",
    "vanished",
    "disappeared",
    "never found",
    "never seen",
    "never solved",
    "no one knows",
    "nobody knows",
    "unexplained",
    "conspiracy",
    "cover-up",
    "coverup",
    "detective",
    "suspect",
    "murder",
    "evidence",
    "clue",
    "cold case",
    "strange",
    "secret",
];

export const NEWS_WORDS = [
    "announced",
    "this week",
    "last week",
    "on monday",
    "on tuesday",
    "on wednesday",
    "on thursday",
    "on friday",
    "officials",
    "government",
    "according to",
    "reported",
    "reports",
    "percent",
    "%",
    "market",
    "stock",
    "stocks",
    "inflation",
    "economy",
    "billion",
    "million",
    "ceo",
    "company",
    "price",
    "prices",
];

const YEAR = /(?<![\p{L}\p{N}])(?:1\d{3}|20[0-2]\d)(?![\p{L}\p{N}])/gu;

/** The distinct whole-word years 1000 to 2029 a text names, in order of first mention. */
export function yearsNamed(text: string): number[] {
    return [...new Set((text.match(YEAR) ?? []).map(Number))];
}
