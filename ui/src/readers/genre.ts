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

interface Phrase {
    words: string[];
    /** What stands between each two words: "-" or white space. */
    hyphens: boolean[];
}

// Entries are found by their words: a text is read once into words, each looked up by its first word.
function byFirstWord(list: readonly string[]): Map<string, Phrase[]> {
    const map = new Map<string, Phrase[]>();
    for (const entry of list) {
        const words = entry.match(WORD_RUN) ?? [];
        if (words.length === 0) continue;
        const hyphens = [...entry.matchAll(WORD_GAP)].map((m) => m[0] === "-");
        const phrases = map.get(words[0]!) ?? [];
        phrases.push({ words, hyphens });
        map.set(words[0]!, phrases);
    }
    return map;
}

const WORD_RUN = /[\p{L}\p{N}]{1,100}/gu;
const WORD_GAP = /(?<=[\p{L}\p{N}])[\s-]{1,4}(?=[\p{L}\p{N}])/gu;
const SPACE_GAP = /^\s{1,4}$/u;
const MYSTERY = byFirstWord(MYSTERY_WORDS);
const NEWS = byFirstWord(NEWS_WORDS);

interface TextWord {
    word: string;
    start: number;
    end: number;
}

function textWords(text: string): TextWord[] {
    const out: TextWord[] = [];
    for (const m of text.toLowerCase().matchAll(WORD_RUN))
        out.push({ word: m[0], start: m.index!, end: m.index! + m[0].length });
    return out;
}

/** How many times the entries of a list stand in the text as whole words. */
function countEntries(text: string, words: readonly TextWord[], list: Map<string, Phrase[]>): number {
    let n = 0;
    words.forEach((w, i) => {
        for (const phrase of list.get(w.word) ?? []) {
            let ok = i + phrase.words.length <= words.length;
            for (let k = 1; ok && k < phrase.words.length; k++) {
                const gap = text.slice(words[i + k - 1]!.end, words[i + k]!.start);
                ok =
                    words[i + k]!.word === phrase.words[k] &&
                    (phrase.hyphens[k - 1] ? gap === "-" : SPACE_GAP.test(gap));
            }
            if (ok) n++;
        }
    });
    return n;
}

const PERCENT = /%/gu;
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
    const found = textWords(text);
    const percents = (text.match(PERCENT) ?? []).length;
    return {
        words,
        mystery: per1000(countEntries(text, found, MYSTERY)),
        news: per1000(countEntries(text, found, NEWS) + percents),
        years: yearsNamed(text),
    };
}
