// Word anchors: the narration word at which each shot of a scene starts. Checking, normalising, re-anchoring
// after a narration edit, the words of one shot, the allowed moves of a cut, and weights from anchors.

import { splitWords, type Shot } from "./document";

type Anchored = Pick<Shot, "fromWord">;

/** Every shot has a finite anchor, strictly increasing, from 0 and below the word count. */
export function anchorsValid(shots: readonly Anchored[], wordCount: number): boolean {
    if (shots.length === 0) return false;
    let prev = -1;
    for (const s of shots) {
        const a = s.fromWord;
        if (typeof a !== "number" || !Number.isFinite(a) || a < 0 || a >= wordCount || a <= prev) return false;
        prev = a;
    }
    return true;
}

function hasAnchor(s: Anchored): s is Anchored & { fromWord: number } {
    return typeof s.fromWord === "number" && Number.isFinite(s.fromWord);
}

function withoutAnchor<T extends Anchored>(s: T): T {
    const copy = { ...s };
    delete copy.fromWord;
    return copy;
}

/** Anchors made consistent for a narration of `n` words; shots beyond the word count are dropped. */
export function normaliseAnchors<T extends Anchored>(shots: readonly T[], n: number): T[] {
    if (shots.length === 0) return [...shots];
    const given = shots.filter(hasAnchor).length;
    if (n <= 0 || given * 2 < shots.length) return shots.map(withoutAnchor);
    const filled: T[] = [];
    let previous = -1;
    for (let i = 0; i < shots.length; i++) {
        const s = shots[i]!;
        let a: number;
        if (hasAnchor(s)) a = Math.floor(s.fromWord);
        else {
            let next = n;
            for (let j = i + 1; j < shots.length; j++) {
                const o = shots[j]!;
                if (hasAnchor(o)) {
                    next = Math.floor(o.fromWord);
                    break;
                }
            }
            a = Math.floor((previous + next + 1) / 2);
        }
        filled.push({ ...s, fromWord: a });
        previous = a;
    }
    const sorted = filled
        .map((s, i) => ({ s, i }))
        .sort((x, y) => x.s.fromWord! - y.s.fromWord! || x.i - y.i)
        .map((x) => x.s)
        .slice(0, n);
    for (let i = 0; i < sorted.length; i++) {
        const lo = i === 0 ? 0 : sorted[i - 1]!.fromWord! + 1;
        sorted[i]!.fromWord = i === 0 ? 0 : Math.max(sorted[i]!.fromWord!, lo);
    }
    for (let i = sorted.length - 1; i >= 0; i--) {
        const hi = i === sorted.length - 1 ? n - 1 : sorted[i + 1]!.fromWord! - 1;
        sorted[i]!.fromWord = Math.min(sorted[i]!.fromWord!, hi);
    }
    return sorted;
}

/** Words compared lower-cased with only letters and digits kept. */
export function comparableWords(text: string): string[] {
    return splitWords(text).map((w) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, ""));
}

/** For each old word, the index of its partner in the new list (longest common subsequence), or -1. */
function alignWords(a: string[], b: string[]): number[] {
    const n = a.length;
    const m = b.length;
    const dp: Uint32Array[] = [];
    for (let i = 0; i <= n; i++) dp.push(new Uint32Array(m + 1));
    for (let i = n - 1; i >= 0; i--) {
        for (let j = m - 1; j >= 0; j--) {
            dp[i]![j] = a[i] === b[j] ? dp[i + 1]![j + 1]! + 1 : Math.max(dp[i + 1]![j]!, dp[i]![j + 1]!);
        }
    }
    const partner = new Array<number>(n).fill(-1);
    let i = 0;
    let j = 0;
    while (i < n && j < m) {
        if (a[i] === b[j]) {
            partner[i] = j;
            i++;
            j++;
        } else if (dp[i + 1]![j]! >= dp[i]![j + 1]!) i++;
        else j++;
    }
    return partner;
}

/** Moves the anchors of a scene's shots so that each stays on the same spoken word after a narration edit. */
export function reanchorShots<T extends Anchored>(shots: readonly T[], oldText: string, newText: string): T[] {
    const oldWords = comparableWords(oldText);
    const newWords = comparableWords(newText);
    if (!anchorsValid(shots, oldWords.length)) return [...shots];
    if (oldWords.length === newWords.length && oldWords.every((w, i) => w === newWords[i])) return [...shots];
    const partner = alignWords(oldWords, newWords);
    const paired = partner.filter((p) => p >= 0).length;
    if (paired * 2 < oldWords.length) return shots.map(withoutAnchor);
    const moved = shots.map((s) => {
        let target = newWords.length;
        for (let i = s.fromWord!; i < oldWords.length; i++) {
            if (partner[i]! >= 0) {
                target = partner[i]!;
                break;
            }
        }
        return { ...s, fromWord: target };
    });
    return normaliseAnchors(moved, newWords.length);
}

/** The narration words of shot k, or undefined when the anchors are not valid. */
export function shotWords(shots: readonly Anchored[], narration: string, k: number): string | undefined {
    const words = splitWords(narration);
    if (!anchorsValid(shots, words.length) || k < 0 || k >= shots.length) return undefined;
    const end = k + 1 < shots.length ? shots[k + 1]!.fromWord! : words.length;
    return words.slice(shots[k]!.fromWord!, end).join(" ");
}

/** Weights from anchors: the time from each anchor word's start to the next one's (L for the last), at least 1. */
export function weightsFromAnchors(
    shots: readonly Anchored[],
    wordStarts: readonly number[],
    lengthMs: number,
): number[] {
    return shots.map((s, i) => {
        const from = i === 0 ? 0 : (wordStarts[s.fromWord ?? 0] ?? 0);
        const next = shots[i + 1];
        const to = next ? (wordStarts[next.fromWord ?? 0] ?? lengthMs) : lengthMs;
        return Math.max(1, to - from);
    });
}
