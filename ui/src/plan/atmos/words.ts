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

/** Token phrases by their first token, in their order, so a token list is read once. */
export type PhraseIndex = ReadonlyMap<string, readonly string[][]>;

export function phraseIndex(phrases: readonly string[][]): PhraseIndex {
    const out = new Map<string, string[][]>();
    for (const phrase of phrases) {
        const first = phrase[0];
        if (first === undefined) continue;
        const list = out.get(first) ?? [];
        list.push(phrase);
        out.set(first, list);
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
    phrases?: PhraseIndex;
}

export const englishMatchers = (groups: readonly WordGroup[]): Matcher[] =>
    groups.map((g) => ({ kind: g.kind, weight: g.weight, re: patternRe(g.words) }));

export const tokenMatchers = (groups: readonly WordGroup[]): Matcher[] =>
    groups.map((g) => ({ kind: g.kind, weight: g.weight, phrases: phraseIndex(g.words.map((w) => tokens(w))) }));

/** A text in both forms matchers read. */
export interface ReadText {
    english: string;
    tokens: string[];
}

export const readText = (text: string): ReadText => ({ english: compared(text), tokens: tokens(text) });

/** Every token phrase of a list of matchers by its first token, with its matcher, in the matchers' order. */
const phraseStarts = new WeakMap<readonly Matcher[], Map<string, { m: Matcher; phrase: string[] }[]>>();

function startsOf(matchers: readonly Matcher[]): Map<string, { m: Matcher; phrase: string[] }[]> {
    let starts = phraseStarts.get(matchers);
    if (!starts) {
        starts = new Map();
        for (const m of matchers)
            for (const [first, phrases] of m.phrases ?? [])
                for (const phrase of phrases) starts.set(first, [...(starts.get(first) ?? []), { m, phrase }]);
        phraseStarts.set(matchers, starts);
    }
    return starts;
}

/** What each token matcher finds in a text, read in one pass over its tokens (kept per text and list of matchers). */
const hitsOf = new WeakMap<ReadText, WeakMap<readonly Matcher[], Map<Matcher, string[]>>>();

function tokenHits(text: ReadText, matchers: readonly Matcher[]): Map<Matcher, string[]> {
    let byList = hitsOf.get(text);
    const known = byList?.get(matchers);
    if (known) return known;
    const starts = startsOf(matchers);
    const hits = new Map<Matcher, string[]>();
    const list = text.tokens;
    for (let i = 0; i < list.length; i++) {
        const here = starts.get(list[i]!);
        if (!here) continue;
        // Each matcher counts the first of its phrases found at a token, as `tokenMatches` does.
        const found = new Set<Matcher>();
        for (const { m, phrase } of here) {
            if (found.has(m) || !phrase.every((t, k) => list[i + k] === t)) continue;
            found.add(m);
            hits.set(m, [...(hits.get(m) ?? []), phrase.join(" ")]);
        }
    }
    if (!byList) hitsOf.set(text, (byList = new WeakMap()));
    byList.set(matchers, hits);
    return hits;
}

const byKind = new WeakMap<readonly Matcher[], Map<string, Matcher[]>>();

/** The matchers of one kind, in their order (sorted once per list of matchers). */
function ofKind(matchers: readonly Matcher[], kind: string): readonly Matcher[] {
    let kinds = byKind.get(matchers);
    if (!kinds) {
        kinds = new Map();
        for (const m of matchers) kinds.set(m.kind, [...(kinds.get(m.kind) ?? []), m]);
        byKind.set(matchers, kinds);
    }
    return kinds.get(kind) ?? [];
}

/** The score of a text for one kind: each group counts its weight times its matches, at most two. */
export function groupScore(text: ReadText, matchers: readonly Matcher[], kind: string): GroupScore {
    const out: GroupScore = { score: 0, words: [], strongest: 0 };
    for (const m of ofKind(matchers, kind)) {
        const found = m.re ? matches(text.english, m.re) : m.phrases ? (tokenHits(text, matchers).get(m) ?? []) : [];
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
