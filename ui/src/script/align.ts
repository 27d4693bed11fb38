// Lining up a script's words with a recording's timed words: matching tokens, tidying the transcript and timing
// script lines and words.

export interface TimedWord {
    word: string;
    startMs: number;
    endMs: number;
}

export interface ScriptLine {
    text: string;
    para: number;
}

/** Letters and digits in lower case: how a script token and a heard word are compared. */
export function tokenKey(text: string): string {
    // Plain ASCII words (nearly all of them) are read without a regular expression.
    let out = "";
    for (let i = 0; i < text.length; i++) {
        const c = text.charCodeAt(i);
        if (c >= 0x80) return text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "");
        if ((c >= 48 && c <= 57) || (c >= 97 && c <= 122)) out += text[i];
        else if (c >= 65 && c <= 90) out += String.fromCharCode(c + 32);
    }
    return out;
}

const INNER_SPACE = /\s/u;

/** A timed word holding spaces becomes one word per part, its time shared by the parts' letter counts. */
export function splitTimedWords(words: readonly TimedWord[]): TimedWord[] {
    const out: TimedWord[] = [];
    for (const w of words) {
        const word = w.word.trim();
        if (!INNER_SPACE.test(word)) {
            out.push({ word, startMs: w.startMs, endMs: w.endMs });
            continue;
        }
        const parts = word.split(/\s+/u);
        const letters = parts.map((p) => Math.max(1, Array.from(p).length));
        const total = letters.reduce((a, b) => a + b, 0);
        let at = w.startMs;
        let used = 0;
        parts.forEach((p, i) => {
            used += letters[i]!;
            const end = i === parts.length - 1 ? w.endMs : w.startMs + ((w.endMs - w.startMs) * used) / total;
            out.push({ word: p, startMs: at, endMs: end });
            at = end;
        });
    }
    return out;
}

/**
 * For each script token, the index of the timed word it matches, or -1. The search window widens with every miss,
 * and a candidate is preferred when the next script tokens follow it closely.
 */
export function matchTokens(tokens: readonly string[], words: readonly TimedWord[]): number[] {
    const tokenKeys = tokens.map(tokenKey);
    const wordKeys = words.map((w) => tokenKey(w.word));
    const out = new Array<number>(tokens.length).fill(-1);
    let cursor = 0;
    let misses = 0;
    for (let t = 0; t < tokens.length; t++) {
        const key = tokenKeys[t]!;
        if (!key) continue;
        const window = Math.min(600, 8 * 2 ** Math.min(misses, 10));
        const end = Math.min(words.length, cursor + window);
        let found = -1;
        let fallback = -1;
        for (let i = cursor; i < end; i++) {
            if (wordKeys[i] !== key) continue;
            if (confirmed(tokenKeys, wordKeys, t, i)) {
                found = i;
                break;
            }
            if (fallback < 0 && i < cursor + 3) fallback = i;
        }
        if (found < 0) found = fallback;
        if (found >= 0) {
            out[t] = found;
            cursor = found + 1;
            misses = 0;
        } else misses++;
    }
    return out;
}

/** The next (up to) two keyed script tokens are each found within three words after the previous match. */
function confirmed(tokenKeys: readonly string[], wordKeys: readonly string[], t: number, at: number): boolean {
    let prev = at;
    let checked = 0;
    for (let k = t + 1; k < tokenKeys.length && checked < 2; k++) {
        const key = tokenKeys[k]!;
        if (!key) continue;
        checked++;
        let hit = -1;
        for (let i = prev + 1; i <= prev + 3 && i < wordKeys.length; i++) {
            if (wordKeys[i] === key) {
                hit = i;
                break;
            }
        }
        if (hit < 0) return false;
        prev = hit;
    }
    return true;
}

const SIGNS = /[$€£¥%]/u;
const CURRENCY = /[$€£¥]/u;

/** The transcript with the currency and percent signs the transcriber kept only in its timed words. */
export function tidyTranscript(text: string, rawWords: readonly TimedWord[]): string {
    const words = splitTimedWords(rawWords);
    const pieces = text.split(/(\s+)/u);
    const tokenAt: number[] = [];
    const tokens: string[] = [];
    pieces.forEach((p, i) => {
        if (p && !/^\s+$/u.test(p)) {
            tokenAt.push(i);
            tokens.push(p);
        }
    });
    const match = matchTokens(tokens, words);
    let prevToken = -1;
    let prevWord = -1;
    for (let t = 0; t < tokens.length; t++) {
        const w = match[t]!;
        if (w < 0) continue;
        let tok = pieces[tokenAt[t]!]!;
        const heard = words[w]!.word;
        if (/\d/u.test(tok) && tokenKey(tok) === tokenKey(heard)) {
            const cur = CURRENCY.exec(heard);
            if (cur && !tok.includes(cur[0])) {
                const lead = /^[^\p{L}\p{N}]*/u.exec(tok)![0];
                tok = lead + cur[0] + tok.slice(lead.length);
            }
            if (heard.includes("%") && !tok.includes("%")) tok = tok.replace(/(\d[\d.,]*\d|\d)(?!.*\d)/u, "$1%");
        }
        pieces[tokenAt[t]!] = tok;
        const jump = w - prevWord;
        if (prevToken === t - 1 && prevToken >= 0 && jump >= 2 && jump <= 4) {
            const skipped = words.slice(prevWord + 1, w);
            if (skipped.every((s) => /\d/u.test(s.word) || SIGNS.test(s.word))) {
                const at = tokenAt[prevToken]!;
                pieces[at] = pieces[at]! + skipped.map((s) => s.word).join("");
            }
        }
        prevToken = t;
        prevWord = w;
    }
    return pieces.join("");
}

function tokensOf(text: string): string[] {
    return text.split(/\s+/u).filter(Boolean);
}

/**
 * Start and end of each line, the lines given as one token list and each line's token count: a line runs from its
 * first matched word's start to its last one's end; runs of lines without a match share the time around them by
 * their token counts (at least 1 each); then times only run forward and stay within the total.
 */
function lineTimes(all: readonly string[], counts: readonly number[], rawWords: readonly TimedWord[], totalMs: number) {
    const words = splitTimedWords(rawWords);
    const match = matchTokens(all, words);
    const n = counts.length;
    const starts = new Float64Array(n);
    const ends = new Float64Array(n);
    const known = new Uint8Array(n);
    let k = 0;
    for (let line = 0; line < n; line++) {
        let first = -1;
        let last = -1;
        for (let i = 0; i < counts[line]!; i++, k++) {
            const m = match[k]!;
            if (m < 0) continue;
            if (first < 0) first = m;
            last = m;
        }
        if (first >= 0) {
            starts[line] = words[first]!.startMs;
            ends[line] = words[last]!.endMs;
            known[line] = 1;
        }
    }
    for (let i = 0; i < n;) {
        if (known[i]) {
            i++;
            continue;
        }
        let j = i;
        while (j < n && !known[j]) j++;
        const from = i > 0 ? ends[i - 1]! : 0;
        const to = j < n ? starts[j]! : totalMs;
        let sum = 0;
        for (let x = i; x < j; x++) sum += Math.max(1, counts[x]!);
        let at = from;
        for (let x = i; x < j; x++) {
            const end = at + ((to - from) * Math.max(1, counts[x]!)) / sum;
            starts[x] = at;
            ends[x] = end;
            at = end;
        }
        i = j;
    }
    let prevStart = 0;
    for (let i = 0; i < n; i++) {
        starts[i] = Math.min(totalMs, Math.max(prevStart, starts[i]!));
        ends[i] = Math.min(totalMs, Math.max(starts[i]!, ends[i]!));
        prevStart = starts[i]!;
    }
    return { starts, ends };
}

/** Start and end times for every word of a script. */
export function timeScriptWords(text: string, words: readonly TimedWord[], totalMs: number): TimedWord[] {
    const tokens = tokensOf(text);
    const { starts, ends } = lineTimes(tokens, new Array<number>(tokens.length).fill(1), words, totalMs);
    return tokens.map((word, i) => ({ word, startMs: starts[i]!, endMs: ends[i]! }));
}
