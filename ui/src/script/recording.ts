// Cutting the user's own recording into scenes: a plan of spans from the transcript's timed words, then one audio
// slice per scene.

import { newScene, type Clock, type Scene, type WordTiming } from "../project/document";
import { matchTokens, splitTimedWords, timeScriptWords, type TimedWord } from "./align";
import { scriptSentences } from "./split";

export const RECORDING_TARGETS = { target: 9600, max: 16000, min: 3200 };
/** A long sentence is cut no sooner than this after its start (70 % of the target). */
const EARLIEST_CUT_MS = 6720;
const CLAUSE_PAUSE_BONUS_MS = 250;

export interface Span {
    text: string;
    startMs: number;
    endMs: number;
    para: number;
    entry: boolean;
}

export interface PlannedScene {
    narration: string;
    startMs: number;
    endMs: number;
    spans: Span[];
}

interface Tok {
    word: string;
    startMs: number;
    endMs: number;
}

/** Cuts a span longer than the maximum before the word after the longest pause, clause pauses counting more. */
export function cutLongSpan(tokens: readonly Tok[], para: number, entry: boolean): Span[] {
    const out: Span[] = [];
    let from = 0;
    const spanOf = (a: number, b: number, isEntry: boolean): Span => ({
        text: tokens
            .slice(a, b)
            .map((t) => t.word)
            .join(" "),
        startMs: tokens[a]!.startMs,
        endMs: tokens[b - 1]!.endMs,
        para,
        entry: isEntry,
    });
    while (from < tokens.length) {
        const start = tokens[from]!.startMs;
        const end = tokens[tokens.length - 1]!.endMs;
        if (end - start <= RECORDING_TARGETS.max || tokens.length - from < 2) break;
        let best = -1;
        let bestPause = -Infinity;
        for (let i = from + 1; i < tokens.length; i++) {
            const t = tokens[i]!.startMs - start;
            if (t < EARLIEST_CUT_MS || t > RECORDING_TARGETS.max) continue;
            const prev = tokens[i - 1]!;
            const pause = tokens[i]!.startMs - prev.endMs + (/[,،;:]$/u.test(prev.word) ? CLAUSE_PAUSE_BONUS_MS : 0);
            if (pause > bestPause) {
                bestPause = pause;
                best = i;
            }
        }
        const cut = best < 0 ? from + 1 : best;
        out.push(spanOf(from, cut, entry && from === 0));
        from = cut;
    }
    if (from < tokens.length) out.push(spanOf(from, tokens.length, entry && from === 0));
    return out;
}

/** The recording's sentences with their time spans, long ones cut. */
export function recordingSpans(transcript: string, words: readonly TimedWord[], durationMs: number): Span[] {
    const list = scriptSentences(transcript);
    // Every transcript word is timed once; a sentence spans its first word's start to its last word's end.
    const timedWords = timeScriptWords(list.map((s) => s.text).join(" "), words, durationMs);
    const spans: Span[] = [];
    let w = 0;
    for (const s of list) {
        const n = s.text.split(/\s+/u).filter(Boolean).length;
        const toks = timedWords.slice(w, w + n);
        w += n;
        if (toks.length === 0) continue;
        const startMs = toks[0]!.startMs;
        const endMs = toks[toks.length - 1]!.endMs;
        if (endMs - startMs > RECORDING_TARGETS.max && toks.length > 1)
            spans.push(...cutLongSpan(toks, s.para, s.entry));
        else spans.push({ text: s.text, startMs, endMs, para: s.para, entry: s.entry });
    }
    return spans;
}

/** Groups timed spans into scenes near 9.6 s, then folds groups under 3.2 s into the shorter neighbour. */
export function recordingPlan(transcript: string, words: readonly TimedWord[], durationMs: number): PlannedScene[] {
    const spans = recordingSpans(transcript, words, durationMs);
    const { target, max, min } = RECORDING_TARGETS;
    const groups: Span[][] = [];
    let open: Span[] = [];
    const len = (g: Span[]) => (g.length === 0 ? 0 : g[g.length - 1]!.endMs - g[0]!.startMs);
    const close = () => {
        if (open.length > 0) groups.push(open);
        open = [];
    };
    for (const s of spans) {
        const last = open[open.length - 1];
        if (last && (s.para !== last.para || s.entry)) close();
        if (open.length > 0) {
            const now = len(open);
            const joined = s.endMs - open[0]!.startMs;
            if (joined > max || (now >= min && Math.abs(joined - target) > Math.abs(now - target))) close();
        }
        open.push(s);
        if (len(open) >= target) close();
    }
    close();
    for (let i = 0; i < groups.length;) {
        const g = groups[i]!;
        if (len(g) >= min) {
            i++;
            continue;
        }
        let best = -1;
        for (const j of [i - 1, i + 1]) {
            const n = groups[j];
            if (!n) continue;
            const later = j > i ? n : g;
            if (later[0]!.entry) continue;
            const joined = j < i ? g[g.length - 1]!.endMs - n[0]!.startMs : n[n.length - 1]!.endMs - g[0]!.startMs;
            if (joined > max) continue;
            if (best < 0 || len(n) < len(groups[best]!)) best = j;
        }
        if (best < 0) {
            i++;
            continue;
        }
        const at = Math.min(i, best);
        groups.splice(at, 2, [...groups[at]!, ...groups[at + 1]!]);
        i = at;
    }
    return groups.map((g) => ({
        narration: g.map((s) => s.text).join(" "),
        startMs: g[0]!.startMs,
        endMs: g[g.length - 1]!.endMs,
        spans: g,
    }));
}

/** Scene boundaries: the middle of each pause between groups, at least 200 ms apart, ending at the duration. */
export function sceneBoundaries(
    plan: readonly Pick<PlannedScene, "startMs" | "endMs">[],
    durationMs: number,
): number[] {
    const b = [0];
    for (let i = 0; i + 1 < plan.length; i++) {
        const a = plan[i]!;
        const n = plan[i + 1]!;
        b.push(Math.round(n.startMs > a.endMs ? (a.endMs + n.startMs) / 2 : n.startMs));
    }
    b.push(durationMs);
    for (let i = 1; i < b.length; i++) b[i] = Math.max(b[i]!, b[i - 1]! + 200);
    b[b.length - 1] = durationMs;
    for (let i = b.length - 2; i >= 1; i--) b[i] = Math.max(0, Math.min(b[i]!, b[i + 1]! - 200));
    return b;
}

export const NOTHING_TO_CUT = "There is nothing in that transcript to cut into scenes.";

export interface Recording {
    path: string;
    label: string;
    durationMs: number;
    transcript: string;
    words: WordTiming[];
}

export interface SliceAnswer {
    sceneId: string;
    path: string;
    durationMs: number;
}

export interface CutDeps {
    slice: (req: {
        projectId: string;
        sourcePath: string;
        cuts: { sceneId: string; startMs: number; endMs: number }[];
    }) => Promise<SliceAnswer[]>;
    progress: (p: { busy: boolean; phase: string; value: number; message: string; error?: string }) => void;
    clock: Clock;
}

/** Cuts the recording into one audio take per planned scene, with each scene's words made relative to its take. */
export async function cutRecordingIntoScenes(
    projectId: string,
    rec: Recording,
    plan: readonly PlannedScene[],
    deps: CutDeps,
): Promise<Scene[]> {
    if (plan.length === 0) throw new Error(NOTHING_TO_CUT);
    const bounds = sceneBoundaries(plan, rec.durationMs);
    const fresh = plan.map((g, i) => newScene(g.narration, g.narration, i, deps.clock));
    const ids = fresh.map((s) => s.id);
    const message = `Cutting the narration into ${plan.length} scenes…`;
    deps.progress({ busy: true, phase: "slicing", value: 0, message });
    let answer: SliceAnswer[];
    try {
        answer = await deps.slice({
            projectId,
            sourcePath: rec.path,
            cuts: plan.map((_, i) => ({ sceneId: ids[i]!, startMs: bounds[i]!, endMs: bounds[i + 1]! })),
        });
    } catch (e) {
        const text = e instanceof Error ? e.message : String(e);
        deps.progress({ busy: false, phase: "slicing", value: 0, message: "", error: text });
        throw e;
    }
    const heard = splitTimedWords(rec.words);
    return plan.map((g, i) => {
        const start = bounds[i]!;
        const end = bounds[i + 1]!;
        const slice = answer.find((a) => a.sceneId === ids[i]) ?? answer[i];
        const inside = heard
            .filter((w) => w.startMs >= start && w.startMs < end)
            .map((w) => ({ word: w.word, startMs: w.startMs - start, endMs: Math.min(w.endMs, end) - start }));
        const tokens = g.narration.split(/\s+/u).filter(Boolean);
        const match = matchTokens(tokens, inside);
        const words: WordTiming[] = [];
        tokens.forEach((t, k) => {
            const m = match[k]!;
            if (m >= 0)
                words.push({ word: t, startMs: Math.round(inside[m]!.startMs), endMs: Math.round(inside[m]!.endMs) });
        });
        return {
            ...fresh[i]!,
            audio: { path: slice?.path ?? "", durationMs: slice?.durationMs ?? end - start, sourceInMs: start },
            words,
        };
    });
}
