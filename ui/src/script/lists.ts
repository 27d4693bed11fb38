// Numbered lists in a script (countdowns and rankings): which lines open an entry, the entries' ranks and titles,
// and the sentence that promises the list.

import type { ListReader } from "../readers/formatBrief";
import { cutSentences, sentences, wordCount, type Sentence } from "./sentences";

export interface ListEntry {
    rank: number;
    title: string;
    /** The line that opens the entry. */
    header: string;
    /** Index of the sentence the entry starts in. */
    sentence: number;
}

export interface NumberedList {
    entries: ListEntry[];
    order: "down" | "up";
    count: number;
    promise?: string;
}

const UNITS = [
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "ten",
    "eleven",
    "twelve",
    "thirteen",
    "fourteen",
    "fifteen",
    "sixteen",
    "seventeen",
    "eighteen",
    "nineteen",
];
const TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
const ORDINAL_UNITS = [
    "zeroth",
    "first",
    "second",
    "third",
    "fourth",
    "fifth",
    "sixth",
    "seventh",
    "eighth",
    "ninth",
    "tenth",
    "eleventh",
    "twelfth",
    "thirteenth",
    "fourteenth",
    "fifteenth",
    "sixteenth",
    "seventeenth",
    "eighteenth",
    "nineteenth",
];
const ORDINAL_TENS = [
    "",
    "",
    "twentieth",
    "thirtieth",
    "fortieth",
    "fiftieth",
    "sixtieth",
    "seventieth",
    "eightieth",
    "ninetieth",
];

/**
 * The table of words this reader leaves to judgement: the lead-in words allowed before a rank, the phrases that
 * name the top of a list, the phrases cut from the front of an entry's title, the words that open a trailing
 * clause cut from its end, and the plural nouns of a list's promise.
 */
export const LIST_WORDS = {
    leadIns: [
        "and",
        "so",
        "now",
        "next",
        "then",
        "finally",
        "coming",
        "landing",
        "in",
        "at",
        "our",
        "list",
        "the",
        "up",
        "on",
        "we",
        "have",
        "it's",
        "its",
        "is",
        "comes",
        "sitting",
        "taking",
        "spot",
        "place",
        "position",
        "of",
        "with",
        "moving",
        "to",
        "last",
        "but",
        "not",
        "least",
        "here",
    ],
    tops: ["finally", "at the top of our list", "taking the top spot", "the number one spot"],
    titleOpeners: ["we have", "we've got", "it's", "it is", "comes", "is", "are", "sits", "goes to", "belongs to"],
    clauseOpeners: ["which", "that", "who", "whose", "where", "when", "because", "as", "while"],
    promiseNouns: [
        "things",
        "ways",
        "reasons",
        "facts",
        "places",
        "secrets",
        "mysteries",
        "people",
        "moments",
        "events",
        "stories",
        "signs",
        "tips",
        "mistakes",
        "cities",
        "countries",
        "animals",
        "inventions",
        "discoveries",
        "battles",
        "movies",
        "games",
        "products",
        "habits",
        "myths",
        "questions",
    ],
};

const LEAD_INS = new Set(LIST_WORDS.leadIns);

/** A number said as digits (up to 999) or in words (up to a hundred). */
export function rankValue(token: string): number | undefined {
    const t = token.toLowerCase().replace(/[.,:;!?)]+$/u, "");
    if (/^\d{1,3}$/u.test(t)) return Number(t);
    if (t === "hundred" || t === "a-hundred" || t === "one-hundred") return 100;
    const u = UNITS.indexOf(t);
    if (u >= 0) return u;
    const parts = t.split("-");
    const ten = TENS.indexOf(parts[0]!);
    if (ten >= 2) {
        if (parts.length === 1) return ten * 10;
        const unit = UNITS.indexOf(parts[1]!);
        if (parts.length === 2 && unit >= 1 && unit <= 9) return ten * 10 + unit;
    }
    return undefined;
}

function ordinalValue(token: string): number | undefined {
    const t = token.toLowerCase();
    const u = ORDINAL_UNITS.indexOf(t);
    if (u >= 0) return u;
    const ten = ORDINAL_TENS.indexOf(t);
    if (ten >= 2) return ten * 10;
    const parts = t.split("-");
    if (parts.length === 2) {
        const tens = TENS.indexOf(parts[0]!);
        const unit = ORDINAL_UNITS.indexOf(parts[1]!);
        if (tens >= 2 && unit >= 1 && unit <= 9) return tens * 10 + unit;
    }
    const digits = /^(\d{1,3})(?:st|nd|rd|th)$/u.exec(t);
    return digits ? Number(digits[1]) : undefined;
}

/** The script's candidate lines: line breaks and sentence ends, with breaks before "Number 5:" style markers. */
export function candidateLines(text: string): string[] {
    const out: string[] = [];
    for (const raw of text.replace(/\r\n?/gu, "\n").split("\n")) {
        let line = raw.trim();
        if (!line) continue;
        const words = wordCount(line);
        const marks = (line.match(/[.!?]/gu) ?? []).length;
        if (words >= 20 && marks < words / 40) line = line.replace(/\s(?=(?:number|no\.)\s+(?:\d|[a-z]+\b))/giu, "\n");
        line = line.replace(/\s(?=(?:Number|No\.|#)\s?\d{1,3}\s*[-–—:])/gu, "\n");
        for (const part of line.split("\n")) {
            for (const s of cutSentences(part.trim())) {
                const prev = out[out.length - 1];
                if (prev !== undefined && /\bNo\.$/u.test(prev)) out[out.length - 1] = `${prev} ${s}`;
                else if (s) out.push(s);
            }
        }
    }
    return out;
}

interface Ranked {
    line: number;
    rank: number;
    top: boolean;
    rest: string;
}

/** The rank a line names, and the text after it; undefined when it names none. */
export function lineRank(line: string, next?: string): { rank: number; top: boolean; rest: string } | undefined {
    const lower = line.toLowerCase();
    const top = LIST_WORDS.tops.find((t) => lower.startsWith(t) && /^\W|^$/u.test(lower.slice(t.length)));
    const named = rankNamed(line, next);
    if (named) return { ...named, top: top !== undefined && named.rank === 1 };
    if (top !== undefined) return { rank: 1, top: true, rest: line.slice(top.length) };
    return undefined;
}

function rankNamed(line: string, next?: string): { rank: number; rest: string } | undefined {
    const numbered = /^(\d{1,3})\s*[.)]\s*(.*)$/u.exec(line);
    if (numbered) {
        const rest = numbered[2]!;
        if (/^\p{Lu}/u.test(rest)) return { rank: Number(numbered[1]), rest };
        if (!rest && next && /^\p{Lu}/u.test(next)) return { rank: Number(numbered[1]), rest: next };
    }
    if (/^\d{1,3}$/u.test(line) && next && /^\p{Lu}/u.test(next)) return { rank: Number(line), rest: next };
    const words = line.split(/\s+/u);
    for (let i = 0; i <= Math.min(6, words.length - 1); i++) {
        const w = words[i]!.toLowerCase().replace(/[,:]+$/u, "");
        if (w === "number" || w === "no." || w === "#") {
            const value = words[i + 1] !== undefined ? rankValue(words[i + 1]!) : undefined;
            if (value !== undefined) return { rank: value, rest: words.slice(i + 2).join(" ") };
        }
        const hash = /^#(\d{1,3})[.:,]?$/u.exec(words[i]!);
        if (hash) return { rank: Number(hash[1]), rest: words.slice(i + 1).join(" ") };
        const ord = ordinalValue(w);
        if (ord !== undefined && /^(place|spot|position)\b/iu.test(words[i + 1] ?? "")) {
            return { rank: ord, rest: words.slice(i + 2).join(" ") };
        }
        if (!LEAD_INS.has(w)) break;
    }
    return undefined;
}

/** Longest strictly falling (or rising) subsequence of ranked lines; ties keep the earliest. */
function longestRun(items: Ranked[], falling: boolean): Ranked[] {
    const n = items.length;
    const len = new Array<number>(n).fill(1);
    const prev = new Array<number>(n).fill(-1);
    for (let i = 0; i < n; i++) {
        for (let j = 0; j < i; j++) {
            const ok = falling ? items[j]!.rank > items[i]!.rank : items[j]!.rank < items[i]!.rank;
            if (ok && len[j]! + 1 > len[i]!) {
                len[i] = len[j]! + 1;
                prev[i] = j;
            }
        }
    }
    let best = -1;
    for (let i = 0; i < n; i++) if (best < 0 || len[i]! > len[best]!) best = i;
    const out: Ranked[] = [];
    for (let i = best; i >= 0; i = prev[i]!) out.unshift(items[i]!);
    return out;
}

/** The title of an entry from the text after its rank. */
export function entryTitle(rest: string): string {
    let t = rest.trim().replace(/^[\s:.)\-–—,]+/u, "");
    for (let changed = true; changed;) {
        changed = false;
        const lower = t.toLowerCase();
        for (const opener of LIST_WORDS.titleOpeners) {
            if (lower.startsWith(`${opener} `)) {
                t = t.slice(opener.length + 1).trim();
                changed = true;
                break;
            }
        }
        const dated =
            /^(?:in\s+)?(?:\d{3,4}|(?:january|february|march|april|may|june|july|august|september|october|november|december)(?:\s+\d{1,2})?(?:,?\s+\d{3,4})?),\s+(.*)$/iu.exec(
                t,
            );
        if (dated) {
            t = dated[1]!;
            changed = true;
        }
    }
    const clause = new RegExp(`,\\s+(?:${LIST_WORDS.clauseOpeners.join("|")})\\b.*$`, "iu");
    t = t.replace(clause, "");
    const first = cutSentences(t)[0] ?? t;
    return first.replace(/[\s.,:;!?…\-–—]+$/u, "").trim();
}

const NUMBER_WORD = new RegExp(`\\b(?:\\d{1,3}|${UNITS.join("|")}|${TENS.filter(Boolean).join("|")}|hundred)\\b`, "iu");

/**
 * The numbered list a script holds, or undefined. The script's sentences, when given, may be a reader called only
 * once a list is found: most scripts hold none, and cutting a long script into sentences takes a while.
 */
export function numberedList(
    text: string,
    sents?: readonly Sentence[] | (() => readonly Sentence[]),
): NumberedList | undefined {
    const lines = candidateLines(text);
    const ranked: Ranked[] = [];
    for (let i = 0; i < lines.length; i++) {
        const r = lineRank(lines[i]!, lines[i + 1]);
        if (r) ranked.push({ line: i, ...r });
    }
    if (ranked.length < 3) return undefined;
    const plain = ranked.filter((r) => !r.top);
    let falling = longestRun(plain, true);
    const rising = longestRun(plain, false);
    let order: "down" | "up" = "down";
    let run = falling;
    if (rising.length > falling.length) {
        run = rising;
        order = "up";
    }
    if (order === "down") {
        const last = falling[falling.length - 1];
        if (last && last.rank > 1 && last.rank <= 3) {
            const top = ranked.find((r) => r.top && r.line > last.line);
            if (top) falling = [...falling, { ...top, rank: 1 }];
        }
        run = falling;
    }
    if (run.length < 3) return undefined;
    const highest = Math.max(...run.map((r) => r.rank));
    if (highest > 100 || run.length < Math.ceil(0.6 * highest)) return undefined;
    if (order === "up" && run[0]!.rank > 2) return undefined;

    const list = typeof sents === "function" ? sents() : (sents ?? sentences(text));
    const entries: ListEntry[] = [];
    let cursor = 0;
    for (const r of run) {
        const header = lines[r.line]!;
        const at = findSentence(list, header, cursor);
        if (at >= 0) cursor = at;
        entries.push({ rank: r.rank, title: entryTitle(r.rest), header, sentence: at });
    }
    const count = order === "down" ? entries[0]!.rank : entries[entries.length - 1]!.rank;
    const firstLine = run[0]!.line;
    let promise: string | undefined;
    const nouns = new RegExp(`\\b(?:top|${LIST_WORDS.promiseNouns.join("|")})\\b`, "iu");
    for (let i = 0; i < firstLine; i++) {
        const l = lines[i]!;
        const n = NUMBER_WORD.exec(l);
        if (n && rankValue(n[0]) === count && nouns.test(l)) {
            promise = l;
            break;
        }
    }
    return { entries, order, count, ...(promise ? { promise } : {}) };
}

/**
 * The numbered list a narration holds, as the planning steps read it: each entry with the text of the sentence it
 * starts in (its opening line when no sentence holds it), so that the entry can be found in the scenes.
 */
export const readNarrationList: ListReader = (text) => {
    let list: readonly Sentence[] | undefined;
    const sents = () => (list ??= sentences(text));
    const found = numberedList(text, sents);
    if (!found) return undefined;
    return {
        ...found,
        entries: found.entries.map((e) => ({ ...e, sentence: sents()[e.sentence]?.text ?? e.header })),
    };
};

function squash(s: string): string {
    return s.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "");
}

/** The sentence (from `from`) whose text starts with the line, or else contains it; -1 when none does. */
function findSentence(list: readonly Sentence[], line: string, from: number): number {
    const key = squash(line).slice(0, 40);
    if (!key) return -1;
    for (let i = from; i < list.length; i++) if (squash(list[i]!.text).startsWith(key)) return i;
    for (let i = from; i < list.length; i++) if (squash(list[i]!.text).includes(key)) return i;
    return -1;
}

/** Flags the sentences that open a list entry, closing an unpunctuated entry line that ends its paragraph. */
export function markEntries(list: Sentence[], found: NumberedList | undefined): Sentence[] {
    if (!found) return list;
    const out = list.map((s) => ({ ...s }));
    for (const e of found.entries) {
        const s = out[e.sentence];
        if (!s || !squash(s.text).startsWith(squash(e.header).slice(0, 40))) continue;
        s.entry = true;
        const next = out[e.sentence + 1];
        if (next && next.para !== s.para && !/[.!?:;…"”')\]]$/u.test(s.text)) s.text += ".";
    }
    return out;
}
