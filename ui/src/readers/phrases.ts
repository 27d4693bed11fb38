// Reading the narration's words as clauses, sentences and short phrases: the clause and sentence ends,
// the small words that join others, and the phrases of a few words a graphic may show.
export const CLAUSE_END = /[.!?;:,—۔؟،؛]["'”’)\]]{0,3}$/u;
export const SENTENCE_END = /[.!?۔؟]["'”’)\]]{0,3}$/u;
const EDGE_PUNCT = /^["'“‘([—]{1,5}|[.!?;:,—۔؟،؛"'”’)\]]{1,8}$/gu;

export const bare = (w: string) => w.replace(EDGE_PUNCT, "");

export function clausesOf(words: readonly string[]): string[][] {
    const out: string[][] = [];
    let cur: string[] = [];
    for (const w of words) {
        if (w !== "—") cur.push(w);
        if (CLAUSE_END.test(w) || w === "—") {
            if (cur.length) out.push(cur);
            cur = [];
        }
    }
    if (cur.length) out.push(cur);
    return out;
}

/** Words grouped into sentences, each ending at a word that ends one. */
export function sentencesOf(words: readonly string[]): string[][] {
    const out: string[][] = [];
    let cur: string[] = [];
    for (const w of words) {
        cur.push(w);
        if (SENTENCE_END.test(w)) {
            out.push(cur);
            cur = [];
        }
    }
    if (cur.length) out.push(cur);
    return out;
}

export const phraseText = (ws: readonly string[]) => ws.map(bare).filter(Boolean).join(" ");

export const CONJUNCTIONS = new Set([
    "and",
    "but",
    "or",
    "so",
    "yet",
    "because",
    "while",
    "when",
    "although",
    "though",
    "since",
    "until",
    "unless",
    "if",
    "then",
    "whereas",
]);
export const PREPOSITIONS = new Set([
    "in",
    "on",
    "at",
    "by",
    "for",
    "from",
    "with",
    "without",
    "of",
    "to",
    "into",
    "onto",
    "over",
    "under",
    "about",
    "after",
    "before",
    "during",
    "through",
    "across",
    "against",
    "between",
    "among",
    "around",
    "behind",
    "beyond",
    "near",
    "toward",
    "towards",
    "upon",
    "within",
    "inside",
    "outside",
    "past",
    "along",
]);
const SKIPPED_LEADS = new Set(["and", "but", "so", "or", "yet", "then"]);
export const FUNCTION_WORDS = new Set([
    ...CONJUNCTIONS,
    ...PREPOSITIONS,
    "the",
    "a",
    "an",
    "this",
    "that",
    "these",
    "those",
    "it",
    "its",
    "he",
    "she",
    "they",
    "we",
    "i",
    "you",
    "his",
    "her",
    "their",
    "our",
    "my",
    "your",
    "is",
    "are",
    "was",
    "were",
    "be",
    "been",
    "being",
    "has",
    "have",
    "had",
    "do",
    "does",
    "did",
    "will",
    "would",
    "can",
    "could",
    "should",
    "may",
    "might",
    "must",
    "not",
    "no",
    "as",
    "than",
    "which",
    "who",
    "whom",
    "whose",
    "what",
    "there",
    "here",
    "very",
    "just",
]);

interface Span {
    from: number;
    to: number;
    text: string;
    score: number;
}

/** Phrases of 2 to max words inside each clause, best first, none inside a better one. */
export function clausePhrases(words: readonly string[], max: number): string[] {
    const spans: Span[] = [];
    let offset = 0;
    for (const clause of clausesOf(words)) {
        const lower = clause.map((w) => bare(w).toLowerCase());
        const weightAt = (i: number) =>
            i === 0 ? 3 : CONJUNCTIONS.has(lower[i]!) ? 2 : PREPOSITIONS.has(lower[i]!) ? 1 : 0;
        const starts = lower.map((_, i) => i).filter((i) => weightAt(i) > 0);
        const ends = [...starts.slice(1), clause.length];
        for (const s of starts) {
            for (const e of ends) {
                if (e <= s) continue;
                let from = s;
                while (from < e && SKIPPED_LEADS.has(lower[from]!)) from++;
                const n = e - from;
                if (n < 2 || n > max) continue;
                const endsClause = e === clause.length;
                if (!endsClause && FUNCTION_WORDS.has(lower[e - 1]!)) continue;
                const content = lower.slice(from, e).filter((w) => w && !FUNCTION_WORDS.has(w)).length;
                if (content < 2) continue;
                const endWeight = endsClause ? 2 : weightAt(e) >= 2 ? 1 : 0;
                const score =
                    n +
                    (from === 0 && endsClause ? 6 : 0) +
                    Math.min(weightAt(s), 2) +
                    endWeight -
                    (PREPOSITIONS.has(lower[from]!) ? 1 : 0);
                spans.push({ from: offset + from, to: offset + e, text: phraseText(clause.slice(from, e)), score });
            }
        }
        offset += clause.length;
    }
    spans.sort((a, b) => b.score - a.score || a.from - b.from);
    const kept: Span[] = [];
    for (const sp of spans) {
        if (kept.some((k) => sp.from >= k.from && sp.to <= k.to)) continue;
        kept.push(sp);
    }
    return kept.map((k) => k.text);
}
