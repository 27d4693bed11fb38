// Where the pictures of a sync change: spread over the audio and drawn to its pauses (Auto Split), at the times
// the user gave (Exact Match), and the checks of those times.

import type { WordTiming } from "../../project/document";
import { MIN_PICTURE_MS, SNAP_MS } from "./syncDraft";
import { syncTime } from "./syncTime";
import type { Timed, TimingSource } from "./timingFile";

/** A pause: its midpoint and its length. */
export interface Pause {
    at: number;
    len: number;
}

/** Pauses of the audio: its silences and every gap of at least 120 ms between transcript words, by midpoint. */
export function pausesOf(silences: readonly (readonly [number, number])[], words: readonly WordTiming[]): Pause[] {
    const out: Pause[] = silences.filter(([a, b]) => b > a).map(([a, b]) => ({ at: (a + b) / 2, len: b - a }));
    for (let i = 1; i < words.length; i++) {
        const gap = words[i]!.startMs - words[i - 1]!.endMs;
        if (gap >= 120) out.push({ at: (words[i - 1]!.endMs + words[i]!.startMs) / 2, len: gap });
    }
    return out.sort((a, b) => a.at - b.at);
}

/** First index of a sorted pause list at or after a time. */
function firstAtOrAfter(pauses: readonly Pause[], ms: number): number {
    let lo = 0;
    let hi = pauses.length;
    while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (pauses[mid]!.at < ms) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

/**
 * Cuts for `n` pictures over the span [from, to]: evenly spaced, each drawn to the best pause within
 * 40 % × pacing of a slot, never closer than the minimum gap to its neighbours. Pauses must be sorted.
 */
export function autoCuts(from: number, to: number, n: number, pauses: readonly Pause[], pacing: number): number[] {
    if (n <= 1) return [];
    const T = to - from;
    const s = T / n;
    const minGap = Math.max(MIN_PICTURE_MS, Math.min(1500, s / 2));
    const w = s * 0.4 * Math.min(1, Math.max(0, Number.isFinite(pacing) ? pacing : 0));
    const inside = pauses.slice(firstAtOrAfter(pauses, from)).filter((p) => p.at > from && p.at < to);
    const cuts: number[] = [];
    let prev = 0;
    let scan = 0;
    for (let k = 1; k < n; k++) {
        const p = Math.round(k * s);
        const lo = prev + minGap;
        const hi = T - (n - k) * minGap;
        let cut = Math.min(Math.max(p, lo), hi);
        if (w > 0) {
            let best = Infinity;
            while (scan < inside.length && inside[scan]!.at - from < Math.max(lo, p - w)) scan++;
            for (let i = scan; i < inside.length; i++) {
                const at = inside[i]!.at - from;
                if (at > hi || at > p + w) break;
                if (at < lo) continue;
                const score = Math.abs(at - p) / w - (0.5 * Math.min(inside[i]!.len, 1000)) / 1000;
                if (score < best) {
                    best = score;
                    cut = at;
                }
            }
        }
        cut = Math.round(cut);
        cuts.push(from + cut);
        prev = cut;
    }
    return cuts;
}

export type Level = "error" | "warning" | "info";

export interface TimingIssue {
    level: Level;
    text: string;
    /** The pictures it is about, by list position. */
    items: number[];
}

export interface TimingCheck {
    issues: TimingIssue[];
    /** A timed picture starts before one earlier in the list. */
    outOfOrder: boolean;
    hasError: boolean;
}

/** What is wrong with the given start times of the pictures over an audio of `durationMs`. */
export function timingChecks(labels: readonly string[], times: readonly Timed[], durationMs: number): TimingCheck {
    const issues: TimingIssue[] = [];
    const add = (level: Level, text: string, items: number[]) => issues.push({ level, text, items });
    const timed = times.flatMap((t, i) => (t.startMs === undefined ? [] : [i]));
    let outOfOrder = false;
    if (timed.length === 0) {
        add(
            "error",
            "None of these pictures has a start time. Put it in each file name, like 02_00-07.5.jpg, or add a cue sheet, Audacity labels or subtitles.",
            [],
        );
        return { issues, outOfOrder, hasError: true };
    }
    const at = (i: number) => times[i]!.startMs!;
    for (const i of timed)
        if (at(i) >= durationMs)
            add(
                "error",
                `${labels[i]} starts at ${syncTime(at(i))}, but the audio is only ${syncTime(durationMs)} long.`,
                [i],
            );
    if (times[0]?.startMs !== undefined && at(0) > 0)
        add(
            "warning",
            `${labels[0]} is first but starts at ${syncTime(at(0))}. It will start at 0:00, so the video doesn't open on black.`,
            [0],
        );
    for (let k = 1; k < timed.length; k++) {
        const a = timed[k - 1]!;
        const b = timed[k]!;
        if (at(b) === at(a)) add("error", `${labels[a]} and ${labels[b]} both start at ${syncTime(at(a))}.`, [a, b]);
        else if (at(b) < at(a)) {
            outOfOrder = true;
            add(
                "error",
                `${labels[b]} starts at ${syncTime(at(b))}, before ${labels[a]} (${syncTime(at(a))}), which comes earlier in the list.`,
                [a, b],
            );
        }
    }
    const hasError = issues.some((x) => x.level === "error");
    if (!hasError) {
        // Every stretch from one timed picture to the next (the first picture opens at 0) gives each of its pictures
        // the shortest time on screen.
        const anchors = [0, ...timed.filter((i) => i > 0)];
        const startOf = (i: number) => (i === 0 ? 0 : at(i));
        for (let k = 0; k < anchors.length; k++) {
            const a = anchors[k]!;
            const b = anchors[k + 1];
            const from = startOf(a);
            const to = b === undefined ? durationMs : startOf(b);
            const count = (b ?? labels.length) - a;
            if (to - from >= count * MIN_PICTURE_MS) continue;
            const members = Array.from({ length: count }, (_, j) => a + j);
            if (count === 1)
                add(
                    "warning",
                    `${labels[a]} is on screen for only ${Math.round(to - from)} ms before the next picture.`,
                    members,
                );
            else
                add(
                    "warning",
                    `${count} pictures (${labels[a]} to ${labels[a + count - 1]}) have to fit between ${syncTime(from)} and ${syncTime(to)}, which is too short.`,
                    members,
                );
        }
    }
    const untimed = times.slice(1).flatMap((t, i) => (t.startMs === undefined ? [i + 1] : []));
    if (untimed.length > 0)
        add(
            "info",
            untimed.length === 1
                ? "1 picture has no time, so it is spread between the timed pictures around it."
                : `${untimed.length} pictures have no time, so they are spread between the timed pictures around them.`,
            untimed,
        );
    return { issues, outOfOrder, hasError };
}

const LEVEL_RANK: Record<Level, number> = { info: 1, warning: 2, error: 3 };

/** The worst level of the issues about each of `count` pictures (none when no issue points at it). */
export function worstLevels(issues: readonly TimingIssue[], count: number): (Level | undefined)[] {
    const worst: (Level | undefined)[] = Array.from({ length: count }, () => undefined);
    for (const issue of issues)
        for (const i of issue.items)
            if (i >= 0 && i < count && LEVEL_RANK[issue.level] > (worst[i] ? LEVEL_RANK[worst[i]] : 0))
                worst[i] = issue.level;
    return worst;
}

/**
 * The pictures in the order of their start times; an untimed picture keeps the time of the timed picture before
 * it, ties keep list order.
 */
export function sortByTimes<T>(items: readonly T[], times: readonly Timed[]): T[] {
    let carried = -Infinity;
    const keyed = items.map((item, i) => {
        const ms = times[i]?.startMs;
        if (ms !== undefined) carried = ms;
        return { item, key: carried, i };
    });
    return keyed.sort((a, b) => a.key - b.key || a.i - b.i).map((k) => k.item);
}

/**
 * A given start moved to the midpoint of the nearest pause at most 300 ms away that keeps it 300 ms clear of the
 * previous start (or 0) and of the next start (or the audio's end).
 */
function snapped(ms: number, prev: number, next: number, pauses: readonly Pause[]): number {
    let best = ms;
    let bestDist = Infinity;
    for (let i = firstAtOrAfter(pauses, ms - SNAP_MS); i < pauses.length && pauses[i]!.at <= ms + SNAP_MS; i++) {
        const at = pauses[i]!.at;
        if (at - prev < MIN_PICTURE_MS || next - at < MIN_PICTURE_MS) continue;
        const d = Math.abs(at - ms);
        if (d < bestDist) {
            bestDist = d;
            best = at;
        }
    }
    return Math.round(best);
}

/**
 * Cuts of Exact Match: every timed picture starts at its (optionally snapped) time, the first at 0, and the untimed
 * pictures between two timed ones are spread over that stretch by its own pauses. No cuts with one picture or
 * when the times have an error.
 */
export function exactCuts(
    times: readonly Timed[],
    durationMs: number,
    pauses: readonly Pause[],
    pacing: number,
    snap: boolean,
    hasError: boolean,
): number[] {
    if (times.length <= 1 || hasError) return [];
    const starts = times.map((t, i) => (i === 0 ? 0 : t.startMs));
    const anchors = starts.flatMap((s, i) => (s === undefined ? [] : [i]));
    if (snap)
        for (let k = 1; k < anchors.length; k++) {
            const i = anchors[k]!;
            const prev = starts[anchors[k - 1]!]!;
            const next = k + 1 < anchors.length ? starts[anchors[k + 1]!]! : durationMs;
            starts[i] = snapped(starts[i]!, prev, next, pauses);
        }
    const cuts: number[] = [];
    for (let k = 0; k < anchors.length; k++) {
        const a = anchors[k]!;
        const b = anchors[k + 1];
        const from = starts[a]!;
        const to = b === undefined ? durationMs : starts[b]!;
        if (a > 0) cuts.push(from);
        cuts.push(...autoCuts(from, to, (b ?? times.length) - a, pauses, pacing));
    }
    return cuts;
}

/** The timing source of a picture as the table names it. */
export function sourceText(source: TimingSource | undefined, index: number): string {
    switch (source) {
        case "name":
            return "File name";
        case "sheet":
            return "Cue sheet";
        case "audacity":
            return "Audacity labels";
        case "subtitles":
            return "Subtitles";
        default:
            return index === 0 ? "Opens the video" : "Spread evenly";
    }
}
