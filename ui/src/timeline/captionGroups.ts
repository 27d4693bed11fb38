// Caption groups of the preview and the export's caption preview: the words of every clip laid on the video's time,
// left out where a hook or full-screen card covers them, cut into groups of a set size or at sentence ends, and the
// group and word on screen at a time.

import type { WordTiming } from "../project/document";

export interface CaptionGroup {
    words: WordTiming[];
    startMs: number;
    endMs: number;
}

/** One clip of narration on the video's time: whose words it plays, where it starts and how long it lasts. */
export interface CaptionClip {
    sceneId: string;
    startMs: number;
    lengthMs: number;
}

/** A stretch of the video where no caption shows (the opening hook, a full-screen card). */
export interface BlockedSpan {
    startMs: number;
    endMs: number;
}

const MIN_GROUP_MS = 100;
const SHORTEST_GROUP_MS = 10;

/** The clip's words on the video's time, squeezed so that the last one ends within the clip. */
function placedWords(words: readonly WordTiming[], clip: CaptionClip): WordTiming[] {
    const last = words.reduce((m, w) => Math.max(m, w.endMs), 0);
    const scale = last > clip.lengthMs && last > 0 ? clip.lengthMs / last : 1;
    return words.map((w) => ({
        word: w.word,
        startMs: clip.startMs + w.startMs * scale,
        endMs: clip.startMs + w.endMs * scale,
    }));
}

/**
 * Caption groups of the clips, in order of time. A group ends after `wordsPerCaption` words (or, when that is 0,
 * at a word ending a sentence), at the end of its clip, and where a blocked span leaves a word out. A group lasts
 * at least 100 ms but never runs into the next one; a group left no time gets 10 ms when the next one can start
 * after that, and is dropped otherwise.
 */
export function captionGroups(
    clips: readonly CaptionClip[],
    wordsPerCaption: number,
    wordsOf: (sceneId: string) => readonly WordTiming[] | undefined,
    blocked: readonly BlockedSpan[] = [],
): CaptionGroup[] {
    const spans = [...blocked].filter((b) => b.endMs > b.startMs).sort((a, b) => a.startMs - b.startMs);
    const size = Math.max(0, Math.floor(wordsPerCaption || 0));
    const raw: WordTiming[][] = [];
    let current: WordTiming[] = [];
    const close = () => {
        if (current.length > 0) raw.push(current);
        current = [];
    };
    for (const clip of clips) {
        for (const w of placedWords(wordsOf(clip.sceneId) ?? [], clip)) {
            if (w.word.trim() === "") continue;
            if (spans.some((b) => w.startMs >= b.startMs && w.startMs < b.endMs)) {
                close();
                continue;
            }
            const next = spans.find((b) => b.startMs > w.startMs);
            current.push(next && w.endMs > next.startMs ? { ...w, endMs: next.startMs } : w);
            if (size > 0 ? current.length >= size : /[.!?]$/.test(w.word.trim())) close();
        }
        close();
    }
    const groups = raw
        .map((words) => ({
            words,
            startMs: words[0]!.startMs,
            endMs: Math.max(words[words.length - 1]!.endMs, words[0]!.startMs + MIN_GROUP_MS),
        }))
        .sort((a, b) => a.startMs - b.startMs);
    for (let i = 0; i + 1 < groups.length; i++) groups[i]!.endMs = Math.min(groups[i]!.endMs, groups[i + 1]!.startMs);
    const out: CaptionGroup[] = [];
    for (let i = 0; i < groups.length; i++) {
        const g = groups[i]!;
        const next = groups[i + 1];
        if (next && g.endMs <= g.startMs) {
            if (g.startMs + SHORTEST_GROUP_MS >= next.endMs) continue;
            g.endMs = g.startMs + SHORTEST_GROUP_MS;
            next.startMs = g.endMs;
        }
        out.push(g);
    }
    return out;
}

/** The group on screen at t (its end excluded), or undefined. */
export function groupAt(groups: readonly CaptionGroup[], t: number): CaptionGroup | undefined {
    let lo = 0;
    let hi = groups.length - 1;
    while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        const g = groups[mid]!;
        if (t < g.startMs) hi = mid - 1;
        else if (t >= g.endMs) lo = mid + 1;
        else return g;
    }
    return undefined;
}

/** The index of the word being spoken at t: the last whose start (kept inside the group) is at or before t; −1 for a one-word group. */
export function wordAt(group: CaptionGroup, t: number): number {
    if (group.words.length <= 1) return -1;
    let found = -1;
    group.words.forEach((w, i) => {
        const start = Math.min(Math.max(w.startMs, group.startMs), group.endMs);
        if (start <= t) found = i;
    });
    return found;
}
