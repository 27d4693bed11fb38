// Repairing the word anchors of the director's shots so that data shots start where their data is said, and
// cutting a long picture shot at the points where the sentence breaks most naturally.

import { splitWords, type Shot } from "./document";
import { anchorsValid, normaliseAnchors } from "./anchors";
import { findSpokenData, isDataFootage, lastSpokenData, numbersIn, sameNumber } from "./spoken";

const SENTENCE_END = /(?:[.!?;:,]|—)["'”’)\]»]*$/;

function endsSentence(word: string): boolean {
    return SENTENCE_END.test(word);
}

/** Index of the first word of the sentence holding word i. */
function sentenceStart(words: readonly string[], i: number): number {
    let j = i;
    while (j > 0 && !endsSentence(words[j - 1]!)) j--;
    return j;
}

function cardNumbers(shot: Shot): number[] {
    return numbersIn(splitWords(shot.graphicText ?? shot.visualPrompt ?? ""));
}

function chartValues(shot: Shot | undefined): number[] {
    if (!shot || shot.footage !== "chart") return [];
    return (shot.chart?.points ?? []).map((p) => p.value).filter((v): v is number => typeof v === "number");
}

/**
 * Makes the director's shots agree with the narration: data shots start where their data is said, cards that only
 * repeat a neighbouring chart's numbers go, shots that would cut into a data shot's spoken data move or go.
 */
export function repairAnchors(shots: readonly Shot[], narration: string, wordStarts: readonly number[] = []): Shot[] {
    const words = splitWords(narration);
    const n = words.length;
    let out = shots.map((s) => ({ ...s }));

    const anchored = out.length > 0 && out.every((s) => typeof s.fromWord === "number" && Number.isFinite(s.fromWord));
    if (anchored) {
        // 1. Data shots start where their data is first said, or at the start of the sentence that says it.
        for (let i = 0; i < out.length; i++) {
            const s = out[i]!;
            if (!isDataFootage(s.footage)) continue;
            const at = findSpokenData(s, words, 0);
            if (at < 0) continue;
            const from = s.fromWord!;
            const next = i + 1 < out.length ? out[i + 1]!.fromWord! : n;
            if (at < from || at >= next) s.fromWord = at;
            else {
                const start = sentenceStart(words, at);
                if (from < start) s.fromWord = start;
            }
        }
        out = out
            .map((s, i) => ({ s, i }))
            .sort((a, b) => a.s.fromWord! - b.s.fromWord! || a.i - b.i)
            .map((x) => x.s);
    }

    // 2. A card whose numbers are all on the chart next to it says nothing new.
    out = out.filter((s, i) => {
        if (i === 0 || s.footage !== "motion-graphic") return true;
        const nums = cardNumbers(s);
        if (nums.length === 0) return true;
        const values = [...chartValues(out[i - 1]), ...chartValues(out[i + 1])];
        return !nums.every((v) => values.some((c) => sameNumber(c, v)));
    });

    if (anchored) {
        // 3. Shots that would cut into a data shot while its data is being said move after it, or go.
        for (let i = 0; i < out.length; i++) {
            const s = out[i]!;
            if (!isDataFootage(s.footage)) continue;
            let end = lastSpokenData(s, words);
            if (end < 0) continue;
            for (let k = end; k <= Math.min(n - 1, end + 3); k++) {
                if (endsSentence(words[k]!)) {
                    end = k;
                    break;
                }
            }
            for (let j = i + 1; j < out.length && out[j]!.fromWord! <= end;) {
                const later = out[j]!;
                const moved = end + 1;
                const nextAnchor = j + 1 < out.length ? out[j + 1]!.fromWord! : n;
                const dataEndsBefore = isDataFootage(later.footage) && lastSpokenData(later, words) < moved;
                if (nextAnchor - moved < 3 || dataEndsBefore) {
                    out.splice(j, 1);
                    continue;
                }
                later.fromWord = moved;
                j++;
            }
        }
        return anchorsValid(out, n) ? out : normaliseAnchors(out, n);
    }

    // 4. Without anchors: order by when the data is said; a late first data point lets a picture open the scene.
    const spokenAt = out.map((s) => (isDataFootage(s.footage) ? findSpokenData(s, words, 0) : -1));
    const dataSlots = out.map((_, i) => i).filter((i) => spokenAt[i]! >= 0);
    const ordered = [...dataSlots].sort((a, b) => spokenAt[a]! - spokenAt[b]! || a - b);
    const result = [...out];
    dataSlots.forEach((slot, k) => (result[slot] = out[ordered[k]!]!));
    if (ordered.length > 0) {
        const firstTime = wordStarts[spokenAt[ordered[0]!]!] ?? 0;
        const plain = result.findIndex((s, i) => spokenAt[out.indexOf(s)]! < 0 && i > 0);
        if (firstTime > 2000 && plain > 0 && spokenAt[out.indexOf(result[0]!)]! >= 0) {
            const [moved] = result.splice(plain, 1);
            result.unshift(moved!);
        }
    }
    return result;
}

const CLAUSE_OPENERS = new Set([
    "and",
    "but",
    "or",
    "however",
    "therefore",
    "meanwhile",
    "then",
    "next",
    "after",
    "before",
    "while",
    "when",
    "where",
    "because",
    "since",
    "although",
    "though",
    "unless",
    "until",
    "if",
    "as",
    "so",
    "yet",
    "which",
    "who",
    "whose",
    "whom",
]);

const JOINING_WORDS = new Set([
    "a",
    "an",
    "the",
    "of",
    "in",
    "on",
    "at",
    "to",
    "for",
    "with",
    "from",
    "by",
    "into",
    "onto",
    "over",
    "under",
    "about",
    "across",
    "through",
    "against",
    "between",
    "during",
    "without",
    "within",
    "toward",
    "towards",
    "upon",
    "along",
    "around",
    "behind",
    "beyond",
    "near",
    "than",
    "that",
    "this",
    "these",
    "those",
    "nor",
    "its",
    "their",
]);

const BREAK_AFTER = /(?:[,;:.!?)"“”]|[-–—])["'”’)\]]*$/;

export interface TimedWord {
    word: string;
    startMs: number;
}

/** How much nearer a cut before word i counts: after a break, before a clause, before a joining word. */
function cutBonus(words: readonly TimedWord[], i: number): number {
    const prev = words[i - 1]?.word ?? "";
    const bare = words[i]!.word.toLowerCase().replace(/[^\p{L}]/gu, "");
    let bonus = 0;
    if (BREAK_AFTER.test(prev)) bonus = 700;
    if (CLAUSE_OPENERS.has(bare)) bonus = Math.max(bonus, 490);
    else if (JOINING_WORDS.has(bare)) bonus = Math.max(bonus, 140);
    return bonus;
}

/**
 * Word indices at which to cut a picture shot running from `startMs` to `endMs` into `parts` parts, each cut near
 * the even share of the time and preferably at a clause break; undefined when no cut can be made.
 */
export function splitPoints(
    words: readonly TimedWord[],
    startMs: number,
    endMs: number,
    parts: number,
): number[] | undefined {
    if (parts < 2) return [];
    const cuts: number[] = [];
    let prevTime = startMs;
    let prevIndex = 0;
    const share = (endMs - startMs) / parts;
    for (let c = 1; c < parts; c++) {
        const target = startMs + share * c;
        const pick = (limited: boolean): number => {
            let best = -1;
            let bestScore = Infinity;
            for (let i = Math.max(1, prevIndex + 1); i < words.length; i++) {
                const t = words[i]!.startMs;
                if (t <= prevTime || t >= endMs) continue;
                if (limited && (t - prevTime < 1500 || endMs - t < 1500 * (parts - c))) continue;
                const score = Math.abs(t - target) - cutBonus(words, i);
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            return best;
        };
        let at = pick(true);
        if (at < 0) at = pick(false);
        if (at < 0) return undefined;
        cuts.push(at);
        prevIndex = at;
        prevTime = words[at]!.startMs;
    }
    return cuts;
}
