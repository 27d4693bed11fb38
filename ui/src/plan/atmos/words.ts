// Reading texts for atmospheres: the compared form of a text (lower case, no apostrophes, letters and digits only,
// figurative weather phrases reduced), Hindi and Urdu tokens, and the score of a text against word groups.

import { FIGURATIVE, type WordGroup } from "../../tables/atmosWords";

const APOSTROPHES = /['\u2018\u2019\u02bc`]/g;
const FIGURATIVE_RE = new RegExp(
    `(?<![a-z0-9])(?:${FIGURATIVE.map((f) => f.replace(/ of$/, "")).join("|")}) of(?![a-z0-9])`,
    "g",
);

/** The English form of a text that patterns are matched in: words of a–z and 0–9 between single spaces. */
export function compared(text: string): string {
    const plain = text
        .toLowerCase()
        .replace(APOSTROPHES, "")
        .replace(/[^a-z0-9]+/g, " ")
        .trim();
    return plain.replace(FIGURATIVE_RE, "of");
}

/** Hindi and Urdu tokens of a text: cut at spaces and punctuation, lower case, without apostrophes. */
export function tokens(text: string): string[] {
    return text
        .normalize("NFC")
        .toLowerCase()
        .replace(APOSTROPHES, "")
        .split(/[\s\p{P}\u0964\u0965\u060c\u061f]+/u)
        .filter((t) => t !== "");
}

/** The regular expression of a list of patterns: whole words, "?" making the letter before it optional, "*" any ending. */
export function patternRe(words: readonly string[]): RegExp {
    const alternatives = [...words]
        .sort((a, b) => b.length - a.length)
        .map((w) => w.replace(/\*/g, "[a-z0-9]*"))
        .join("|");
    return new RegExp(`(?<![a-z0-9])(?:${alternatives})(?![a-z0-9])`, "g");
}

/** The matches of patterns in a compared text, in order. */
export function matches(text: string, re: RegExp): string[] {
    return text.match(re) ?? [];
}

/** How often the token phrases occur in a token list (a phrase of several tokens in a row), with what matched. */
export function tokenMatches(list: readonly string[], phrases: readonly string[][]): string[] {
    const out: string[] = [];
    for (let i = 0; i < list.length; i++)
        for (const phrase of phrases)
            if (phrase.every((t, k) => list[i + k] === t)) {
                out.push(phrase.join(" "));
                break;
            }
    return out;
}

export interface GroupScore {
    score: number;
    /** The distinct words that matched, heaviest groups first. */
    words: string[];
    /** The weight of the heaviest group that matched; 0 when none did. */
    strongest: number;
}

/** A group ready to match: English patterns as one expression, Hindi and Urdu words as token phrases. */
export interface Matcher {
    kind: string;
    weight: number;
    re?: RegExp;
    phrases?: string[][];
}

export const englishMatchers = (groups: readonly WordGroup[]): Matcher[] =>
    groups.map((g) => ({ kind: g.kind, weight: g.weight, re: patternRe(g.words) }));

export const tokenMatchers = (groups: readonly WordGroup[]): Matcher[] =>
    groups.map((g) => ({ kind: g.kind, weight: g.weight, phrases: g.words.map((w) => tokens(w)) }));

/** A text in both forms matchers read. */
export interface ReadText {
    english: string;
    tokens: string[];
}

export const readText = (text: string): ReadText => ({ english: compared(text), tokens: tokens(text) });

/** The score of a text for one kind: each group counts its weight times its matches, at most two. */
export function groupScore(text: ReadText, matchers: readonly Matcher[], kind: string): GroupScore {
    const out: GroupScore = { score: 0, words: [], strongest: 0 };
    for (const m of matchers) {
        if (m.kind !== kind) continue;
        const found = m.re ? matches(text.english, m.re) : tokenMatches(text.tokens, m.phrases ?? []);
        if (found.length === 0) continue;
        out.score += m.weight * Math.min(2, found.length);
        out.strongest = Math.max(out.strongest, m.weight);
        for (const w of found) if (!out.words.includes(w)) out.words.push(w);
    }
    return out;
}

/** Whether any of the patterns occurs in a compared text. */
export const hasAny = (text: string, re: RegExp): boolean => {
    re.lastIndex = 0;
    const hit = re.test(text);
    re.lastIndex = 0;
    return hit;
};
