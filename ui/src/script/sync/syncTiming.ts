// The cuts a sync's mode gives, its slots, the beat placement of Beat Sync, and whether the timing can be built.

import { beatCuts, bpmFromTaps, nearestBeat, type BeatTrack } from "../../timeline/beat";
import { autoCuts, exactCuts, pausesOf, timingChecks, type TimingCheck } from "./syncCuts";
import { FLASH_MS, MIN_PICTURE_MS, type SyncDraft } from "./syncDraft";
import { plural, syncTime } from "./syncTime";
import { matchCues, parseTimingFile, type CueMatch, type TimingFormat } from "./timingFile";

export interface BeatPlan {
    cuts: number[];
    slots: number;
    tooMany: boolean;
    notes: string[];
}

/** Cuts on the beat grid for the draft's pictures and beat settings, with what the user should know. */
export function beatSyncCuts(
    draft: Pick<SyncDraft, "items" | "audio" | "beat" | "beatGrid" | "beatSettings">,
): BeatPlan {
    const grid = draft.beatGrid;
    const n = draft.items.length;
    const length = draft.audio?.durationMs ?? 0;
    if (!grid || n === 0) return { cuts: [], slots: n, tooMany: false, notes: [] };
    const track: BeatTrack = grid;
    const s = draft.beatSettings;
    const plan = beatCuts(
        track,
        { rate: s.rate, followEnergy: s.followEnergy, fromDownbeat: s.startOnDownbeat, fill: s.fill },
        length,
        n,
        MIN_PICTURE_MS,
    );
    const notes: string[] = [];
    if (draft.beat && draft.beat.confidence < 0.35 && s.bpm === undefined)
        notes.push(
            "This track has no clear steady beat, so the cuts may not land on it. Tap along to set the tempo, or use Auto Split for music without a beat.",
        );
    if (plan.fasterThanAsked && !plan.tooMany)
        notes.push(
            "There are more pictures than cuts at this pace, so they change faster than you picked to fit them all.",
        );
    if (plan.tooMany)
        notes.push(`${plural(n, "picture")} are more than there are beats to cut on. Remove some, or loop fewer.`);
    if (s.fill === "loop" && plan.slots > n)
        notes.push(
            `Your ${n} pictures play about ${Math.max(1, Math.round(plan.slots / n))} times round to fill the track.`,
        );
    return { cuts: plan.cuts, slots: plan.slots, tooMany: plan.tooMany, notes };
}

/** The timing file matched to the draft's pictures (and the file names' own times). */
export function draftTimes(draft: Pick<SyncDraft, "items" | "cueFile">, format?: TimingFormat): CueMatch {
    const labels = draft.items.map((i) => i.label);
    const file = draft.cueFile
        ? { label: draft.cueFile.label, parsed: parseTimingFile(draft.cueFile.text, format) }
        : undefined;
    return matchCues(labels, file);
}

/** The exact-mode checks of the draft. */
export function draftChecks(draft: Pick<SyncDraft, "items" | "cueFile" | "audio">, format?: TimingFormat): TimingCheck {
    const { times } = draftTimes(draft, format);
    return timingChecks(
        draft.items.map((i) => i.label),
        times,
        draft.audio?.durationMs ?? 0,
    );
}

/** The cuts the draft's mode and settings give (before any hand-moved cut). */
export function computeCuts(draft: SyncDraft, format?: TimingFormat): number[] {
    const length = draft.audio?.durationMs ?? 0;
    if (!draft.audio || draft.items.length === 0) return [];
    const pauses = pausesOf(draft.silences, draft.words);
    switch (draft.mode) {
        case "auto":
            return autoCuts(0, length, draft.items.length, pauses, draft.pacing);
        case "exact": {
            const { times } = draftTimes(draft, format);
            const check = timingChecks(
                draft.items.map((i) => i.label),
                times,
                length,
            );
            return exactCuts(times, length, pauses, draft.pacing, draft.snap, check.hasError);
        }
        case "guided":
            return draft.guide.slice(1).map((g) => g.startMs);
        case "beat":
            return beatSyncCuts(draft).cuts;
    }
}

/** One picture's place on the audio. */
export interface Slot {
    startMs: number;
    endMs: number;
    /** Index of the picture shown (pictures repeat in "Loop to fill"). */
    item: number;
}

/** Slot i runs from the previous cut (0 for the first) to cut i (the audio's end for the last). */
export function syncSlots(cuts: readonly number[], durationMs: number, itemCount: number): Slot[] {
    const edges = [0, ...cuts, durationMs];
    return edges.slice(0, -1).map((startMs, i) => ({
        startMs,
        endMs: edges[i + 1]!,
        item: itemCount > 0 ? i % itemCount : 0,
    }));
}

/** Whether the draft's timing can be built into a video. */
export function timingValid(draft: SyncDraft, format?: TimingFormat): boolean {
    const length = draft.audio?.durationMs ?? 0;
    const n = draft.items.length;
    if (!draft.audio || n === 0) return false;
    if (draft.mode !== "beat" && n * MIN_PICTURE_MS > length) return false;
    let slots = n;
    if (draft.mode === "beat") {
        if (!draft.beatGrid) return false;
        const plan = beatSyncCuts(draft);
        if (plan.tooMany) return false;
        slots = draft.beatSettings.fill === "loop" ? plan.slots : n;
    }
    if (draft.mode === "exact" && draftChecks(draft, format).hasError) return false;
    if (draft.mode === "guided" && n !== draft.guide.length) return false;
    if (draft.cuts.length !== slots - 1) return false;
    let prev = 0;
    for (const c of draft.cuts) {
        if (!(c >= prev + MIN_PICTURE_MS) || c >= length) return false;
        prev = c;
    }
    return length - prev >= MIN_PICTURE_MS;
}

/** The checks shown on the Timing step. */
export function buildChecks(draft: SyncDraft): string[] {
    const length = draft.audio?.durationMs ?? 0;
    const n = draft.items.length;
    const out: string[] = [];
    if (!draft.audio || n === 0) return out;
    const needed = draft.mode === "beat" ? 1 : n;
    if (needed * MIN_PICTURE_MS > length)
        out.push(
            `${plural(n, "picture")} don't fit in ${syncTime(length)} of audio. Remove some, or bring a longer recording.`,
        );
    const slots = syncSlots(draft.cuts, length, n);
    const flashing = slots.filter((s) => s.endMs - s.startMs < FLASH_MS).length;
    if (flashing > 0)
        out.push(
            flashing === 1
                ? "1 picture is on screen for under half a second and will only flash. Use fewer pictures or move the cuts."
                : `${flashing} pictures are on screen for under half a second and will only flash. Use fewer pictures or move the cuts.`,
        );
    if (draft.mode !== "beat" && length / n > 20000)
        out.push("Each picture stays on screen for over 20 seconds. More pictures would keep the video moving.");
    return out;
}

/** A cut moved by hand: at least 500 ms from its neighbours; in beat mode on the nearest beat when that keeps 300 ms. */
export function dragCut(
    cuts: readonly number[],
    index: number,
    ms: number,
    lengthMs: number,
    beats?: readonly number[],
): number[] {
    const prev = index > 0 ? cuts[index - 1]! : 0;
    const next = index + 1 < cuts.length ? cuts[index + 1]! : lengthMs;
    if (prev + FLASH_MS > next - FLASH_MS) return [...cuts];
    let at = Math.round(Math.min(Math.max(ms, prev + FLASH_MS), next - FLASH_MS));
    const beat = beats ? nearestBeat(beats, ms) : undefined;
    if (beat !== undefined && beat - prev >= MIN_PICTURE_MS && next - beat >= MIN_PICTURE_MS) at = Math.round(beat);
    return cuts.map((c, i) => (i === index ? at : c));
}

/**
 * A tap of "Tap": taps more than 2 s after the last start over; the last 12 are kept; from four taps the tempo is
 * read from them.
 */
export function tapTempo(taps: readonly number[], at: number): { taps: number[]; bpm?: number } {
    const last = taps[taps.length - 1];
    const kept = last !== undefined && at - last > 2000 ? [] : [...taps];
    const next = [...kept, at].slice(-12);
    const bpm = next.length >= 4 ? bpmFromTaps(next) : undefined;
    return bpm === undefined ? { taps: next } : { taps: next, bpm };
}
