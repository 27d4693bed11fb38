// Words, sentences and paragraphs of a script: the units every cut of a script into scenes and pictures counts in.

export const WORD_MS = 400;

export interface Sentence {
    text: string;
    /** Paragraph number, from 0. */
    para: number;
    words: number;
    /** The sentence starts an entry of a numbered list. */
    entry: boolean;
}

export interface ScriptStats {
    characters: number;
    words: number;
    sentences: number;
    paragraphs: number;
    narrationMs: number;
}

const CJK = /[\u3040-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF]/gu;
const HAS_CJK = /[\u3040-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF]/u;

/** White space as JavaScript's regular expressions know it. */
function isSpace(c: number): boolean {
    return (
        c === 32 ||
        (c >= 9 && c <= 13) ||
        c === 0xa0 ||
        c === 0x1680 ||
        (c >= 0x2000 && c <= 0x200a) ||
        c === 0x2028 ||
        c === 0x2029 ||
        c === 0x202f ||
        c === 0x205f ||
        c === 0x3000 ||
        c === 0xfeff
    );
}

/** Words of a text; each CJK ideograph or kana counts half a word (rounded up over the text). */
export function wordCount(text: string): number {
    if (!HAS_CJK.test(text)) {
        let words = 0;
        let inWord = false;
        for (let i = 0; i < text.length; i++) {
            const space = isSpace(text.charCodeAt(i));
            if (!space && !inWord) words++;
            inWord = !space;
        }
        return words;
    }
    let cjk = 0;
    const spaced = text.replace(CJK, () => {
        cjk++;
        return " ";
    });
    let words = 0;
    for (const w of spaced.split(/\s+/u)) if (w.length > 0) words++;
    return words + Math.ceil(cjk / 2);
}

/** Estimated narration time at 150 words a minute. */
export function narrationMs(text: string): number {
    return Math.round(wordCount(text) * WORD_MS);
}

/** The script's paragraphs: pieces between blank lines, each as its trimmed non-empty lines. */
export function paragraphs(text: string): string[][] {
    const t = text.replace(/\r\n?/gu, "\n").trim();
    if (!t) return [];
    return t
        .split(/\n[ \t]*\n+/u)
        .map((p) =>
            p
                .split("\n")
                .map((l) => l.trim())
                .filter((l) => l.length > 0),
        )
        .filter((lines) => lines.length > 0);
}

const CLOSERS = `"'”’»）)\\]`;
const SENTENCE_END = new RegExp(`[.!?؟۔؛।॥][${CLOSERS}]*\\s+|[。？！][${CLOSERS}]*\\s*`, "gu");

const ABBREVIATIONS = new Set([
    "mr",
    "mrs",
    "ms",
    "dr",
    "prof",
    "sr",
    "jr",
    "st",
    "mt",
    "ft",
    "vs",
    "etc",
    "eg",
    "ie",
    "inc",
    "ltd",
    "co",
    "corp",
    "dept",
    "est",
    "fig",
    "no",
    "vol",
    "approx",
    "min",
    "max",
    "am",
    "pm",
    "jan",
    "feb",
    "mar",
    "apr",
    "jun",
    "jul",
    "aug",
    "sep",
    "sept",
    "oct",
    "nov",
    "dec",
]);

function endsWithAbbreviation(piece: string): boolean {
    const words = piece.trim().split(/\s+/u);
    const last = words[words.length - 1] ?? "";
    if (!/^[\p{L}.]+$/u.test(last)) return false;
    const bare = last.replace(/\./gu, "");
    if (/^\p{Lu}$/u.test(bare)) return true;
    return ABBREVIATIONS.has(bare.toLowerCase());
}

/**
 * Whether a sentence goes on past the stop that ends `piece`: the stop follows an abbreviation or an initial
 * ("No. 370", "Dr. Watson", "J. R. R. Tolkien"), or `next`, the text after it, begins in lower case.
 */
export function sentenceGoesOn(piece: string, next: string): boolean {
    return endsWithAbbreviation(piece) || /^\p{Ll}/u.test(next);
}

/** Cuts one line of text into sentences, joining pieces cut after an abbreviation or before a lower-case word. */
export function cutSentences(line: string): string[] {
    const pieces: string[] = [];
    let from = 0;
    for (const m of line.matchAll(SENTENCE_END)) {
        const end = m.index + m[0].length;
        const piece = line.slice(from, end).trim();
        if (piece) pieces.push(piece);
        from = end;
    }
    const rest = line.slice(from).trim();
    if (rest) pieces.push(rest);
    const out: string[] = [];
    for (const piece of pieces) {
        const prev = out[out.length - 1];
        if (prev !== undefined && sentenceGoesOn(prev, piece)) out[out.length - 1] = `${prev} ${piece}`;
        else out.push(piece);
    }
    return out;
}

/** The script's sentences in order, with their paragraph numbers (entry flags unset). */
export function sentences(text: string): Sentence[] {
    const out: Sentence[] = [];
    let para = 0;
    for (const lines of paragraphs(text)) {
        const found = cutSentences(lines.join(" "));
        if (found.length <= 1 && lines.length > 1) {
            // A pasted list of short unpunctuated lines: every line is a sentence of its own.
            for (const line of lines) out.push({ text: line, para: para++, words: wordCount(line), entry: false });
            continue;
        }
        for (const s of found) out.push({ text: s, para, words: wordCount(s), entry: false });
        para++;
    }
    return out;
}

export function scriptStats(text: string, list: readonly Sentence[] = sentences(text)): ScriptStats {
    const words = wordCount(text);
    let characters = 0;
    for (const _ of text) characters++;
    return {
        characters,
        words,
        sentences: list.length,
        paragraphs: paragraphs(text).length,
        narrationMs: Math.round(words * WORD_MS),
    };
}
