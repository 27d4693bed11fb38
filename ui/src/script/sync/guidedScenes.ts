// Transcribe & Guide: the recording's transcript cut into scenes of about even length at sentence ends, paragraph
// breaks and pauses, and the scenes split and joined by hand.

import type { WordTiming } from "../../project/document";
import { timeScriptWords } from "../align";
import { recordingPlan } from "../recording";
import { scriptSentences } from "../split";
import { GUIDE_EDGE_MS, syncId, type GuideScene } from "./syncDraft";

/** A run of timed words: a sentence, or a part of one. */
interface WordSpan {
    from: number;
    to: number;
    para: number;
}

const PARA_BONUS = 0.35;
const PAUSE_BONUS = 0.15;
const BREATH_MS = 400;
const LONG_GROUP = 4;

/** The most scenes a recording may have: one per 1.5 s and per word, at least one. */
export function guideLimit(durationMs: number, wordCount: number): number {
    return Math.max(1, Math.min(Math.floor(durationMs / GUIDE_EDGE_MS), wordCount));
}

/**
 * Where a run of timed words is best split: the gap whose midpoint is nearest the run's middle (a gap after a
 * clause mark counts 0.6 of its distance), at least 1.5 s from both ends; undefined when none is.
 */
function splitPoint(words: readonly WordTiming[], from: number, to: number, startMs: number, endMs: number) {
    const middle = (startMs + endMs) / 2;
    let best: number | undefined;
    let bestDist = Infinity;
    for (let i = from + 1; i < to; i++) {
        const mid = (words[i - 1]!.endMs + words[i]!.startMs) / 2;
        if (mid - startMs < GUIDE_EDGE_MS || endMs - mid < GUIDE_EDGE_MS) continue;
        const d = Math.abs(mid - middle) * (/[,;:]$/.test(words[i - 1]!.word) ? 0.6 : 1);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

const spanStart = (w: readonly WordTiming[], s: WordSpan) => w[s.from]!.startMs;
const spanEnd = (w: readonly WordTiming[], s: WordSpan) => w[s.to - 1]!.endMs;

/** The cheapest grouping of spans into `count` groups, as the index of each group's first span. */
function partition(words: readonly WordTiming[], spans: readonly WordSpan[], count: number, avg: number) {
    const m = spans.length;
    const bonus = spans.map((s, i) => {
        if (i === 0) return 0;
        const prev = spans[i - 1]!;
        return (
            (s.para !== prev.para ? PARA_BONUS : 0) +
            (spanStart(words, s) - spanEnd(words, prev) >= BREATH_MS ? PAUSE_BONUS : 0)
        );
    });
    const cost = (a: number, b: number) => {
        const len = spanEnd(words, spans[b - 1]!) - spanStart(words, spans[a]!);
        return ((len - avg) / avg) ** 2 - bonus[a]!;
    };
    // best[g][i]: the cheapest cost of g groups over the first i spans; a group stops growing once it is longer
    // than four times the average, which bounds the search.
    let best = new Float64Array(m + 1).fill(Infinity);
    best[0] = 0;
    const from: Int32Array[] = [];
    for (let g = 1; g <= count; g++) {
        const next = new Float64Array(m + 1).fill(Infinity);
        const back = new Int32Array(m + 1).fill(-1);
        for (let a = g - 1; a < m; a++) {
            if (best[a] === Infinity) continue;
            const limit = m - (count - g);
            for (let b = a + 1; b <= limit; b++) {
                const c = best[a]! + cost(a, b);
                if (c < next[b]!) {
                    next[b] = c;
                    back[b] = a;
                }
                if (spanEnd(words, spans[b - 1]!) - spanStart(words, spans[a]!) > LONG_GROUP * avg) break;
            }
        }
        from.push(back);
        best = next;
    }
    if (best[m] === Infinity) return undefined;
    const firsts: number[] = [];
    let at = m;
    for (let g = count; g >= 1; g--) {
        at = from[g - 1]![at]!;
        firsts.unshift(at);
    }
    return firsts;
}

/** The scenes of a list of word groups over the audio: each ends at the middle of the gap before the next. */
function scenesOf(
    words: readonly WordTiming[],
    groups: readonly [number, number][],
    durationMs: number,
    random: () => number,
): GuideScene[] {
    const out: GuideScene[] = [];
    let start = 0;
    groups.forEach(([a, b], g) => {
        const next = groups[g + 1];
        const end = next === undefined ? durationMs : Math.round((words[b - 1]!.endMs + words[next[0]]!.startMs) / 2);
        const endMs = Math.max(start + 1, end);
        out.push({
            id: syncId("gs_", random),
            startMs: start,
            endMs,
            text: words
                .slice(a, b)
                .map((w) => w.word)
                .join(" "),
        });
        start = endMs;
    });
    return out;
}

/** The transcript's words with their times, one per word of the transcript. */
export function guideWords(transcript: string, words: readonly WordTiming[], durationMs: number): WordTiming[] {
    return timeScriptWords(transcript, words, durationMs);
}

/**
 * Scenes of a transcript: its sentences, the longest split until there are as many as the target, then grouped by
 * the cheapest partition into the target number of scenes of about even length.
 */
export function guidedScenes(
    transcript: string,
    words: readonly WordTiming[],
    durationMs: number,
    count: "auto" | number,
    random: () => number,
): GuideScene[] {
    const sentences = scriptSentences(transcript);
    const timed = guideWords(sentences.map((s) => s.text).join(" "), words, durationMs);
    if (timed.length === 0) return [];
    const spans: WordSpan[] = [];
    let w = 0;
    for (const s of sentences) {
        const n = s.text.split(/\s+/u).filter(Boolean).length;
        if (n > 0) spans.push({ from: w, to: Math.min(timed.length, w + n), para: s.para });
        w += n;
    }
    const limit = guideLimit(durationMs, timed.length);
    const wanted =
        count === "auto" ? Math.max(1, recordingPlan(transcript, words, durationMs).length) : Math.max(1, count);
    const target = Math.min(wanted, limit);
    while (spans.length < target) {
        let pick = -1;
        let cut: number | undefined;
        for (let i = 0; i < spans.length; i++) {
            const s = spans[i]!;
            const len = spanEnd(timed, s) - spanStart(timed, s);
            if (pick >= 0 && len <= spanEnd(timed, spans[pick]!) - spanStart(timed, spans[pick]!)) continue;
            const at = splitPoint(timed, s.from, s.to, spanStart(timed, s), spanEnd(timed, s));
            if (at !== undefined) {
                pick = i;
                cut = at;
            }
        }
        if (pick < 0 || cut === undefined) break;
        const s = spans[pick]!;
        spans.splice(pick, 1, { from: s.from, to: cut, para: s.para }, { from: cut, to: s.to, para: s.para });
    }
    const groups = Math.min(target, spans.length);
    const firsts = partition(timed, spans, groups, durationMs / groups) ?? evenFirsts(spans.length, groups);
    const ranges = firsts.map((a, g): [number, number] => {
        const b = g + 1 < firsts.length ? firsts[g + 1]! : spans.length;
        return [spans[a]!.from, spans[b - 1]!.to];
    });
    return scenesOf(timed, ranges, durationMs, random);
}

function evenFirsts(m: number, count: number): number[] {
    return Array.from({ length: count }, (_, g) => Math.floor((g * m) / count));
}

/** The words of a guided scene: those that start inside it. */
function wordsIn(words: readonly WordTiming[], scene: GuideScene): [number, number] {
    let a = words.findIndex((w) => w.startMs >= scene.startMs);
    if (a < 0) a = words.length;
    let b = a;
    while (b < words.length && words[b]!.startMs < scene.endMs) b++;
    return [a, b];
}

/** Where a guided scene can be split, by word index into the timed words; undefined when it can't be. */
export function guideSplitAt(words: readonly WordTiming[], scene: GuideScene): number | undefined {
    const [a, b] = wordsIn(words, scene);
    return splitPoint(words, a, b, scene.startMs, scene.endMs);
}

/** The guided scenes with one split in two at its best word gap (unchanged when it can't be split). */
export function splitGuide(
    scenes: readonly GuideScene[],
    index: number,
    words: readonly WordTiming[],
    random: () => number,
): GuideScene[] {
    const scene = scenes[index];
    if (!scene) return [...scenes];
    const at = guideSplitAt(words, scene);
    if (at === undefined) return [...scenes];
    const [a, b] = wordsIn(words, scene);
    const mid = Math.round((words[at - 1]!.endMs + words[at]!.startMs) / 2);
    const text = (from: number, to: number) =>
        words
            .slice(from, to)
            .map((w) => w.word)
            .join(" ");
    const first: GuideScene = { ...scene, endMs: mid, text: text(a, at) };
    const second: GuideScene = { id: syncId("gs_", random), startMs: mid, endMs: scene.endMs, text: text(at, b) };
    return [...scenes.slice(0, index), first, second, ...scenes.slice(index + 1)];
}

/** The guided scenes with one joined to the next. */
export function joinGuide(scenes: readonly GuideScene[], index: number): GuideScene[] {
    const a = scenes[index];
    const b = scenes[index + 1];
    if (!a || !b) return [...scenes];
    const joined: GuideScene = { ...a, endMs: b.endMs, text: [a.text, b.text].filter(Boolean).join(" ") };
    return [...scenes.slice(0, index), joined, ...scenes.slice(index + 2)];
}

/** The line over the scene list: "{n} scenes · avg {s} s · shortest {s} s · longest {s} s". */
export function guideLine(scenes: readonly GuideScene[]): string {
    if (scenes.length === 0) return "0 scenes";
    const lens = scenes.map((s) => s.endMs - s.startMs);
    const sec = (ms: number) => (ms / 1000).toFixed(1);
    const avg = lens.reduce((a, b) => a + b, 0) / lens.length;
    return `${scenes.length} scene${scenes.length === 1 ? "" : "s"} · avg ${sec(avg)} s · shortest ${sec(Math.min(...lens))} s · longest ${sec(Math.max(...lens))} s`;
}
